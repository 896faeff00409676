// Export and import of every row as one JSON-lines file: a database filled
// through the server's repositories goes out and into another one, SQLite or
// PostgreSQL, and comes out again the same, row for row and rank for rank; a
// file that is wrong anywhere, or a target that holds data, leaves nothing.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "server/admin/DataTransfer.h"
#include "server/push/PushRepository.h"
#include "server/security/Secrets.h"
#include "server/storage/AccountRepository.h"
#include "server/storage/Database.h"
#include "server/storage/EventRepository.h"
#include "server/storage/LogRepository.h"
#include "server/storage/Migrations.h"
#include "server/storage/RecordRepository.h"
#include "server/storage/SessionRepository.h"
#include "server/storage/Statement.h"
#include "server/storage/Transaction.h"
#include "server/storage/UserRepository.h"

#if defined(CRYPTSUM_SERVER_POSTGRES)
#include "server/storage/postgres/PgDatabase.h"
#include "server/storage/postgres/PgEventRepository.h"
#include "server/storage/postgres/PgMigrations.h"
#include "server/storage/postgres/PgRecordRepository.h"
#include "server/storage/postgres/PgSessionRepository.h"
#include "server/storage/postgres/PgUserRepository.h"
#include "support/PostgresCluster.h"
#endif

namespace Korvane::Cryptsum::Server::Testing {
namespace {

// Both ends of the 64-bit range go onto a board. A double cannot hold 9223372036854775807 exactly,
// so an export or import that passed integers through floating point would change the value and
// fail the comparisons.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// What the snapshot reads back: every player, board, event and session the
// fill made.
struct Known {
    // Ids in the order Fill inserts the players, so tests can pick one by index: users[0] is alice
    // and users[4] is the renamed bob.
    std::vector<std::int64_t> users;
    std::vector<std::string> boards;
    std::vector<std::int64_t> events;
    // The plain tokens. The sessions are stored under Secrets::Hash of them, so Snapshot hashes
    // each one again before it looks it up.
    std::vector<std::string> tokens;
};

// Writes the high half of each byte and then the low half, so every byte gives two digits and
// leading zeros stay: 0x0a becomes "0a". Two different byte strings can therefore never give the
// same text.
std::string HexOf(const std::vector<unsigned char>& bytes) {
    std::ostringstream text;
    for (unsigned char byte : bytes) text << std::hex << (byte >> 4) << (byte & 15);
    return text.str();
}

// What players and the game see, read through the repositories of either
// backend: each player, each board in order with every record's rank from
// the rank query (which also must be its place), each player's records and
// events, each event, each session.
template <class Records, class Users, class Events, class Sessions>
std::vector<std::string> Snapshot(Records& records, Users& users, Events& events,
                                  Sessions& sessions, const Known& known) {
    // The result is plain text lines, so two backends can be compared with one EXPECT_EQ and a
    // mismatch shows what differs. Missing rows become lines too, instead of ending the walk.
    std::vector<std::string> lines;
    for (std::int64_t id : known.users) {
        const auto user = users.FindById(id);
        if (!user) {
            lines.push_back("no user " + std::to_string(id));
            continue;
        }
        // Salt and hash are part of the line, so a player whose passcode bytes changed on the way
        // differs even when id and name agree.
        lines.push_back("user " + std::to_string(id) + " " + user->username + " " +
                        HexOf(user->passcodeSalt) + " " + HexOf(user->passcodeHash));
        for (const RecordRow& row : records.OfUser(id, 100))
            lines.push_back("  on " + row.name + " " + std::to_string(row.value));
        for (std::int64_t event : events.JoinedBy(id))
            lines.push_back("  joined " + std::to_string(event));
    }
    for (const std::string& name : known.boards) {
        // Passes false where Fill passes true to make a board: the snapshot only reads. The id
        // goes into the line, so a board that arrives under another id is noticed.
        const std::int64_t board = records.BoardId(name, false);
        lines.push_back("board " + name + " " + std::to_string(board));
        std::int64_t place = 0;
        for (const RecordRow& row : records.Board(board, 1000)) {
            ++place;
            // The rank is asked for by the record's value, update time and id, the three things
            // that settle a tie. A rank query and a board query that order ties differently would
            // disagree with the running place here, on whichever backend is being read.
            const std::int64_t rank = records.RankOf(board, row.value, row.timeUpdated, row.id);
            EXPECT_EQ(rank, place) << name << " record " << row.id;
            // Both times and the data are compared as well as the rank, since a record could keep
            // its place and still have lost its creation time or its JSON.
            lines.push_back("  " + std::to_string(rank) + ". " + std::to_string(row.id) + " " +
                            row.username + " " + row.country + " " + std::to_string(row.value) +
                            " " + std::to_string(row.timeCreated) + "/" +
                            std::to_string(row.timeUpdated) + " " + row.data);
        }
    }
    for (std::int64_t id : known.events) {
        const auto event = events.Find(id);
        if (!event) {
            lines.push_back("no event " + std::to_string(id));
            continue;
        }
        lines.push_back("event " + std::to_string(id) + " " + event->name + "|" +
                        event->description + "|" + event->code + "|" + event->params + "|" +
                        std::to_string(event->timeStart) + "-" + std::to_string(event->timeEnd));
    }
    for (const std::string& token : known.tokens) {
        const auto session = sessions.FindByTokenHash(Secrets::Hash(token));
        // A token without a session gives "none" instead of a failure. Fill deletes the session of
        // token-3, so both sides must say "none" for it; a session that came back would show up
        // here.
        lines.push_back("session " + token + " " +
                        (session ? std::to_string(session->id) + " " +
                                       std::to_string(session->appUserId) + " " +
                                       std::to_string(session->timeSeen)
                                 : std::string("none")));
    }
    return lines;
}

// Everything is read on one leased connection inside one read transaction, so the lines describe a
// single state. The repositories use the lease's connection and therefore must be declared after
// it, which also destroys them before it.
std::vector<std::string> SqliteSnapshot(Database& db, const Known& known) {
    Database::Lease lease = db.Acquire();
    ReadTransaction snapshot(lease.Get());
    RecordRepository records(lease.Get());
    UserRepository users(lease.Get());
    EventRepository events(lease.Get());
    SessionRepository sessions(lease.Get());
    return Snapshot(records, users, events, sessions, known);
}

// For tests that only need the text. A failed export is recorded with its message but does not
// stop the caller, which then works on whatever was written.
std::string Export(Database& db) {
    std::ostringstream out;
    const TransferResult result = ExportData(db, out);
    EXPECT_TRUE(result.ok) << result.error;
    return out.str();
}

// The file without its header line.
std::string Rows(const std::string& file) {
    // Keeps everything after the first newline, the closing count line included, so two files that
    // agree here have the same rows in the same order and the same total.
    return file.substr(file.find('\n') + 1);
}

// A newline at the end of the file adds no empty last line, so the result holds exactly the
// header, the rows and the closing line. Tests rely on that when they count rows as size minus 2.
std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The reverse of Lines for a file that ends in a newline: every line gets one, the last too. Tests
// split a good file, change one line and join it again.
std::string Join(const std::vector<std::string>& lines) {
    std::string file;
    for (const std::string& line : lines) file += line + "\n";
    return file;
}

class TempDir {
  public:
    // Two random numbers in the name keep test processes that run at the same time out of each
    // other's folder.
    TempDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("cryptsum-transfer-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload reports a failed removal through ec instead of throwing, which
        // matters in a destructor: an exception leaving it would end the whole test process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// A temporary folder of SQLite files, and the data of a studio to fill one with.
class Studio {
  public:
    std::unique_ptr<Database> Open(const std::string& name) {
        std::string error;
        // Every call names a file in the studio's own folder. A failure is only recorded, and the
        // null pointer still goes back, so the error text is in the test's output before anything
        // uses the result.
        auto db = Database::Open(dir / name, 2, true, error);
        EXPECT_NE(db, nullptr) << error;
        return db;
    }

    // A studio's data: accounts with real password hashes, players with
    // names beyond ASCII and a rename, sessions (one without a player, one
    // removed after a log named it), records on several boards with ties,
    // the 64-bit extremes and a value that rose, events with a code and
    // joins, logs with and without ids (one with bytes that are not UTF-8),
    // push devices, topics and messages.
    Known Fill(Database& db) {
        // All repositories below share one connection and one transaction, so the whole fill is
        // committed at once by the Commit at the end. The order follows the references between
        // rows: accounts first, then players, then sessions, logs, records and event members that
        // name them.
        Known known;
        Database::Lease lease = db.Acquire();
        sqlite3* conn = lease.Get();
        Transaction tx(conn);
        AccountRepository accounts(conn);
        // The first account of a fresh database, so its id is 1. Later tests lean on that when
        // they look for "app_id":1 in a line or pass 1 as the app of a new session or player.
        const std::int64_t game =
            accounts.Insert("game",
                            Secrets::HashPassword("a machine-made secret of 32 chars!",
                                                  Secrets::PasswordCost::GeneratedSecret),
                            100);
        const std::int64_t tool =
            accounts.Insert("tool", "$argon2id$v=19$m=8,t=1,p=1$c2FsdA$aGFzaA", 101);

        UserRepository users(conn);
        const char* names[] = {"alice", "Zoë", "Ελένη", "日本語の名前", "bob", "carol"};
        for (const char* name : names) {
            // Each player gets its own random salt, and the hash is keyed with it, so the binary
            // columns hold different bytes for every player and on every run. Expected values must
            // come from an export or a snapshot, not from constants.
            UserRow user{0, game, name, Secrets::RandomBytes(16), {}};
            user.passcodeHash = Secrets::KeyedHash(user.passcodeSalt, std::string("code-") + name);
            known.users.push_back(users.Insert(user, 200));
        }
        users.Rename(known.users[4], "Bobby★");

        SessionRepository sessions(conn);
        std::vector<std::int64_t> sessionIds;
        for (int i = 0; i < 4; ++i) {
            known.tokens.push_back("token-" + std::to_string(i));
            // The creation times run from 300 to 303. Session 0 gets 0 in place of a player id;
            // the other three belong to players 1 to 3.
            sessionIds.push_back(sessions.Insert(
                Secrets::Hash(known.tokens.back()), game, i == 0 ? 0 : known.users[i],
                {"1.4.2", "Linux x86_64", "keyboard", "play"}, 300 + i));
        }
        // Moves the last-seen time of session 1 away from its creation time of 301, so an import
        // that filled one column from the other would be noticed.
        sessions.Touch(sessionIds[1], 350);

        LogRepository logs(conn);
        logs.Insert({game, known.users[1], sessionIds[1], "run", "1200",
                     R"({"id":"a1","level":"Ελένη's run"})", "a1", 400});
        logs.Insert({game, 0, sessionIds[0], "start", "", "{}", "", 401});
        // The last session goes after a log named it: its id must not come back.
        logs.Insert({tool, known.users[3], sessionIds[3], "run", "7", R"({"id":"z"})", "z", 402});
        sessions.Delete(sessionIds[3]);
        // Analytics values are stored as the game sent them, UTF-8 or not.
        logs.Insert({game, known.users[2], sessionIds[2], "odd", "caf\xe9 \xff", "{}", "", 403});

        RecordRepository records(conn);
        known.boards = {"Survival_1", "All", "Event_2", "Empty"};
        const std::int64_t survival = records.BoardId("Survival_1", true);
        const std::int64_t all = records.BoardId("All", true);
        const std::int64_t eventBoard = records.BoardId("Event_2", true);
        records.BoardId("Empty", true);
        const auto& u = known.users;
        // Ties: equal values, the earlier update first, then the older row.
        records.KeepHigher(survival, u[0], game, 500, R"({"wave":3})", 1000);
        // The second record made, and the first whose data is "{}". The faulty-file test edits
        // exactly this row's line.
        records.KeepHigher(survival, u[1], game, 500, "{}", 999);
        records.KeepHigher(survival, u[2], game, 500, "{}", 1000);
        records.KeepHigher(survival, u[3], game, -40, "{}", 1001);
        records.KeepHigher(survival, u[4], game, 20, "{}", 1002);
        records.KeepHigher(survival, u[4], game, 600, R"({"rose":true})", 1003);  // rose
        records.KeepHigher(survival, u[0], game, 100, "{}", 1004);                // lower: kept
        // The top of this board is a tie at the highest value there is, settled by the times 1005
        // and 1006, with zero and the lowest value behind it.
        records.KeepHigher(all, u[0], game, kMax, "{}", 1005);
        records.KeepHigher(all, u[1], game, kMin, "{}", 1005);
        records.KeepHigher(all, u[2], game, kMax, "{}", 1006);
        records.KeepHigher(all, u[5], game, 0, "{}", 1006);
        // With this one the database holds 10 records: five on Survival_1, four on All and one
        // here. The export command's summary is checked against that number, so a record added to
        // the fill changes that test too.
        records.KeepHigher(eventBoard, u[5], tool, 77, R"({"name":"日本"})", 1007);

        EventRepository events(conn);
        // One event has no code and a time_end of 0, the other has both. The quotes, commas and
        // ampersand in the description must survive being written into JSON and read back.
        known.events.push_back(events.Insert({0, "Winter cup", "Snow & ice, \"quoted\"", "",
                                              R"(["level_3"])", 2000, 0, 1900, 1950}));
        known.events.push_back(events.Insert(
            {0, "Closed", "", "S3CRET", R"(["level_1",{"x":1}])", 2100, 2200, 1901, 1901}));
        events.AddMember(known.events[0], u[0], 2001);
        events.AddMember(known.events[0], u[5], 2002);
        // carol joins both events and alice one, so the joins are compared for a player with
        // several, with one and with none.
        events.AddMember(known.events[1], u[5], 2101);

        PushRepository push(conn);
        // The message goes in before the devices because its id is needed as the phone's and its
        // subscriptions' starting point. The tablet uses 0 there instead, so both forms of that
        // column are exported.
        const std::int64_t first = push.InsertMessage({0, "all", "Hello", "First", 0, 2500});
        const std::int64_t phone = push.InsertDevice(Secrets::Hash("device-a"), game, first, 2501);
        const std::int64_t tablet = push.InsertDevice(Secrets::Hash("device-b"), game, 0, 2502);
        push.Subscribe(phone, "all", first, 2503);
        push.Subscribe(phone, "Événements", first, 2503);
        push.Subscribe(tablet, "all", 0, 2504);
        const std::int64_t second = push.InsertMessage({0, "all", "Hi", "Second ✓", 2, 2600});
        // Moves the phone on to the second message, so its row no longer holds the values it was
        // inserted with.
        push.Touch(phone, second, 2601);
        tx.Commit();
        return known;
    }

    TempDir dir;
};

class DataTransferTest : public ::testing::Test {
  protected:
    // Runs before every test, ahead of any hashing, random bytes or passcodes that Fill needs from
    // Secrets.
    void SetUp() override { ASSERT_TRUE(Secrets::Init()); }

    Studio studio;
    // Refers to the folder inside studio, so it must stay declared after it. Members outlive the
    // test body: databases opened there as locals are closed before the folder is removed.
    const TempDir& dir = studio.dir;
};

TEST_F(DataTransferTest, TheListedTablesAreTheWholeSchema) {
    // A migration that adds a table or a column must add it to the transfer.
    ASSERT_EQ(TransferSchemaVersion(), Migrations().back().version);
    auto db = studio.Open("schema.db");
    std::set<std::string> inSchema, listed;
    {
        // The three tables left out hold no data to carry over as rows of the file: the list of
        // applied migrations, SQLite's own id counters, and board_counts, which the transfer does
        // not list either.
        Database::Lease lease = db->Acquire();
        Statement tables(lease.Get(),
                         "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT IN"
                         " ('schema_migrations', 'sqlite_sequence', 'board_counts')");
        while (tables.Step()) {
            const std::string table = tables.Text(0);
            Statement columns(lease.Get(), "SELECT name FROM pragma_table_info(?1)");
            columns.Bind(1, std::string_view(table));
            while (columns.Step()) inSchema.insert(table + "." + columns.Text(0));
        }
    }
    for (const TransferTable& table : TransferTables())
        for (const TransferColumn& column : table.columns)
            listed.insert(std::string(table.name) + "." + column.name);
    // Compared as sets in both directions: a column only the schema has would be lost on export,
    // and a column only the list has does not exist to be read.
    EXPECT_EQ(listed, inSchema);
}

TEST_F(DataTransferTest, SqliteToSqliteKeepsEveryRowRankAndId) {
    auto source = studio.Open("source.db");
    const Known known = studio.Fill(*source);
    std::ostringstream out;
    const TransferResult exported = ExportData(*source, out);
    ASSERT_TRUE(exported.ok) << exported.error;
    const std::string file = out.str();
    EXPECT_EQ(Lines(file).front(), R"({"format":"cryptsum-server-export","version":1,"schema":)" +
                                       std::to_string(TransferSchemaVersion()) + "}");
    // Texts travel as UTF-8, integers exactly.
    EXPECT_NE(file.find("\"username\":\"Ελένη\""), std::string::npos);
    EXPECT_NE(file.find("\"value\":-9223372036854775808"), std::string::npos);
    EXPECT_NE(file.find("\"value\":9223372036854775807"), std::string::npos);
    // Bytes that are not UTF-8 go out as U+FFFD, and are counted.
    EXPECT_EQ(exported.replacedTexts, 1);
    EXPECT_NE(file.find("\"value\":\"caf\xef\xbf\xbd \xef\xbf\xbd\""), std::string::npos);

    auto target = studio.Open("target.db");
    std::istringstream in(file);
    const TransferResult imported = ImportData(*target, in);
    ASSERT_TRUE(imported.ok) << imported.error;
    // Header and closing line are the 2 that are not rows, so every other line must have been
    // counted as imported.
    EXPECT_EQ(imported.TotalRows(), static_cast<std::int64_t>(Lines(file).size()) - 2);
    // Byte for byte, header included, which covers every listed column. The snapshot on the next
    // line adds what the file cannot show: that the repositories find these rows and rank them
    // alike.
    EXPECT_EQ(Export(*target), file);
    EXPECT_EQ(SqliteSnapshot(*target, known), SqliteSnapshot(*source, known));

    // New rows get new ids: no session id a log names comes back.
    Database::Lease lease = target->Acquire();
    // Sessions 1 to 3 were imported, but a log still names the deleted session 4. Taking the
    // highest id in the sessions table plus one would give 4 again and tie that old log to a new
    // session; the id must be 5 or more.
    const std::int64_t session =
        SessionRepository(lease.Get()).Insert(Secrets::Hash("fresh"), 1, 0, {}, 5000);
    Statement highest(lease.Get(), "SELECT MAX(session_id) FROM app_logs");
    ASSERT_TRUE(highest.Step());
    EXPECT_GT(session, highest.Int(0));
}

TEST_F(DataTransferTest, AFaultyFileNamesItsLineAndLeavesNothing) {
    auto source = studio.Open("source.db");
    studio.Fill(*source);
    // Taken once as the good file. Each case changes a copy of one line, so the line number
    // expected in the error is known.
    const std::vector<std::string> good = Lines(Export(*source));
    // Line numbers of a few rows of the good file (1-based).
    auto lineOf = [&](const std::string& fragment) {
        // Finds the first line that holds the fragment and turns the index into the 1-based number
        // the errors use. When nothing matches, the failure is recorded and 1 keeps the indexing
        // that follows in range.
        for (std::size_t i = 0; i < good.size(); ++i)
            if (good[i].find(fragment) != std::string::npos) return static_cast<int>(i) + 1;
        ADD_FAILURE() << "no line holds " << fragment;
        return 1;
    };
    const int record = lineOf(R"("table":"records")") + 1;  // the second: its data is {}
    const int user = lineOf(R"("table":"app_users")");
    const int session = lineOf(R"("table":"sessions")");
    const int last = static_cast<int>(good.size());
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        // Changes only the first occurrence. A fragment that is not there fails the test, since
        // the unchanged line would be imported without the fault the case is about.
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };

    struct Case {
        const char* what;
        // 1-based, like the number the error must give; the loop subtracts 1 to index the lines.
        int line;
        std::function<std::string(const std::string&)> change;  // of that line
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"cut inside a line", record, [](const std::string& l) { return l.substr(0, 20); },
         "not a JSON line"},
        {"an unknown table", record,
         [](const std::string&) { return R"({"table":"schema_migrations","row":{}})"; },
         "unknown table"},
        {"an unknown column", record,
         [&](const std::string& l) { return replaced(l, R"("row":{)", R"("row":{"extra":1,)"); },
         "no column \"extra\""},
        {"a missing column", record,
         [&](const std::string& l) { return replaced(l, R"(,"data":"{}")", ""); },
         "records.data is missing"},
        {"an integer as a text", record,
         [&](const std::string& l) { return replaced(l, R"("app_id":1,)", R"("app_id":"1",)"); },
         "records.app_id must be an integer"},
        {"a fraction", record,
         [&](const std::string& l) { return replaced(l, R"("app_id":1,)", R"("app_id":1.5,)"); },
         "records.app_id must be an integer"},
        {"past 64 bits", record,
         [&](const std::string& l) {
             // One more than the highest 64-bit integer, so it is still a whole number but no
             // longer fits. It has to be refused, not wrapped or rounded.
             return replaced(l, R"("app_id":1,)", R"("app_id":9223372036854775808,)");
         },
         "out of the 64-bit range"},
        {"bytes that are not hexadecimal", user,
         [&](const std::string& l) {
             // Puts two characters in front of the digits that are there, so the length stays even
             // and only the characters themselves are wrong.
             return replaced(l, R"("passcode_salt":")", R"("passcode_salt":"zz)");
         },
         "app_users.passcode_salt must be hexadecimal"},
        {"a null where none may be", session,
         [&](const std::string& l) { return replaced(l, R"("app_id":1,)", R"("app_id":null,)"); },
         "sessions.app_id must not be null"},
        {"a record of a player that is not there", record,
         [&](const std::string& l) {
             // Cuts out the value between the key and the next comma, because the player's id is
             // not fixed in the case. Fill makes six players, so 9999 refers to none of them.
             const std::size_t at = l.find(R"("app_user_id":)");
             const std::size_t end = l.find(',', at);
             return l.substr(0, at) + R"("app_user_id":9999)" + l.substr(end);
         },
         "the database refused the row"},
        {"a row twice", record + 1, [&](const std::string&) { return good[record - 1]; },
         "the database refused the row"},
        {"an empty line", record, [](const std::string&) { return std::string(); },
         "the line is empty"},
        {"a wrong count at the end", last,
         [](const std::string&) { return R"({"end":true,"rows":3})"; }, "the last line counts 3"},
    };
    // One target serves all cases on purpose. If a failed import left even one row, the next case
    // would be refused because the target holds data, and its expected text would be missing from
    // the error.
    auto target = studio.Open("target.db");
    for (const Case& c : cases) {
        std::vector<std::string> lines = good;
        lines[c.line - 1] = c.change(lines[c.line - 1]);
        std::istringstream in(Join(lines));
        const TransferResult result = ImportData(*target, in);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.error.find("line " + std::to_string(c.line) + ":"), std::string::npos)
            << c.what << ": " << result.error;
        EXPECT_NE(result.error.find(c.expected), std::string::npos)
            << c.what << ": " << result.error;
    }

    // A file cut at a line's end: the rows before the cut are not kept either.
    std::vector<std::string> cut(good.begin(), good.begin() + record);
    std::istringstream in(Join(cut));
    const TransferResult result = ImportData(*target, in);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("cut short"), std::string::npos) << result.error;

    // None of the failures left a row: the good file still goes in.
    std::istringstream whole(Join(good));
    const TransferResult imported = ImportData(*target, whole);
    EXPECT_TRUE(imported.ok) << imported.error;
}

TEST_F(DataTransferTest, HeadersOfOtherSchemasAndFormatsAreRefused) {
    const std::string schema = std::to_string(TransferSchemaVersion());
    // Follows each header, so that these files are complete apart from the header and the header
    // alone is the reason for refusing them.
    const std::string end = "\n{\"end\":true,\"rows\":0}\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"format":"cryptsum-server-export","version":1,"schema":)" +
             std::to_string(TransferSchemaVersion() + 1) + "}" + end,
         "newer than this server's"},
        {R"({"format":"cryptsum-server-export","version":1,"schema":)" +
             std::to_string(TransferSchemaVersion() - 1) + "}" + end,
         "older than this server's"},
        {R"({"format":"cryptsum-server-export","version":2,"schema":)" + schema + "}" + end,
         "format version 2"},
        {R"({"format":"something else","version":1,"schema":)" + schema + "}" + end,
         "not a cryptsum-server export"},
        {R"({"table":"boards","row":{"id":1,"name":"All"}})" + end, "not a cryptsum-server export"},
        {"", "the file is empty"},
    };
    auto target = studio.Open("target.db");
    for (const auto& [file, expected] : cases) {
        // The same target again takes every case; none may change it, as the accepted import at
        // the end needs it empty.
        std::istringstream in(file);
        const TransferResult result = ImportData(*target, in);
        EXPECT_FALSE(result.ok) << file;
        EXPECT_NE(result.error.find(expected), std::string::npos) << result.error;
    }
    // An empty export of the right schema is fine.
    std::istringstream in(R"({"format":"cryptsum-server-export","version":1,"schema":)" + schema +
                          "}" + end);
    EXPECT_TRUE(ImportData(*target, in).ok);
}

TEST_F(DataTransferTest, TheCommandsWriteAPrivateFileAndRefuseATargetWithData) {
    {
        auto source = studio.Open("source.db");
        studio.Fill(*source);
    }
    std::ostringstream out, err;
    ASSERT_EQ(RunExport(dir / "source.db", dir / "export.jsonl", out, err), 0) << err.str();
    // The 10 is the number of records Fill leaves, not the number of its KeepHigher calls: two of
    // those calls hit a player who already had a record on that board.
    EXPECT_NE(out.str().find("records 10"), std::string::npos) << out.str();
    struct stat info {};
    ASSERT_EQ(::stat((dir / "export.jsonl").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: reading and writing for the
    // owner, nothing for anyone else. The export holds password hashes.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Into a new file, then again into the same one, which holds data now.
    EXPECT_EQ(RunImport(dir / "copy.db", dir / "export.jsonl", out, err), 0) << err.str();
    // A stream of its own, so the message checked is from this call and not from one before it.
    std::ostringstream refused;
    EXPECT_EQ(RunImport(dir / "copy.db", dir / "export.jsonl", out, refused), 1);
    EXPECT_NE(refused.str().find("not empty (app_accounts holds rows)"), std::string::npos)
        << refused.str();

    // A failed import leaves no file it made; a failed export leaves no file.
    {
        std::ofstream bad(dir / "bad.jsonl");
        // Valid JSON but no header, so the import fails after the target's path has been named.
        // The target did not exist before, which is why it must not exist afterwards.
        bad << "{}\n";
    }
    EXPECT_EQ(RunImport(dir / "new.db", dir / "bad.jsonl", out, err), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.db"));
    EXPECT_EQ(RunExport(dir / "missing.db", dir / "none.jsonl", out, err), 1);
    std::vector<std::string> left;
    // Lists the folder instead of asking for two exact names, and the checks look for the name
    // anywhere in an entry. Files with something added, such as SQLite's "new.db-journal" or
    // "new.db-wal", are caught as well.
    for (const auto& entry : std::filesystem::directory_iterator(dir / ""))
        left.push_back(entry.path().filename().string());
    for (const std::string& name : left) {
        EXPECT_EQ(name.find("none.jsonl"), std::string::npos) << name;
        EXPECT_EQ(name.find("new.db"), std::string::npos) << name;
    }
}

#if defined(CRYPTSUM_SERVER_POSTGRES)

using engine::testing::PostgresTest;

class DataTransferPostgresTest : public PostgresTest {
  protected:
    void SetUp() override {
        PostgresTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be asked for here. Without this, the connection would be tried with no cluster
        // behind the url.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(Secrets::Init());
        std::string error;
        pg = PgDatabase::Open(url, {.poolSize = 2}, error);
        ASSERT_NE(pg, nullptr) << error;
    }

    // Runs `body` in one transaction, expecting it to commit.
    void Do(const std::function<void(PgTransaction&)>& body) {
        // The ASSERT below returns from Do alone, so a test goes on after a failed transaction,
        // with the failure recorded.
        const PgStatus status = pg->Run(PgIsolation::ReadCommitted, body);
        ASSERT_TRUE(status.ok) << status.error;
    }

    std::vector<std::string> PgSnapshot(const Known& known) {
        std::vector<std::string> lines;
        // Repeatable read makes all the queries see the same state, as the read transaction does
        // in SqliteSnapshot. Ranks and board order are read by separate queries and must not
        // straddle a change.
        const PgStatus status = pg->Run(PgIsolation::RepeatableRead, [&](PgTransaction& tx) {
            PgRecordRepository records(tx);
            PgUserRepository users(tx);
            PgEventRepository events(tx);
            PgSessionRepository sessions(tx);
            lines = Snapshot(records, users, events, sessions, known);
        });
        EXPECT_TRUE(status.ok) << status.error;
        return lines;
    }

    std::string PgExport() {
        std::ostringstream out;
        const TransferResult result = ExportData(*pg, out);
        EXPECT_TRUE(result.ok) << result.error;
        return out.str();
    }

    // Returns the result unchecked, unlike PgExport, because some tests expect the import to fail.
    TransferResult PgImport(const std::string& file) {
        std::istringstream in(file);
        return ImportData(*pg, in);
    }

    Studio studio;
    std::unique_ptr<PgDatabase> pg;
};

TEST_F(DataTransferPostgresTest, TheListedTablesAreTheWholeSchema) {
    // The SQLite fixture makes the same check against its own migrations. Together they hold both
    // schemas to one version number, which the header of an exported file relies on.
    ASSERT_EQ(TransferSchemaVersion(), PostgresMigrations().back().version);
    std::set<std::string> inSchema, listed;
    Do([&](PgTransaction& tx) {
        // The query is limited to the current schema, since information_schema.columns also lists
        // PostgreSQL's own catalogs.
        const PgResult rows = tx.Exec(
            "SELECT table_name, column_name FROM information_schema.columns"
            " WHERE table_schema = current_schema()"
            " AND table_name NOT IN ('schema_migrations', 'board_counts')");
        for (std::size_t r = 0; r < rows.Rows(); ++r)
            inSchema.insert(rows.Text(r, 0) + "." + rows.Text(r, 1));
    });
    for (const TransferTable& table : TransferTables())
        for (const TransferColumn& column : table.columns)
            listed.insert(std::string(table.name) + "." + column.name);
    EXPECT_EQ(listed, inSchema);
}

TEST_F(DataTransferPostgresTest, SqliteToPostgresAndBackKeepsEveryRowRankAndId) {
    auto source = studio.Open("source.db");
    Known known = studio.Fill(*source);
    const std::string file = Export(*source);

    const TransferResult imported = PgImport(file);
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_EQ(Rows(PgExport()), Rows(file));
    // Two backends, one set of lines: the shared Snapshot template makes ids, ties and ranks
    // directly comparable.
    EXPECT_EQ(PgSnapshot(known), SqliteSnapshot(*source, known));

    // The instances go on serving: new rows take ids past every imported one
    // (no session id a log names), and a tie lands behind the imported ones.
    Do([&](PgTransaction& tx) {
        PgUserRepository users(tx);
        // App 1 is the game account, which kept its id in the import. The new id must lie above
        // the last player's because Fill inserts players in rising order; a sequence not moved on
        // by the import would hand out an id already taken.
        const std::int64_t newcomer = users.Insert(UserRow{0, 1, "newcomer", {1}, {2}}, 6000);
        EXPECT_GT(newcomer, known.users.back());
        known.users.push_back(newcomer);
        EXPECT_TRUE(users.Rename(known.users[0], "Alice Ω"));
        // "carol" with a Cyrillic a: the copied look-alike skeletons refuse it.
        EXPECT_EQ(users.Insert(UserRow{0, 1, "c\u0430rol", {1}, {2}}, 6000), 0);
        PgRecordRepository records(tx);
        const std::int64_t survival = records.BoardId("Survival_1", false);
        // Equal to the three records with 500 but updated later, so it takes place 5, behind them
        // and ahead of the -40. PgSnapshot checks that place against the rank query.
        EXPECT_TRUE(records.KeepHigher(survival, newcomer, 1, 500, "{}", 6001));
        // Empty is the last board Fill makes and so has the highest imported id.
        EXPECT_GT(records.BoardId("Fresh", true), records.BoardId("Empty", false));
        known.boards.push_back("Fresh");
        const std::int64_t session =
            PgSessionRepository(tx).Insert(Secrets::Hash("token-new"), 1, newcomer, {}, 6002);
        // The same rule as on SQLite: the highest id a log names is 4, from a session that no
        // longer exists, and it must not be given out again.
        EXPECT_GT(session, tx.Exec("SELECT MAX(session_id) FROM app_logs").Int(0, 0));
        known.tokens.push_back("token-new");
        PgEventRepository events(tx);
        EXPECT_TRUE(events.AddMember(known.events[1], newcomer, 6003));
    });
    // Read before the way back, with the new player, board and session added to known, so the
    // SQLite copy has to show the changes made here and not just what was first imported.
    const std::vector<std::string> served = PgSnapshot(known);

    // And back to a new SQLite file.
    const std::string again = PgExport();
    auto back = studio.Open("back.db");
    std::istringstream in(again);
    const TransferResult returned = ImportData(*back, in);
    ASSERT_TRUE(returned.ok) << returned.error;
    EXPECT_EQ(Rows(Export(*back)), Rows(again));
    EXPECT_EQ(SqliteSnapshot(*back, known), served);
}

TEST_F(DataTransferPostgresTest, TheCommandsTakeAUrl) {
    {
        auto source = studio.Open("source.db");
        studio.Fill(*source);
    }
    // Two files, one written from SQLite and one from PostgreSQL, so their rows can be compared at
    // the end.
    const std::string first = studio.dir / "first.jsonl";
    const std::string second = studio.dir / "second.jsonl";
    std::ostringstream out, err;
    ASSERT_EQ(RunExport(studio.dir / "source.db", first, out, err), 0) << err.str();
    // The url stands where the other commands take a file path; the same functions serve both
    // backends.
    ASSERT_EQ(RunImport(url, first, out, err), 0) << err.str();
    ASSERT_EQ(RunExport(url, second, out, err), 0) << err.str();
    std::ifstream a(first), b(second);
    std::stringstream one, two;
    one << a.rdbuf();
    two << b.rdbuf();
    EXPECT_EQ(Rows(two.str()), Rows(one.str()));
    struct stat info {};
    ASSERT_EQ(::stat(second.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::ostringstream refused;
    EXPECT_EQ(RunImport(url, first, out, refused), 1);
    // The refusal must hold for a PostgreSQL target too, which the import above has filled.
    EXPECT_NE(refused.str().find("not empty"), std::string::npos) << refused.str();
}

TEST_F(DataTransferPostgresTest, TablesOfManyPagesGoOutWholeAndInOrder) {
    // Tables read page by page: one keyed by id, one by a number and a text
    // (whose order must be the bytes' order on both backends).
    constexpr int kRows = 12'345;
    Do([&](PgTransaction& tx) {
        const std::int64_t app = tx.Exec(
                                       "INSERT INTO app_accounts (name, password_hash, "
                                       "time_created) VALUES ('game', 'h', 0)"
                                       " RETURNING id")
                                     .Int(0, 0);
        // Written in plain SQL on the server, because the point is the number of rows and not how
        // they came about.
        tx.Exec("INSERT INTO boards (name) SELECT 'board ' || g FROM generate_series(1, $1) g",
                {kRows});
        tx.Exec(
            "INSERT INTO push_devices (app_id, token_hash, time_created, time_seen)"
            " SELECT $1, decode(md5(g::text), 'hex'), 0, 0 FROM generate_series(1, 3) g",
            {app});
        tx.Exec(
            "INSERT INTO push_subscriptions (device_id, topic, from_message, time_created)"
            " SELECT d.id, t || chr(192 + t % 50), 0, t FROM push_devices d,"
            " generate_series(1, $1) t",
            {kRows / 3});
    });
    const std::string file = PgExport();
    const std::vector<std::string> lines = Lines(file);
    // Header and closing line, one account, 12345 boards, 3 devices and 3 * 4115 subscriptions:
    // 24696 lines. A row lost or repeated between two pages changes the number.
    ASSERT_EQ(lines.size(), 2u + 1 + kRows + 3 + 3 * (kRows / 3));

    auto back = studio.Open("back.db");
    std::istringstream in(file);
    const TransferResult imported = ImportData(*back, in);
    ASSERT_TRUE(imported.ok) << imported.error;
    // The whole file again, so both backends must have given the rows in the same order and not
    // merely the same set.
    EXPECT_EQ(Export(*back), file);
}

TEST_F(DataTransferPostgresTest, AFaultyFileOrATargetWithDataLeavesTheDatabaseAsItWas) {
    auto source = studio.Open("source.db");
    studio.Fill(*source);
    std::vector<std::string> lines = Lines(Export(*source));
    // The faulty line after good ones: a record twice. The batch it is in is
    // named.
    std::size_t record = 0;
    while (lines[record].find(R"("table":"records")") == std::string::npos) ++record;
    std::vector<std::string> faulty = lines;
    faulty[record + 1] = faulty[record];
    const TransferResult refused = PgImport(Join(faulty));
    EXPECT_FALSE(refused.ok);
    // The error gives a range here, where the SQLite import names one line. It starts at the first
    // record, although the copy is the line after it, because that is where the batch begins.
    EXPECT_NE(refused.error.find("lines " + std::to_string(record + 1) + " to "), std::string::npos)
        << refused.error;
    EXPECT_NE(refused.error.find("refused"), std::string::npos) << refused.error;

    std::vector<std::string> newer = lines;
    // Only the header changes; the rows are all good, so the refusal can only come from the schema
    // version.
    newer[0] = R"({"format":"cryptsum-server-export","version":1,"schema":)" +
               std::to_string(TransferSchemaVersion() + 1) + "}";
    const TransferResult tooNew = PgImport(Join(newer));
    EXPECT_FALSE(tooNew.ok);
    EXPECT_NE(tooNew.error.find("newer than this server's"), std::string::npos) << tooNew.error;

    // Nothing was kept: the good file goes in, and then nothing more may.
    const TransferResult imported = PgImport(Join(lines));
    ASSERT_TRUE(imported.ok) << imported.error;
    // Taken before the second import, so the comparison at the end shows that the refused one
    // added, changed and removed nothing.
    const std::string stored = PgExport();
    const TransferResult twice = PgImport(Join(lines));
    EXPECT_FALSE(twice.ok);
    EXPECT_NE(twice.error.find("not empty (app_accounts holds rows)"), std::string::npos)
        << twice.error;
    EXPECT_EQ(PgExport(), stored);
}

#endif

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing
