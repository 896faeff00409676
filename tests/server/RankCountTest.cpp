// Ranks from the nested range counts against a plain sort of the board.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <tuple>

#include <gtest/gtest.h>

#include "server/security/Secrets.h"
#include "server/storage/AccountRepository.h"
#include "server/storage/Database.h"
#include "server/storage/RecordRepository.h"
#include "server/storage/Transaction.h"
#include "server/storage/UserRepository.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

TEST(RankCountTest, MatchesSortedBoardThroughUpdates) {
    ASSERT_TRUE(Secrets::Init());
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("cryptsum-rank-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    std::string error;
    auto db = Database::Open((dir / "rank.db").string(), 1, true, error);
    ASSERT_NE(db, nullptr) << error;
    Database::Lease lease = db->Acquire();
    sqlite3* conn = lease.Get();

    constexpr int kUsers = 300;
    std::vector<std::int64_t> users;
    std::int64_t boardId = 0, otherBoard = 0, narrowBoard = 0;
    {
        Transaction tx(conn);
        const std::int64_t app = AccountRepository(conn).Insert("game", "x", 0);
        for (int i = 0; i < kUsers; ++i) {
            UserRow user{0, app, "player" + std::to_string(i), {0}, {0}};
            users.push_back(UserRepository(conn).Insert(user, 0));
        }
        RecordRepository records(conn);
        boardId = records.BoardId("Survival_1", true);
        otherBoard = records.BoardId("All", true);
        // Values far below the extremes: the rank sums only the levels under
        // the board's top, which this board's rising top keeps moving.
        narrowBoard = records.BoardId("Adventure_2", true);
        tx.Commit();
    }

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
    RecordRepository records(conn);
    for (int round = 0; round < 3; ++round) {
        Transaction tx(conn);
        for (int i = 0; i < kUsers; ++i) {
            const std::int64_t time = 1000 + static_cast<std::int64_t>(random() % 5);
            records.KeepHigher(boardId, users[i], 1, draw(), "{}", time);
            records.KeepHigher(otherBoard, users[i], 1, draw(), "{}", time);  // kept apart
            const std::int64_t narrow = static_cast<std::int64_t>(random() % (300 << (8 * round)));
            records.KeepHigher(narrowBoard, users[i], 1, narrow, "{}", time);
        }
        tx.Commit();

        for (const std::int64_t board : {boardId, narrowBoard}) {
            std::vector<RecordRow> sorted = records.Board(board, kUsers);
            ASSERT_EQ(sorted.size(), static_cast<std::size_t>(kUsers));
            ASSERT_TRUE(
                std::is_sorted(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                    return std::make_tuple(-static_cast<long double>(a.value), a.timeUpdated,
                                           a.id) <
                           std::make_tuple(-static_cast<long double>(b.value), b.timeUpdated, b.id);
                }));
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                const RecordRow& row = sorted[i];
                ASSERT_EQ(records.RankOf(board, row.value, row.timeUpdated, row.id),
                          static_cast<std::int64_t>(i + 1))
                    << "board " << board << " round " << round << " value " << row.value;
            }
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing
