// The PostgreSQL repositories against a real cluster: the answers and rules
// of the SQLite ones (the higher value kept, rank order and the counts behind
// it, names unique by ASCII case and by look), and what stays right when two
// instances (two PgDatabase pools on one database) serve the same players at
// once.
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/storage/postgres/PgAccountRepository.h"
#include "server/storage/postgres/PgDatabase.h"
#include "server/storage/postgres/PgEventRepository.h"
#include "server/storage/postgres/PgLogRepository.h"
#include "server/storage/postgres/PgRecordRepository.h"
#include "server/storage/postgres/PgSessionRepository.h"
#include "server/storage/postgres/PgUserRepository.h"
#include "support/PostgresCluster.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

using engine::testing::PostgresTest;
using Body = std::function<void(PgTransaction&)>;

// Runs `body` in one transaction and expects it to commit; its answer.
template <class F>
auto Do(PgDatabase& database, F&& body, PgIsolation isolation = PgIsolation::ReadCommitted) {
    using Answer = std::invoke_result_t<F&, PgTransaction&>;
    if constexpr (std::is_void_v<Answer>) {
        const PgStatus status = database.Run(isolation, body);
        EXPECT_TRUE(status.ok) << status.error;
    } else {
        std::optional<Answer> answer;
        const PgStatus status =
            database.Run(isolation, [&](PgTransaction& tx) { answer = body(tx); });
        EXPECT_TRUE(status.ok) << status.error;
        return answer.value_or(Answer{});
    }
}

class PostgresRepositoryTest : public PostgresTest {
  protected:
    void SetUp() override {
        PostgresTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db = Open();
        other = Open();
        ASSERT_NE(db, nullptr);
        ASSERT_NE(other, nullptr);
        app = Do(*db, [](PgTransaction& tx) {
            return PgAccountRepository(tx).Insert("game", "hash", 0);
        });
        ASSERT_GT(app, 0);
    }

    std::unique_ptr<PgDatabase> Open(int poolSize = 4) {
        std::string error;
        auto opened = PgDatabase::Open(url, {.poolSize = poolSize}, error);
        EXPECT_NE(opened, nullptr) << error;
        return opened;
    }

    std::int64_t AddUser(const std::string& name) {
        return Do(*db, [&](PgTransaction& tx) {
            return PgUserRepository(tx).Insert(UserRow{0, app, name, {1}, {2}}, 0);
        });
    }

    // Runs `first` in a transaction on one instance and, while it is still
    // open, `second` on the other; the first commits only once the second
    // waits for one of its locks (or has finished without waiting), so that
    // the second always runs into the first's uncommitted writes.
    void Interleave(const Body& first, const Body& second,
                    PgIsolation secondLevel = PgIsolation::ReadCommitted) {
        PgStatus secondStatus;
        std::atomic<bool> secondDone{false};
        std::thread later;
        const PgStatus firstStatus = db->Run(
            PgIsolation::ReadCommitted,
            [&](PgTransaction& tx) {
                first(tx);
                later = std::thread([&] {
                    secondStatus = other->Run(secondLevel, second);
                    secondDone = true;
                });
                WaitForALockWaitOr(secondDone);
            },
            1);
        if (later.joinable()) later.join();
        EXPECT_TRUE(firstStatus.ok) << firstStatus.error;
        EXPECT_TRUE(secondStatus.ok) << secondStatus.error;
    }

    // Until a transaction of this database waits for a lock, or `done`; a
    // bound keeps a wrong guess from hanging the test.
    void WaitForALockWaitOr(const std::atomic<bool>& done) {
        if (!watcher) watcher = Open(1);
        for (int i = 0; i < 6000 && !done; ++i) {
            const std::int64_t waiting = Do(*watcher, [](PgTransaction& tx) {
                return tx
                    .Exec(
                        "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"
                        " AND wait_event_type = 'Lock'")
                    .Int(0, 0);
            });
            if (waiting > 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The stored counts (leaving out emptied buckets) against a count of the
    // stored records, on every board.
    void ExpectCountsMatchRecords() {
        std::map<std::tuple<std::int64_t, int, std::int64_t>, std::int64_t> expected;
        std::map<std::tuple<std::int64_t, int, std::int64_t>, std::int64_t> stored;
        Do(
            *db,
            [&](PgTransaction& tx) {
                const PgResult records = tx.Exec("SELECT board_id, value FROM records");
                for (std::size_t r = 0; r < records.Rows(); ++r)
                    for (int level = 0; level < 16; ++level)
                        ++expected[{records.Int(r, 0), level, records.Int(r, 1) >> (4 * level)}];
                const PgResult counts = tx.Exec(
                    "SELECT board_id, level, bucket, count FROM board_counts WHERE count <> 0");
                for (std::size_t r = 0; r < counts.Rows(); ++r)
                    stored[{counts.Int(r, 0), static_cast<int>(counts.Int(r, 1)),
                            counts.Int(r, 2)}] = counts.Int(r, 3);
            },
            PgIsolation::RepeatableRead);
        EXPECT_EQ(stored, expected);
    }

    // Every record of the board in board order, and its rank from the counts
    // equal to its position, all in one snapshot: from the rank of given
    // values and from the ranked read of the records.
    void ExpectRanksMatchTheSortedBoard(std::int64_t boardId, std::size_t players) {
        Do(
            *db,
            [&](PgTransaction& tx) {
                PgRecordRepository records(tx);
                const std::vector<RecordRow> board = records.Board(boardId, 1'000'000);
                ASSERT_EQ(board.size(), players);
                const auto key = [](const RecordRow& row) {
                    return std::make_tuple(-static_cast<long double>(row.value), row.timeUpdated,
                                           row.id);
                };
                for (std::size_t i = 1; i < board.size(); ++i)
                    ASSERT_LT(key(board[i - 1]), key(board[i])) << "position " << i;
                for (std::size_t i = 0; i < board.size(); ++i)
                    ASSERT_EQ(
                        records.RankOf(boardId, board[i].value, board[i].timeUpdated, board[i].id),
                        static_cast<std::int64_t>(i + 1))
                        << "value " << board[i].value;
                std::vector<std::pair<std::int64_t, std::int64_t>> keys;
                for (const RecordRow& row : board) keys.emplace_back(boardId, row.appUserId);
                const auto ranked = records.FindRankedAll(keys);
                ASSERT_EQ(ranked.size(), board.size());
                for (std::size_t i = 0; i < board.size(); ++i)
                    ASSERT_EQ(ranked.at(keys[i]).second, static_cast<std::int64_t>(i + 1))
                        << "value " << board[i].value;
            },
            PgIsolation::RepeatableRead);
    }

    std::unique_ptr<PgDatabase> db;     // one instance
    std::unique_ptr<PgDatabase> other;  // a second instance on the same database
    std::unique_ptr<PgDatabase> watcher;
    std::int64_t app = 0;
};

TEST_F(PostgresRepositoryTest, OnlyAHigherValueChangesTheRecord) {
    const std::int64_t user = AddUser("player");
    const std::int64_t board =
        Do(*db, [](PgTransaction& tx) { return PgRecordRepository(tx).BoardId("All", true); });
    struct Step {
        std::int64_t value;
        std::int64_t now;
        const char* data;
        bool changed;
        std::int64_t storedValue;
        std::int64_t storedTime;
        const char* storedData;
    };
    const Step steps[] = {
        {100, 10, R"({"m":"a"})", true, 100, 10, R"({"m":"a"})"},
        {99, 11, R"({"m":"b"})", false, 100, 10, R"({"m":"a"})"},
        {100, 12, R"({"m":"b"})", false, 100, 10, R"({"m":"a"})"},
        {-5, 13, R"({"m":"b"})", false, 100, 10, R"({"m":"a"})"},
        {101, 14, R"({"m":"c"})", true, 101, 14, R"({"m":"c"})"},
    };
    for (const Step& step : steps) {
        const bool changed = Do(*db, [&](PgTransaction& tx) {
            return PgRecordRepository(tx).KeepHigher(board, user, app, step.value, step.data,
                                                     step.now);
        });
        EXPECT_EQ(changed, step.changed) << step.value;
        const auto row =
            Do(*db, [&](PgTransaction& tx) { return PgRecordRepository(tx).Find(board, user); });
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->value, step.storedValue) << step.value;
        EXPECT_EQ(row->timeUpdated, step.storedTime) << step.value;
        EXPECT_EQ(row->data, step.storedData) << step.value;
        EXPECT_EQ(row->timeCreated, 10);
    }
    ExpectCountsMatchRecords();
}

// A group of writes in one transaction gives what the same writes one after
// another give: per write whether it raised its record, the stored values,
// times and data (quotes and backslashes kept), counts and ranks.
TEST_F(PostgresRepositoryTest, AGroupOfWritesActsAsTheWritesOneAfterAnother) {
    const std::int64_t a = AddUser("a"), b = AddUser("b"), c = AddUser("c");
    std::int64_t board = 0, second = 0;
    Do(*db, [&](PgTransaction& tx) {
        PgRecordRepository records(tx);
        board = records.BoardId("Group", true);
        second = records.BoardId("Group_2", true);
        records.KeepHigher(board, a, app, 50, "{}", 1);
        records.KeepHigher(board, c, app, 70, "{}", 1);
    });
    struct Write {
        std::int64_t board, user, value, now;
        const char* data;
        bool improved;
    };
    const Write writes[] = {
        {board, a, 40, 2, "{}", false},                    // lower than stored
        {board, a, 50, 3, "{}", false},                    // equal
        {board, a, 60, 4, R"({"q":"say \"hi\""})", true},  // higher
        {board, a, 55, 5, "{}", false},                    // lower than the write before
        {board, b, 70, 6, "{}", true},                     // first record, ties c
        {board, b, 80, 7, "{}", true},                     // raises its own first record
        {second, a, 1, 8, "NULL", true},                   // another board
        {board, c, 71, 9, "{}", true},
    };
    std::vector<PgRecordRepository::GroupWrite> group;
    for (const Write& w : writes) group.push_back({w.board, w.user, app, w.value, w.data, w.now});
    // On its own, the group's one statement commits by itself.
    std::vector<PgRecordRepository::GroupOutcome> outcomes;
    const PgStatus status = db->Run(PgIsolation::SingleStatement, [&](PgTransaction& tx) {
        outcomes = PgRecordRepository(tx).KeepHigherRanked(group);
    });
    ASSERT_TRUE(status.ok) << status.error;
    ASSERT_EQ(outcomes.size(), std::size(writes));
    for (std::size_t i = 0; i < std::size(writes); ++i)
        EXPECT_EQ(outcomes[i].improved, writes[i].improved) << i;
    ExpectCountsMatchRecords();

    struct Stored {
        std::int64_t board, user, value, time;
        const char* data;
        std::int64_t rank;
    };
    const Stored expected[] = {
        {board, b, 80, 7, "{}", 1},
        {board, c, 71, 9, "{}", 2},
        {board, a, 60, 4, R"({"q":"say \"hi\""})", 3},
        {second, a, 1, 8, "NULL", 1},
    };
    // Every write is answered with its player's record as the whole group
    // left it, and that record's rank.
    for (std::size_t i = 0; i < std::size(writes); ++i) {
        ASSERT_TRUE(outcomes[i].ranked.has_value()) << i;
        const auto& [row, rank] = *outcomes[i].ranked;
        const Stored* e =
            std::find_if(std::begin(expected), std::end(expected), [&](const Stored& s) {
                return s.board == writes[i].board && s.user == writes[i].user;
            });
        ASSERT_NE(e, std::end(expected)) << i;
        EXPECT_EQ(row.value, e->value) << i;
        EXPECT_EQ(row.timeUpdated, e->time) << i;
        EXPECT_EQ(row.data, e->data) << i;
        EXPECT_EQ(row.name, e->board == board ? "Group" : "Group_2") << i;
        EXPECT_EQ(row.appUserId, e->user) << i;
        EXPECT_EQ(rank, e->rank) << i;
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> keys;
    for (const Stored& e : expected) keys.emplace_back(e.board, e.user);
    const auto ranked =
        Do(*db, [&](PgTransaction& tx) { return PgRecordRepository(tx).FindRankedAll(keys); });
    ASSERT_EQ(ranked.size(), std::size(expected));
    for (const Stored& e : expected) {
        const auto found = ranked.find({e.board, e.user});
        ASSERT_NE(found, ranked.end()) << e.user;
        EXPECT_EQ(found->second.first.value, e.value) << e.user;
        EXPECT_EQ(found->second.first.timeUpdated, e.time) << e.user;
        EXPECT_EQ(found->second.first.data, e.data) << e.user;
        EXPECT_EQ(found->second.second, e.rank) << e.user;
        EXPECT_EQ(found->second.first.name, e.board == board ? "Group" : "Group_2");
        // The one-statement rank of a single record agrees.
        const auto single = Do(*db, [&](PgTransaction& tx) {
            return PgRecordRepository(tx).FindRanked(e.board == board ? "Group" : "Group_2",
                                                     e.user);
        });
        ASSERT_TRUE(single.has_value());
        EXPECT_EQ(single->second, e.rank) << e.user;
    }
}

// Writes whose player comes from a session are checked in the group's one
// statement as any request's session is: an unknown or lapsed session refuses
// every write of it ("Not Authorized", the lapsed one removed), one without a
// player refuses with "No App User", a good one's last-seen time moves when
// older than the step; a refused write changes nothing, not even a board it
// names, and the others are stored, new boards made by name.
TEST_F(PostgresRepositoryTest, AGroupChecksTheSessionsOfItsWrites) {
    const std::int64_t live = AddUser("live"), idle = AddUser("idle"), given = AddUser("given");
    const std::vector<unsigned char> liveHash = {1, 2}, idleHash = {3}, staleHash = {4, 0},
                                     noPlayerHash = {5}, unknownHash = {6};
    std::int64_t board = 0;
    std::map<std::string, std::int64_t> sessionIds;
    Do(*db, [&](PgTransaction& tx) {
        board = PgRecordRepository(tx).BoardId("Known_1", true);
        PgSessionRepository sessions(tx);
        sessionIds["live"] = sessions.Insert(liveHash, app, live, {}, 95);
        sessionIds["idle"] = sessions.Insert(idleHash, app, idle, {}, 60);
        sessionIds["stale"] = sessions.Insert(staleHash, app, given, {}, 40);
        sessionIds["no player"] = sessions.Insert(noPlayerHash, app, 0, {}, 100);
    });
    const SessionRules rules{50, 30};  // lapses after 50 s idle, last-seen moved after 30
    struct Write {
        std::vector<unsigned char> session;  // empty: the player is given
        std::int64_t boardId;                // 0: by name
        const char* name;
        std::int64_t value;
        const char* refusal;
        std::int64_t rank;
    };
    const Write writes[] = {
        {liveHash, board, "Known_1", 10, "", 1},
        {unknownHash, board, "Known_1", 99, "Not Authorized", 0},
        {staleHash, board, "Known_1", 99, "Not Authorized", 0},
        {staleHash, 0, "Never_1", 99, "Not Authorized", 0},
        {noPlayerHash, 0, "Never_2", 99, "No App User", 0},
        {idleHash, 0, "New_1", 5, "", 3},
        {liveHash, 0, "New_1", 7, "", 1},
        {{}, 0, "New_1", 6, "", 2},  // the given player, whose session lapsed above
        {idleHash, board, "Known_1", 4, "", 2},
    };
    std::vector<PgRecordRepository::GroupWrite> group;
    for (const Write& w : writes) {
        group.push_back({w.boardId, w.session.empty() ? given : 0, w.session.empty() ? app : 0,
                         w.value, "{}", 100, w.name, w.session, rules});
    }
    std::vector<PgRecordRepository::GroupOutcome> outcomes;
    const PgStatus status = db->Run(PgIsolation::SingleWrite, [&](PgTransaction& tx) {
        outcomes = PgRecordRepository(tx).KeepHigherRanked(group);
    });
    ASSERT_TRUE(status.ok) << status.error;
    ASSERT_EQ(outcomes.size(), std::size(writes));
    for (std::size_t i = 0; i < std::size(writes); ++i) {
        const Write& w = writes[i];
        EXPECT_EQ(outcomes[i].refusal, w.refusal) << i;
        EXPECT_EQ(outcomes[i].improved, w.refusal[0] == '\0') << i;
        ASSERT_EQ(outcomes[i].ranked.has_value(), w.rank > 0) << i;
        if (!outcomes[i].ranked) continue;
        const RecordRow& row = outcomes[i].ranked->first;
        EXPECT_EQ(row.value, w.value) << i;
        EXPECT_EQ(row.name, w.name) << i;
        EXPECT_EQ(row.appId, app) << i;
        EXPECT_EQ(outcomes[i].ranked->second, w.rank) << i;
    }
    Do(*other, [&](PgTransaction& tx) {
        PgRecordRepository records(tx);
        EXPECT_EQ(records.BoardId("Never_1", false), 0);
        EXPECT_EQ(records.BoardId("Never_2", false), 0);
        EXPECT_EQ(tx.Exec("SELECT COUNT(*) FROM records").Int(0, 0), 5);
        const auto owner = [&](const char* name, std::int64_t user) {
            const auto found = records.FindRanked(name, user);
            return found ? found->first.value : -1;
        };
        EXPECT_EQ(owner("Known_1", live), 10);
        EXPECT_EQ(owner("Known_1", idle), 4);
        EXPECT_EQ(owner("Known_1", given), -1);
        EXPECT_EQ(owner("New_1", given), 6);
        PgSessionRepository sessions(tx);
        EXPECT_FALSE(sessions.FindByTokenHash(staleHash).has_value());
        EXPECT_EQ(sessions.FindByTokenHash(liveHash)->timeSeen, 95);  // within the step
        EXPECT_EQ(sessions.FindByTokenHash(idleHash)->timeSeen, 100);
        EXPECT_EQ(sessions.FindByTokenHash(noPlayerHash)->timeSeen, 100);
    });
    ExpectCountsMatchRecords();
}

TEST_F(PostgresRepositoryTest, BoardOrderIsValueThenEarlierUpdateThenOlderRow) {
    const std::int64_t early = AddUser("early"), low = AddUser("low"), late = AddUser("late"),
                       top = AddUser("top"), twin = AddUser("twin");
    std::int64_t board = 0, otherBoard = 0;
    Do(*db, [&](PgTransaction& tx) {
        PgRecordRepository records(tx);
        EXPECT_EQ(records.BoardId("Survival_3", false), 0);
        board = records.BoardId("Survival_3", true);
        EXPECT_EQ(records.BoardId("Survival_3", true), board);
        otherBoard = records.BoardId("Adventure_3", true);
        records.KeepHigher(board, early, app, 100, "{}", 1);
        records.KeepHigher(board, low, app, 20, "{}", 1);
        records.KeepHigher(board, late, app, 100, "{}", 2);
        records.KeepHigher(board, top, app, 150, "{}", 2);
        records.KeepHigher(board, twin, app, 100, "{}", 2);  // same time, newer row
        records.KeepHigher(otherBoard, low, app, 5, "{\"k\":1}", 3);
    });
    ASSERT_GT(board, 0);
    const std::vector<std::int64_t> expected = {top, early, late, twin, low};
    Do(
        *db,
        [&](PgTransaction& tx) {
            PgRecordRepository records(tx);
            const std::vector<RecordRow> rows = records.Board(board, 10);
            std::vector<std::int64_t> order;
            for (const RecordRow& row : rows) order.push_back(row.appUserId);
            EXPECT_EQ(order, expected);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i].name, "Survival_3");
                EXPECT_EQ(records.RankOf(board, rows[i].value, rows[i].timeUpdated, rows[i].id),
                          static_cast<std::int64_t>(i + 1));
            }
            EXPECT_EQ(records.Board(board, 2).size(), 2u);
            // Another board is separate.
            const auto mine = records.Find(otherBoard, low);
            ASSERT_TRUE(mine.has_value());
            EXPECT_EQ(records.RankOf(otherBoard, mine->value, mine->timeUpdated, mine->id), 1);
            EXPECT_EQ(mine->data, "{\"k\":1}");
            EXPECT_FALSE(records.Find(otherBoard, top).has_value());
        },
        PgIsolation::RepeatableRead);

    // A rename shows on every board at once: names are read at query time.
    ASSERT_TRUE(Do(
        *db, [&](PgTransaction& tx) { return PgUserRepository(tx).Rename(low, "Rock & Roll"); }));
    Do(*db, [&](PgTransaction& tx) {
        PgRecordRepository records(tx);
        const std::vector<RecordRow> own = records.OfUser(low, 10);
        ASSERT_EQ(own.size(), 2u);
        EXPECT_EQ(own[0].name, "Adventure_3");  // by board name
        EXPECT_EQ(own[1].name, "Survival_3");
        for (const RecordRow& row : own) EXPECT_EQ(row.username, "Rock & Roll");
        EXPECT_EQ(records.OfUser(low, 1).size(), 1u);
        EXPECT_EQ(records.Board(board, 10).back().username, "Rock & Roll");
    });
}

TEST_F(PostgresRepositoryTest, RanksMatchTheSortedBoardThroughUpdates) {
    constexpr int kUsers = 300;
    std::vector<std::int64_t> users;
    std::int64_t board = 0, otherBoard = 0;
    Do(*db, [&](PgTransaction& tx) {
        PgUserRepository people(tx);
        for (int i = 0; i < kUsers; ++i)
            users.push_back(
                people.Insert(UserRow{0, app, "player" + std::to_string(i), {0}, {0}}, 0));
        PgRecordRepository records(tx);
        board = records.BoardId("Survival_1", true);
        otherBoard = records.BoardId("All", true);
    });
    // Values with many ties, values of both signs, and the extremes.
    std::mt19937_64 random(7);
    auto draw = [&]() -> std::int64_t {
        switch (random() % 5) {
            case 0:
                return static_cast<std::int64_t>(random() % 41) - 20;
            case 1:
                return static_cast<std::int64_t>(random());
            case 2:
                return std::numeric_limits<std::int64_t>::max() - static_cast<int>(random() % 3);
            case 3:
                return std::numeric_limits<std::int64_t>::min() + static_cast<int>(random() % 3);
            default:
                return static_cast<std::int64_t>(random() % 100000);
        }
    };
    for (int round = 0; round < 3; ++round) {
        Do(*db, [&](PgTransaction& tx) {
            PgRecordRepository records(tx);
            for (int i = 0; i < kUsers; ++i) {
                const std::int64_t time = 1000 + static_cast<std::int64_t>(random() % 5);
                records.KeepHigher(board, users[i], app, draw(), "{}", time);
                records.KeepHigher(otherBoard, users[i], app, draw(), "{}", time);  // kept apart
            }
        });
        ExpectRanksMatchTheSortedBoard(board, kUsers);
    }
    ExpectCountsMatchRecords();
}

TEST_F(PostgresRepositoryTest, AWriteThatMeetsAnotherInstancesUncommittedWriteComparesWithIt) {
    // The first write is still open when the second, on the other instance,
    // stores for the same player: the second waits, then compares with what
    // the first committed, and the counts move from that value. At the
    // snapshot levels the second is aborted instead and runs again, with the
    // same outcome.
    struct Case {
        const char* what;
        std::optional<std::int64_t> before;  // the stored value before both
        std::int64_t first;
        std::int64_t second;
        bool secondChanged;
        std::int64_t stored;
    };
    const Case cases[] = {
        {"both first records, the second higher", std::nullopt, 5, 7, true, 7},
        {"both first records, the second lower", std::nullopt, 5, 3, false, 5},
        {"both first records, the same value", std::nullopt, 5, 5, false, 5},
        {"a rise, then a value between", 10, 20, 15, false, 20},
        {"a rise, then a higher one", 10, 20, 300, true, 300},
    };
    // The second write is a single one at each level, or a group's one
    // statement (on its own, committing by itself, or inside a transaction):
    // a first record that meets another's uncommitted one is compared with it
    // once it is committed.
    struct Second {
        PgIsolation level;
        bool grouped;
    };
    const Second seconds[] = {
        {PgIsolation::ReadCommitted, false}, {PgIsolation::RepeatableRead, false},
        {PgIsolation::Serializable, false},  {PgIsolation::SingleStatement, true},
        {PgIsolation::ReadCommitted, true},
    };
    int run = 0;
    for (const Second& second : seconds) {
        const PgIsolation level = second.level;
        const bool grouped = second.grouped;
        for (const Case& c : cases) {
            const std::string where = std::string(c.what) + " (level " +
                                      std::to_string(static_cast<int>(level)) +
                                      (grouped ? ", grouped)" : ")");
            const std::int64_t user = AddUser("racer " + std::to_string(run++));
            const std::int64_t board = Do(*db, [](PgTransaction& tx) {
                return PgRecordRepository(tx).BoardId("Race", true);
            });
            if (c.before)
                Do(*db, [&](PgTransaction& tx) {
                    PgRecordRepository(tx).KeepHigher(board, user, app, *c.before, "{}", 1);
                });
            bool firstChanged = false;
            bool secondChanged = false;
            Interleave(
                [&](PgTransaction& tx) {
                    firstChanged =
                        PgRecordRepository(tx).KeepHigher(board, user, app, c.first, "{}", 2);
                },
                [&](PgTransaction& tx) {
                    PgRecordRepository records(tx);
                    if (!grouped) {
                        secondChanged = records.KeepHigher(board, user, app, c.second, "{}", 3);
                        return;
                    }
                    const auto outcomes =
                        records.KeepHigherRanked({{board, user, app, c.second, "{}", 3}});
                    ASSERT_EQ(outcomes.size(), 1u);
                    secondChanged = outcomes[0].improved;
                    ASSERT_TRUE(outcomes[0].ranked.has_value());
                    EXPECT_EQ(outcomes[0].ranked->first.value, c.stored);
                },
                level);
            EXPECT_TRUE(firstChanged) << where;
            EXPECT_EQ(secondChanged, c.secondChanged) << where;
            const auto row = Do(
                *db, [&](PgTransaction& tx) { return PgRecordRepository(tx).Find(board, user); });
            ASSERT_TRUE(row.has_value()) << where;
            EXPECT_EQ(row->value, c.stored) << where;
            EXPECT_EQ(row->timeUpdated, c.secondChanged ? 3 : 2) << where;
        }
    }
    ExpectCountsMatchRecords();
}

TEST_F(PostgresRepositoryTest, ThirtyTwoWritersOnTwoInstancesLeaveEveryRankRight) {
    // Two writers for each player, one on each instance, all on one board at
    // the same moment: first records racing, rises racing lower values, and
    // many ties in value and in time.
    constexpr int kWriters = 32;
    constexpr int kWrites = 40;
    constexpr int kPlayers = kWriters / 2;
    auto first = Open(8);
    auto second = Open(8);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::vector<std::int64_t> players;
    for (int i = 0; i < kPlayers; ++i) players.push_back(AddUser("writer" + std::to_string(i)));
    const std::int64_t board =
        Do(*db, [](PgTransaction& tx) { return PgRecordRepository(tx).BoardId("Crowd", true); });

    std::barrier start(kWriters);
    std::atomic<std::int64_t> clock{0};
    std::atomic<int> failures{0};
    std::atomic<int> badRanks{0};
    std::vector<std::int64_t> highest(kWriters, std::numeric_limits<std::int64_t>::min());
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            PgDatabase& instance = w % 2 == 0 ? *first : *second;
            const std::int64_t player = players[static_cast<std::size_t>(w / 2)];
            std::mt19937_64 random(static_cast<std::uint64_t>(w) + 1);
            start.arrive_and_wait();
            for (int i = 0; i < kWrites; ++i) {
                const std::int64_t value = random() % 4 == 0
                                               ? static_cast<std::int64_t>(random() % 2000) - 1000
                                               : static_cast<std::int64_t>(random() % 30);
                const std::int64_t now = clock.fetch_add(1) / 16;
                highest[static_cast<std::size_t>(w)] =
                    std::max(highest[static_cast<std::size_t>(w)], value);
                // The write's own value and time in its data: the row stored
                // must come whole from one write.
                const std::string data = nlohmann::json({{"v", value}, {"t", now}}).dump();
                std::int64_t rank = 0;
                const PgStatus status =
                    instance.Run(PgIsolation::ReadCommitted, [&](PgTransaction& tx) {
                        PgRecordRepository records(tx);
                        records.KeepHigher(board, player, app, value, data, now);
                        const auto row = records.Find(board, player);
                        rank =
                            row ? records.RankOf(board, row->value, row->timeUpdated, row->id) : 0;
                    });
                if (!status.ok) ++failures;
                if (rank < 1 || rank > kPlayers) ++badRanks;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(badRanks.load(), 0);

    Do(*db, [&](PgTransaction& tx) {
        PgRecordRepository records(tx);
        for (int p = 0; p < kPlayers; ++p) {
            const auto row = records.Find(board, players[static_cast<std::size_t>(p)]);
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(row->value, std::max(highest[2 * p], highest[2 * p + 1])) << "player " << p;
            const nlohmann::json data = nlohmann::json::parse(row->data);
            EXPECT_EQ(data["v"], row->value) << row->data;
            EXPECT_EQ(data["t"], row->timeUpdated) << row->data;
        }
    });
    ExpectRanksMatchTheSortedBoard(board, kPlayers);
    ExpectCountsMatchRecords();
}

TEST_F(PostgresRepositoryTest, NamesAreUniqueByAsciiCaseAndByLook) {
    const std::int64_t paypal = AddUser("paypal");
    const std::int64_t coco = AddUser("\u0441\u043e\u0441\u043e");  // Cyrillic
    const std::int64_t emile = AddUser("Émile");
    ASSERT_GT(paypal, 0);
    Do(*db, [&](PgTransaction& tx) {
        PgUserRepository users(tx);
        // Found whatever the case of the ASCII letters, and only those.
        struct Lookup {
            const char* name;
            std::int64_t id;
        };
        for (const Lookup& lookup :
             {Lookup{"PAYPAL", paypal}, Lookup{"PayPal", paypal}, Lookup{"Émile", emile},
              Lookup{"ÉMILE", emile}, Lookup{"éMILE", 0}, Lookup{"paypaI", 0}}) {
            const auto found = users.FindByName(lookup.name);
            EXPECT_EQ(found ? found->id : 0, lookup.id) << lookup.name;
        }
        const auto byId = users.FindById(paypal);
        ASSERT_TRUE(byId.has_value());
        EXPECT_EQ(byId->username, "paypal");
        EXPECT_EQ(byId->passcodeSalt, std::vector<unsigned char>{1});
        EXPECT_EQ(byId->passcodeHash, std::vector<unsigned char>{2});
        for (const char* name : {"paypaI", "PAYPAL", "PayPa1", "coco", "COCO"}) {
            EXPECT_TRUE(users.NameTaken(name)) << name;
            EXPECT_EQ(users.Insert(UserRow{0, app, name, {1}, {2}}, 0), 0) << name;
        }
        // The refusals left this transaction usable.
        EXPECT_GT(users.Insert(UserRow{0, app, "Goblin King", {1}, {2}}, 0), 0);
        EXPECT_FALSE(users.NameTaken("paypaI", paypal));  // one's own look-alike
    });
    EXPECT_GT(
        Do(*db,
           [](PgTransaction& tx) {
               return tx.Exec("SELECT id FROM app_users WHERE username = 'Goblin King'").Int(0, 0);
           }),
        0);

    Do(*db, [&](PgTransaction& tx) {
        PgUserRepository users(tx);
        // Another player's name or look-alike is refused and changes nothing;
        // one's own look-alike goes through, and keeps the old look held.
        EXPECT_FALSE(users.Rename(coco, "PAYPAL"));
        EXPECT_EQ(users.FindById(coco)->username, "\u0441\u043e\u0441\u043e");
        EXPECT_TRUE(users.Rename(paypal, "paypaI"));
        EXPECT_TRUE(users.Rename(coco, "COCO"));
        EXPECT_TRUE(users.NameTaken("paypal"));
        // A name given up is free again.
        EXPECT_TRUE(users.Rename(paypal, "Marble"));
        EXPECT_FALSE(users.NameTaken("PayPal"));
        EXPECT_TRUE(users.Rename(emile, "PayPal"));
    });
    // The account name is unique as well.
    Do(*db, [](PgTransaction& tx) {
        PgAccountRepository accounts(tx);
        EXPECT_EQ(accounts.Insert("game", "other", 0), 0);
        const auto account = accounts.FindByName("game");
        ASSERT_TRUE(account.has_value());
        accounts.UpdatePassword(account->id, "new");
        EXPECT_EQ(accounts.FindByName("game")->passwordHash, "new");
    });
}

TEST_F(PostgresRepositoryTest, RacingRenamesToLookAlikesLeaveOneWinner) {
    const std::int64_t a = AddUser("first racer");
    const std::int64_t b = AddUser("second racer");
    const std::pair<const char*, const char*> pairs[] = {{"Rainbow", "RAINBOW"},
                                                         {"Rainbow", "Rainb0w"},
                                                         {"paypal", "paypaI"},
                                                         {"coco", "\u0441\u043e\u0441\u043e"},
                                                         {"Marble", "MARBIE"}};
    const std::int64_t ids[2] = {a, b};
    std::string held[2] = {"first racer", "second racer"};
    int round = 0;
    for (const auto& pair : pairs) {
        const std::string suffix(1, static_cast<char>('a' + round++));
        const std::string wanted[2] = {pair.first + suffix, pair.second + suffix};
        // Both look before either writes: each finds its name free, so only
        // the database can stop the second.
        std::barrier looked(2);
        std::atomic<int> sawFree{0};
        bool renamed[2] = {false, false};
        const auto race = [&](PgDatabase& instance, int slot) {
            bool waited = false;
            const PgStatus status =
                instance.Run(PgIsolation::ReadCommitted, [&](PgTransaction& tx) {
                    PgUserRepository users(tx);
                    if (!users.NameTaken(wanted[slot], ids[slot])) ++sawFree;
                    if (!waited) looked.arrive_and_wait();
                    waited = true;
                    renamed[slot] = users.Rename(ids[slot], wanted[slot]);
                });
            EXPECT_TRUE(status.ok) << status.error;
        };
        std::thread one(race, std::ref(*db), 0);
        std::thread two(race, std::ref(*other), 1);
        one.join();
        two.join();
        EXPECT_EQ(sawFree.load(), 2) << wanted[0] << " / " << wanted[1];
        EXPECT_NE(renamed[0], renamed[1]) << wanted[0] << " / " << wanted[1];
        // The winner holds its new name; the loser keeps the one it had.
        for (int slot = 0; slot < 2; ++slot) {
            if (renamed[slot]) held[slot] = wanted[slot];
            EXPECT_EQ(Do(*db,
                         [&](PgTransaction& tx) {
                             return PgUserRepository(tx).FindById(ids[slot])->username;
                         }),
                      held[slot]);
        }
    }
}

TEST_F(PostgresRepositoryTest, NamesStoredBeforeSkeletonsGetThemOnceWhenInstancesStartTogether) {
    AddUser("Marble");
    AddUser("Pebble");
    // As a database of an earlier version holds them: no skeletons, and two
    // names that look alike.
    Do(*db, [](PgTransaction& tx) {
        tx.ExecuteScript(
            "UPDATE app_users SET skeleton = NULL, folded_skeleton = NULL;"
            "UPDATE app_users SET username = 'MarbIe' WHERE username = 'Pebble';");
    });
    std::size_t left[2] = {99, 99};
    std::thread one([&] {
        left[0] =
            Do(*db, [](PgTransaction& tx) { return PgUserRepository(tx).FillMissingSkeletons(); });
    });
    std::thread two([&] {
        left[1] = Do(*other,
                     [](PgTransaction& tx) { return PgUserRepository(tx).FillMissingSkeletons(); });
    });
    one.join();
    two.join();
    // Both instances find the same one row that looks like an older one.
    EXPECT_EQ(left[0], 1u);
    EXPECT_EQ(left[1], 1u);
    Do(*db, [](PgTransaction& tx) {
        PgUserRepository users(tx);
        for (const char* name : {"marble", "MARBIE", "Marb1e"})
            EXPECT_TRUE(users.NameTaken(name)) << name;
        // The older players may rename to their own look-alike.
        const std::int64_t marble = users.FindByName("Marble")->id;
        const std::int64_t look = users.FindByName("MarbIe")->id;
        EXPECT_TRUE(users.Rename(marble, "MARBLE"));
        EXPECT_TRUE(users.Rename(look, "Pebble"));
    });
}

TEST_F(PostgresRepositoryTest, SessionsAreSharedByTheInstances) {
    const std::int64_t user = AddUser("sessions");
    const std::vector<unsigned char> hash = {0, 255, '\\', 'x', 0};
    const std::int64_t id = Do(*db, [&](PgTransaction& tx) {
        return PgSessionRepository(tx).Insert(hash, app, 0, {"1.0", "pc", "desktop", "r"}, 100);
    });
    // Opened on one instance, served by the other.
    Do(*other, [&](PgTransaction& tx) {
        PgSessionRepository sessions(tx);
        auto found = sessions.FindByTokenHash(hash);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->id, id);
        EXPECT_EQ(found->appId, app);
        EXPECT_EQ(found->appUserId, 0);
        EXPECT_FALSE(sessions.FindByTokenHash({0, 255}).has_value());
        sessions.SetUser(id, user);
        sessions.Touch(id, 90);  // an instance whose clock is behind
        EXPECT_EQ(sessions.FindByTokenHash(hash)->timeSeen, 100);
        sessions.Touch(id, 160);
    });
    Do(*db, [&](PgTransaction& tx) {
        PgSessionRepository sessions(tx);
        EXPECT_EQ(sessions.FindByTokenHash(hash)->appUserId, user);
        EXPECT_EQ(sessions.FindByTokenHash(hash)->timeSeen, 160);
        const std::int64_t idle = sessions.Insert({7}, app, user, {}, 100);  // seen last at 100
        sessions.DeleteIdleBefore(150);
        EXPECT_FALSE(sessions.FindByTokenHash({7}).has_value());
        EXPECT_FALSE(sessions.Delete(idle));
        EXPECT_TRUE(sessions.Delete(id));
        EXPECT_FALSE(sessions.FindByTokenHash(hash).has_value());
    });
}

// The session with the board's id and its player's ranked record in one
// statement: each part as the separate reads give it, and a session whose
// player has no record on the board (or no player yet) comes back alone.
TEST_F(PostgresRepositoryTest, ASessionIsReadWithItsPlayersRankedRecord) {
    const std::int64_t ahead = AddUser("ahead"), player = AddUser("player");
    const std::vector<unsigned char> withPlayer = {1, 0, 2}, without = {3};
    std::int64_t id = 0;
    std::map<std::string, std::int64_t> boards;
    Do(*db, [&](PgTransaction& tx) {
        PgRecordRepository records(tx);
        const std::int64_t board = records.BoardId("Survival_1", true);
        boards = {{"Survival_1", board}, {"Empty_1", records.BoardId("Empty_1", true)}};
        records.KeepHigher(board, ahead, app, 90, "{}", 1);
        records.KeepHigher(board, player, app, 40, R"({"a":"b"})", 2);
        records.KeepHigher(records.BoardId("Empty_1", true), ahead, app, 5, "{}", 1);
        PgSessionRepository sessions(tx);
        id = sessions.Insert(withPlayer, app, player, {}, 100);
        sessions.Insert(without, app, 0, {}, 100);
    });
    struct Case {
        std::vector<unsigned char> token;
        const char* board;
        bool session;
        std::int64_t rank;  // 0: no record
    };
    const Case cases[] = {
        {withPlayer, "Survival_1", true, 2},
        {withPlayer, "Empty_1", true, 0},    // the player has no record there
        {withPlayer, "Nowhere_1", true, 0},  // no such board
        {without, "Survival_1", true, 0},    // no player yet
        {{9}, "Survival_1", false, 0},       // no such session
    };
    for (const Case& c : cases) {
        Do(*other, [&](PgTransaction& tx) {
            std::optional<std::pair<RecordRow, std::int64_t>> ranked;
            std::int64_t boardId = -1;
            const auto session =
                PgRecordRepository(tx).FindSessionWithRanked(c.token, c.board, boardId, ranked);
            if (session) {
                EXPECT_EQ(boardId, boards[c.board]) << c.board;  // 0: no such board
            }
            const auto alone = PgSessionRepository(tx).FindByTokenHash(c.token);
            ASSERT_EQ(session.has_value(), c.session) << c.board;
            ASSERT_EQ(alone.has_value(), c.session);
            ASSERT_EQ(ranked.has_value(), c.rank > 0) << c.board;
            if (session) {
                EXPECT_EQ(session->id, alone->id);
                EXPECT_EQ(session->appId, alone->appId);
                EXPECT_EQ(session->appUserId, alone->appUserId);
                EXPECT_EQ(session->timeSeen, alone->timeSeen);
            }
            if (!ranked) return;
            EXPECT_EQ(session->id, id);
            const auto single = PgRecordRepository(tx).FindRanked(c.board, player);
            ASSERT_TRUE(single.has_value());
            EXPECT_EQ(ranked->second, c.rank);
            EXPECT_EQ(ranked->first.id, single->first.id);
            EXPECT_EQ(ranked->first.value, 40);
            EXPECT_EQ(ranked->first.data, R"({"a":"b"})");
            EXPECT_EQ(ranked->first.name, c.board);
            EXPECT_EQ(ranked->first.username, "player");
        });
    }
    // All of them at once, in one statement: each answer as the lookup alone
    // gives it.
    std::vector<std::pair<std::vector<unsigned char>, std::string>> lookups;
    for (const Case& c : cases) lookups.emplace_back(c.token, c.board);
    lookups.push_back(lookups.front());  // the same lookup twice
    Do(*other, [&](PgTransaction& tx) {
        PgRecordRepository records(tx);
        const auto together = records.FindSessionsWithRanked(lookups);
        ASSERT_EQ(together.size(), lookups.size());
        for (std::size_t i = 0; i < lookups.size(); ++i) {
            std::optional<std::pair<RecordRow, std::int64_t>> ranked;
            std::int64_t boardId = 0;
            const auto alone =
                records.FindSessionWithRanked(lookups[i].first, lookups[i].second, boardId, ranked);
            ASSERT_EQ(together[i].session.has_value(), alone.has_value()) << i;
            if (!alone) continue;
            EXPECT_EQ(together[i].session->id, alone->id) << i;
            EXPECT_EQ(together[i].session->appUserId, alone->appUserId) << i;
            EXPECT_EQ(together[i].session->timeSeen, alone->timeSeen) << i;
            EXPECT_EQ(together[i].boardId, boardId) << i;
            ASSERT_EQ(together[i].ranked.has_value(), ranked.has_value()) << i;
            if (!ranked) continue;
            EXPECT_EQ(together[i].ranked->first.id, ranked->first.id) << i;
            EXPECT_EQ(together[i].ranked->first.name, ranked->first.name) << i;
            EXPECT_EQ(together[i].ranked->first.data, ranked->first.data) << i;
            EXPECT_EQ(together[i].ranked->second, ranked->second) << i;
        }
    });
}

TEST_F(PostgresRepositoryTest, ASecondInstanceMeetingAnUncommittedChangeSeesItsOutcome) {
    const std::int64_t user = AddUser("member");
    const std::vector<unsigned char> token = {1, 2, 3};
    const auto openSession = [&](std::int64_t seen) {
        return Do(*db, [&](PgTransaction& tx) {
            return PgSessionRepository(tx).Insert(token, app, user, {}, seen);
        });
    };

    // The idle sweep spares a session that another instance touches meanwhile.
    std::int64_t session = openSession(100);
    Interleave([&](PgTransaction& tx) { PgSessionRepository(tx).Touch(session, 200); },
               [&](PgTransaction& tx) { PgSessionRepository(tx).DeleteIdleBefore(150); });
    EXPECT_TRUE(Do(*db, [&](PgTransaction& tx) {
        return PgSessionRepository(tx).FindByTokenHash(token).has_value();
    }));

    // Two renewals of one session: only one of them replaces it.
    bool removed[2] = {false, false};
    Interleave([&](PgTransaction& tx) { removed[0] = PgSessionRepository(tx).Delete(session); },
               [&](PgTransaction& tx) { removed[1] = PgSessionRepository(tx).Delete(session); });
    EXPECT_TRUE(removed[0]);
    EXPECT_FALSE(removed[1]);

    // A join reads the event as an operator's end on another instance left
    // it: it never joins an event that had already ended.
    EventRow event{0, "Cup", "", "", "[\"Survival_1\"]", 100, 0, 100, 100};
    event.id = Do(*db, [&](PgTransaction& tx) { return PgEventRepository(tx).Insert(event); });
    std::optional<EventRow> seenByJoin;
    Interleave(
        [&](PgTransaction& tx) {
            EventRow ended = event;
            ended.timeEnd = ended.timeUpdated = 150;
            EXPECT_TRUE(PgEventRepository(tx).Update(ended));
        },
        [&](PgTransaction& tx) { seenByJoin = PgEventRepository(tx).FindAndHold(event.id); });
    ASSERT_TRUE(seenByJoin.has_value());
    EXPECT_EQ(seenByJoin->timeEnd, 150);

    // The same player joining on both instances, and a run log sent twice:
    // one row each, and the second is told so.
    bool joined[2] = {false, false};
    Interleave(
        [&](PgTransaction& tx) {
            joined[0] = PgEventRepository(tx).AddMember(event.id, user, 120);
        },
        [&](PgTransaction& tx) {
            joined[1] = PgEventRepository(tx).AddMember(event.id, user, 121);
        });
    EXPECT_TRUE(joined[0]);
    EXPECT_FALSE(joined[1]);
    LogEntry log{app, user, 1, "Run", "", "{}", "run-1", 100};
    bool logged[2] = {false, false};
    Interleave([&](PgTransaction& tx) { logged[0] = PgLogRepository(tx).Insert(log); },
               [&](PgTransaction& tx) { logged[1] = PgLogRepository(tx).Insert(log); });
    EXPECT_TRUE(logged[0]);
    EXPECT_FALSE(logged[1]);
}

TEST_F(PostgresRepositoryTest, EventsAndLogs) {
    const std::int64_t user = AddUser("eventful");
    Do(*db, [&](PgTransaction& tx) {
        PgEventRepository events(tx);
        const std::int64_t older =
            events.Insert(EventRow{0, "Older", "d", "", "[\"A\"]", 100, 0, 1, 1});
        const std::int64_t newer =
            events.Insert(EventRow{0, "Newer", "", "secret", "[\"B\"]", 200, 300, 2, 2});
        const std::int64_t twin = events.Insert(EventRow{0, "Twin", "", "", "[]", 200, 0, 3, 3});
        std::vector<std::int64_t> order;
        for (const EventRow& event : events.List(10)) order.push_back(event.id);
        EXPECT_EQ(order, (std::vector<std::int64_t>{twin, newer, older}));  // newest start first
        EXPECT_EQ(events.List(1).size(), 1u);

        EventRow changed = *events.Find(newer);
        EXPECT_EQ(changed.code, "secret");
        EXPECT_EQ(changed.timeEnd, 300);
        changed.name = "Renamed";
        changed.timeUpdated = 9;
        EXPECT_TRUE(events.Update(changed));
        EXPECT_EQ(events.Find(newer)->name, "Renamed");
        EXPECT_EQ(events.Find(newer)->timeCreated, 2);
        changed.id = 999;
        EXPECT_FALSE(events.Update(changed));
        EXPECT_FALSE(events.Find(999).has_value());

        EXPECT_FALSE(events.IsMember(older, user));
        EXPECT_TRUE(events.AddMember(older, user, 5));
        EXPECT_FALSE(events.AddMember(older, user, 6));
        EXPECT_TRUE(events.AddMember(twin, user, 7));
        EXPECT_TRUE(events.IsMember(older, user));
        EXPECT_EQ(events.JoinedBy(user), (std::set<std::int64_t>{older, twin}));
    });

    struct Case {
        std::int64_t appId;
        std::int64_t appUserId;
        const char* logId;
        bool stored;
    };
    const std::int64_t otherApp =
        Do(*db, [](PgTransaction& tx) { return PgAccountRepository(tx).Insert("other", "h", 0); });
    const Case cases[] = {
        {app, user, "a", true}, {app, user, "a", false},      // a run log sent again
        {app, 0, "a", false},   {otherApp, user, "a", true},  // ids are per app
        {app, user, "", true},  {app, user, "", true},        // entries without an id are all kept
    };
    for (const Case& c : cases) {
        const LogEntry entry{c.appId, c.appUserId, 1, "Run", "v", "{\"id\":1}", c.logId, 100};
        EXPECT_EQ(Do(*db, [&](PgTransaction& tx) { return PgLogRepository(tx).Insert(entry); }),
                  c.stored)
            << c.appId << " " << c.logId;
    }
    EXPECT_EQ(
        Do(*db,
           [](PgTransaction& tx) {
               return tx.Exec("SELECT COUNT(*) FROM app_logs WHERE app_user_id IS NULL").Int(0, 0);
           }),
        0);
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing
