// The PostgreSQL connection layer and schema against a real cluster started by
// the test: migrations (alone and by several instances at once), the schema's
// rules that the answers depend on, bound parameters and the retry of
// transactions that lose to concurrent ones.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "server/storage/Database.h"
#include "server/storage/Migrations.h"
#include "server/storage/Statement.h"
#include "server/storage/postgres/PgDatabase.h"
#include "server/storage/postgres/PgMigrations.h"
#include "server/storage/postgres/PgStorage.h"
#include "support/PostgresCluster.h"

// libpqxx 6.4 does not free one libpq result when a statement meets a
// connection that the database has closed (a plain libpqxx program shows the
// same); the leak checker of the sanitizer build is told to pass over it.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook by its unmangled name, so it has to stay extern "C" and
    // outside the namespaces. In the returned text `leak:` is followed by a pattern, and a leak is
    // passed over when a function in its allocation stack matches it.
    return "leak:PQmakeEmptyPGresult\n";
}

namespace Korvane::Cryptsum::Server::Testing {
namespace {

using engine::testing::PostgresTest;

// Each PgDatabase that a test opens on `url` has its own pool, so two of them in one test stand
// for two server instances sharing one database.
class PostgresStorageTest : public PostgresTest {
  protected:
    // A failed open is reported with EXPECT because GoogleTest's fatal assertions work only in
    // functions returning void. The caller gets a null pointer then, and has to check it before
    // use. With the default options the database comes back migrated to the newest version.
    std::unique_ptr<PgDatabase> Open(PgDatabase::Options options = {}) {
        std::string error;
        auto db = PgDatabase::Open(url, options, error);
        EXPECT_NE(db, nullptr) << error;
        return db;
    }

    // Runs one read-committed transaction and expects it to succeed.
    static void Must(PgDatabase& db, const std::function<void(PgTransaction&)>& body) {
        // ASSERT_TRUE returns from Must only, not from the test that called it. After a failed
        // transaction the test goes on, so variables that `body` should have filled may still hold
        // their initial values.
        const PgStatus status = db.Run(PgIsolation::ReadCommitted, body);
        ASSERT_TRUE(status.ok) << status.error;
    }

    // The count runs in a transaction of its own and so sees only committed rows. If that
    // transaction fails, n stays -1, which no COUNT yields, and the caller's comparison fails as
    // well.
    static std::int64_t CountOf(PgDatabase& db, const std::string& sql) {
        std::int64_t n = -1;
        Must(db, [&](PgTransaction& tx) { n = tx.Exec(sql).Int(0, 0); });
        return n;
    }

    // An account and a user, for the tables that refer to them.
    static void AddAccount(PgTransaction& tx) {
        // The id is fixed at 1 because AddUser and the tests' own inserts write app_id 1. Call
        // this before them, in the same transaction or an earlier one.
        tx.Exec(
            "INSERT INTO app_accounts (id, name, password_hash, time_created)"
            " VALUES (1, 'game', 'hash', 0)");
    }
    static std::int64_t AddUser(PgTransaction& tx, const std::string& name) {
        return tx
            .Exec(
                "INSERT INTO app_users (app_id, username, passcode_salt, passcode_hash,"
                " time_created) VALUES (1, $1, $2, $2, 0) RETURNING id",
                {name, std::vector<unsigned char>{1, 2}})
            .Int(0, 0);
    }
};

TEST_F(PostgresStorageTest, MigrationsApplyOnceAndMirrorTheSqliteSteps) {
    // This check is fatal because the loop below indexes both lists with the same i: a shorter
    // PostgreSQL list would be read past its end.
    ASSERT_EQ(Migrations().size(), PostgresMigrations().size());
    for (std::size_t i = 0; i < Migrations().size(); ++i) {
        EXPECT_EQ(Migrations()[i].version, PostgresMigrations()[i].version);
        EXPECT_STREQ(Migrations()[i].fileName, PostgresMigrations()[i].fileName);
    }
    auto db = Open();
    ASSERT_NE(db, nullptr);
    // back() is the newest version only while the list is kept in ascending order.
    EXPECT_EQ(db->SchemaVersion(), Migrations().back().version);
    // Opening again (the next start) applies nothing more.
    db.reset();
    db = Open();
    ASSERT_NE(db, nullptr);
    // schema_migrations holds one row for each applied step, so a step recorded again by the
    // second opening would raise the count above the size of the list.
    EXPECT_EQ(CountOf(*db, "SELECT COUNT(*) FROM schema_migrations"),
              static_cast<std::int64_t>(Migrations().size()));
    // An empty string is Migrate's answer for success, here with nothing left to apply.
    EXPECT_EQ(db->Migrate(), "");
}

// The schema as lines that both databases can be described in: every column
// (and whether it may be NULL), every primary key and UNIQUE constraint, every
// other index (its columns and order, UNIQUE, partial) and every foreign key.
std::set<std::string> SqliteSchema() {
    // The process id keeps test processes that run at the same time from opening each other's
    // file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("cryptsum-pg-shape-" + std::to_string(::getpid()) + ".db");
    std::string error;
    auto database = Database::Open(file.string(), 1, true, error);
    EXPECT_NE(database, nullptr) << error;
    std::set<std::string> lines;
    if (database) {
        // The lease and the statements live inside this block, so they are gone before
        // database.reset() below closes the database and the file is removed.
        Database::Lease lease = database->Acquire();
        sqlite3* db = lease.Get();
        std::vector<std::string> tables;
        // Tables whose names begin with sqlite_ are SQLite's own bookkeeping and have no
        // counterpart on PostgreSQL.
        Statement list(db,
                       "SELECT name FROM sqlite_master WHERE type = 'table'"
                       " AND name NOT LIKE 'sqlite_%'");
        while (list.Step()) tables.push_back(list.Text(0));
        for (const std::string& table : tables) {
            Statement columns(db, "SELECT name, \"notnull\", pk FROM pragma_table_info(?1)");
            columns.Bind(1, table);
            std::map<std::int64_t, std::string> key;
            while (columns.Step()) {
                // pk is 0 for a column outside the primary key, otherwise its position in the key
                // counted from 1. SQLite may report a key column as nullable where PostgreSQL
                // makes each one NOT NULL, so key columns are written as not null here.
                const bool primary = columns.Int(2) > 0;
                lines.insert("column " + table + "." + columns.Text(0) +
                             (columns.Int(1) != 0 || primary ? " not null" : ""));
                if (primary) key[columns.Int(2)] = columns.Text(0);
            }
            std::string keyColumns;
            // The map is sorted by position in the key, so a composite key is listed in key order
            // even when the table declares its columns in another order.
            for (const auto& [position, column] : key)
                keyColumns += (keyColumns.empty() ? "" : ", ") + column;
            // A table without a primary key would give "key name ()", a line that PostgresSchema
            // cannot produce, and would so show up as a difference.
            lines.insert("key " + table + " (" + keyColumns + ")");

            // The origin is 'pk' for the index behind a primary key, 'u' for a UNIQUE constraint
            // and 'c' for CREATE INDEX. The first is left out because the key line above already
            // describes it.
            Statement indexes(db,
                              "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1)"
                              " WHERE origin <> 'pk'");
            indexes.Bind(1, table);
            while (indexes.Step()) {
                // index_xinfo is used because it tells the sort direction of a column. It also
                // lists columns that SQLite appends to the index, such as the rowid, and `key = 1`
                // drops those.
                Statement parts(db,
                                "SELECT name, \"desc\" FROM pragma_index_xinfo(?1)"
                                " WHERE key = 1 ORDER BY seqno");
                parts.Bind(1, indexes.Text(0));
                std::string cols;
                while (parts.Step())
                    cols += (cols.empty() ? "" : ", ") + parts.Text(0) +
                            (parts.Int(1) != 0 ? " DESC" : "");
                // SQLite makes up the name of the index behind a UNIQUE constraint, so a name
                // would never match. The constraint becomes a "key" line without one, just as
                // PostgresSchema writes constraints of type 'u'.
                if (indexes.Text(2) == "u")
                    lines.insert("key " + table + " (" + cols + ")");
                else
                    lines.insert("index " + indexes.Text(0) + " on " + table + " (" + cols + ")" +
                                 (indexes.Int(1) != 0 ? " unique" : "") +
                                 (indexes.Int(3) != 0 ? " partial" : ""));
            }
            Statement keys(db, "SELECT \"from\", \"table\" FROM pragma_foreign_key_list(?1)");
            keys.Bind(1, table);
            while (keys.Step())
                lines.insert("reference " + table + "." + keys.Text(0) + " -> " + keys.Text(1));
        }
    }
    // The database is closed before its files are deleted. SQLite usually removes the -wal and
    // -shm files itself on the last close, and filesystem::remove just returns false for a file
    // that is already gone.
    database.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    return lines;
}

// The lines have to match SqliteSchema's character for character, since the test compares them as
// plain strings. Tables, constraints and indexes are all taken from the current schema, which
// keeps PostgreSQL's own catalogs out.
std::set<std::string> PostgresSchema(PgDatabase& db) {
    std::set<std::string> lines;
    const PgStatus status = db.Run(PgIsolation::ReadCommitted, [&](PgTransaction& tx) {
        PgResult rows = tx.Exec(
            "SELECT table_name, column_name, is_nullable FROM information_schema.columns"
            " WHERE table_schema = current_schema()");
        for (std::size_t r = 0; r < rows.Rows(); ++r)
            lines.insert("column " + rows.Text(r, 0) + "." + rows.Text(r, 1) +
                         (rows.Text(r, 2) == "NO" ? " not null" : ""));
        // conkey is an array of column numbers. WITH ORDINALITY numbers its elements, and
        // string_agg sorts by that number, so the columns appear in key order and not in table
        // order.
        rows = tx.Exec(
            "SELECT c.conrelid::regclass::text, string_agg(a.attname, ', ' ORDER BY k.n)"
            " FROM pg_constraint c CROSS JOIN unnest(c.conkey) WITH ORDINALITY AS k(attnum, n)"
            " JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.attnum"
            " WHERE c.contype IN ('p', 'u') AND c.connamespace = current_schema()::regnamespace"
            " GROUP BY c.oid, c.conrelid");
        for (std::size_t r = 0; r < rows.Rows(); ++r)
            lines.insert("key " + rows.Text(r, 0) + " (" + rows.Text(r, 1) + ")");
        // An index that backs a constraint is skipped, as its columns are already in a "key" line.
        // An index with a predicate (indpred) is a partial one.
        rows = tx.Exec(
            "SELECT ci.relname, ct.relname, i.indisunique, i.indpred IS NOT NULL,"
            " pg_get_indexdef(i.indexrelid)"
            " FROM pg_index i JOIN pg_class ci ON ci.oid = i.indexrelid"
            " JOIN pg_class ct ON ct.oid = i.indrelid"
            " WHERE ct.relnamespace = current_schema()::regnamespace"
            " AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = i.indexrelid)");
        for (std::size_t r = 0; r < rows.Rows(); ++r) {
            // The key columns: what stands in the parentheses after the method.
            const std::string def = rows.Text(r, 4);
            // "btree (" has seven characters, so adding 6 lands on the opening parenthesis itself
            // and the first pass of the loop raises the depth to 1.
            std::size_t open = def.find("btree (") + 6;
            std::size_t close = open;
            // Counting the depth finds the parenthesis that closes the list even when an
            // expression has its own. For "(lower(username))" the depth goes 1, 2, 1, 0, and the
            // text between the outer pair is "lower(username)". A WHERE clause after it is not
            // taken in.
            for (int depth = 0; close < def.size(); ++close) {
                depth += def[close] == '(' ? 1 : def[close] == ')' ? -1 : 0;
                if (depth == 0) break;
            }
            lines.insert("index " + rows.Text(r, 0) + " on " + rows.Text(r, 1) + " (" +
                         def.substr(open + 1, close - open - 1) + ")" +
                         (rows.Text(r, 2) == "t" ? " unique" : "") +
                         (rows.Text(r, 3) == "t" ? " partial" : ""));
        }
        rows = tx.Exec(
            "SELECT c.conrelid::regclass::text, a.attname, c.confrelid::regclass::text"
            " FROM pg_constraint c"
            " JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1]"
            " WHERE c.contype = 'f' AND c.connamespace = current_schema()::regnamespace");
        for (std::size_t r = 0; r < rows.Rows(); ++r)
            lines.insert("reference " + rows.Text(r, 0) + "." + rows.Text(r, 1) + " -> " +
                         rows.Text(r, 2));
    });
    // On a failure the lines gathered so far are still returned, so the comparison in the test
    // will usually fail as well. This message then gives the cause.
    EXPECT_TRUE(status.ok) << status.error;
    return lines;
}

TEST_F(PostgresStorageTest, SchemaHasTheSameColumnsKeysAndIndexesAsTheSqliteOne) {
    auto db = Open();
    ASSERT_NE(db, nullptr);
    std::set<std::string> expected = SqliteSchema();
    // One known line is checked first, to show that SqliteSchema reads column order and DESC as
    // intended. If both descriptions lost such a detail, they could agree while the schemas
    // differ.
    ASSERT_TRUE(
        expected.contains("index records_by_rank on records"
                          " (board_id, value DESC, time_updated, id)"));
    // The one deliberate difference: SQLite keeps usernames unique under its
    // NOCASE collation, PostgreSQL on their ASCII-folded form.
    ASSERT_EQ(expected.erase("key app_users (username)"), 1u);
    // The unique index on an expression backs no constraint, so PostgresSchema reports it as a
    // named index line where SQLite has a key line.
    expected.insert("index app_users_by_name on app_users (lower(username)) unique");
    const std::set<std::string> actual = PostgresSchema(*db);
    // Both directions are collected in full before anything is checked, so one run shows each line
    // that differs and on which side it is.
    std::string missing;
    std::string extra;
    for (const std::string& line : expected)
        if (!actual.contains(line)) missing += "\n" + line;
    for (const std::string& line : actual)
        if (!expected.contains(line)) extra += "\n" + line;
    EXPECT_EQ(missing, "") << "on SQLite, not on PostgreSQL";
    EXPECT_EQ(extra, "") << "on PostgreSQL, not on SQLite";
}

TEST_F(PostgresStorageTest, InstancesStartingTogetherApplyEachMigrationOnce) {
    constexpr int kInstances = 6;
    // The barrier holds the threads until all six have arrived, so that their migrations really
    // compete. Without it the first could be done before the last has started.
    std::barrier start(kInstances);
    // The vector gets its full size before the threads start and is not resized later. Each thread
    // writes only its own element, so no lock is needed.
    std::vector<std::string> errors(kInstances);
    std::vector<std::thread> threads;
    for (int i = 0; i < kInstances; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            PgDatabase::Options options;
            options.poolSize = 1;
            auto db = PgDatabase::Open(url, options, errors[i]);
        });
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kInstances; ++i) EXPECT_EQ(errors[i], "") << "instance " << i;

    // Migrating is switched off here so that this opening cannot complete what the six instances
    // left undone.
    auto db = Open({.poolSize = 1, .migrate = false});
    ASSERT_NE(db, nullptr);
    std::vector<int> versions;
    Must(*db, [&](PgTransaction& tx) {
        const PgResult rows = tx.Exec("SELECT version FROM schema_migrations ORDER BY version");
        for (std::size_t r = 0; r < rows.Rows(); ++r)
            versions.push_back(static_cast<int>(rows.Int(r, 0)));
    });
    // The versions are compared as an ordered list, so a step recorded twice (1, 1, 2 against 1,
    // 2) fails just as a missing one does.
    std::vector<int> expected;
    for (const Migration& migration : PostgresMigrations()) expected.push_back(migration.version);
    EXPECT_EQ(versions, expected);
}

TEST_F(PostgresStorageTest, BoardCountsMigrationCountsExistingRecordsWithFloorBuckets) {
    auto db = Open({.poolSize = 1, .migrate = false});
    ASSERT_NE(db, nullptr);
    // The schema stops at version 1, so the records below are written before the later migrations
    // run and those have existing rows to count.
    ASSERT_EQ(db->Migrate(1), "");
    // The pair of fives has to give a count of 2. The negative values sit on both sides of a
    // bucket edge: shifted by 4 bits, -1 and -16 fall in bucket -1 and -17 in bucket -2, where
    // truncating division would give 0, -1 and -1. The two large values reach the upper levels.
    const std::vector<std::int64_t> values = {
        5, 5, 17, -1, -16, -17, std::int64_t{1} << 40, -(std::int64_t{1} << 62)};
    Must(*db, [&](PgTransaction& tx) {
        AddAccount(tx);
        tx.Exec("INSERT INTO boards (id, name) VALUES (1, 'b')");
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::int64_t user = AddUser(tx, "player" + std::to_string(i));
            tx.Exec(
                "INSERT INTO records (board_id, app_user_id, app_id, value, time_created,"
                " time_updated) VALUES (1, $1, 1, $2, 0, 0)",
                {user, values[i]});
        }
    });
    ASSERT_EQ(db->Migrate(), "");

    // C++'s >> on a negative value is floor division, as the server counts.
    std::map<std::tuple<int, std::int64_t>, std::int64_t> expected;
    // Each level drops 4 more bits, up to a shift of 60 at level 15. The value 17 counts in bucket
    // 17 at level 0, in bucket 1 at level 1 and in bucket 0 from level 2 on.
    for (std::int64_t value : values)
        for (int level = 0; level < 16; ++level) ++expected[{level, value >> (4 * level)}];
    std::map<std::tuple<int, std::int64_t>, std::int64_t> stored;
    Must(*db, [&](PgTransaction& tx) {
        const PgResult rows =
            tx.Exec("SELECT level, bucket, count FROM board_counts WHERE board_id = 1");
        for (std::size_t r = 0; r < rows.Rows(); ++r)
            stored[{static_cast<int>(rows.Int(r, 0)), rows.Int(r, 1)}] = rows.Int(r, 2);
    });
    // Comparing whole maps also catches rows that should not be there, such as a bucket stored
    // with a count of 0.
    EXPECT_EQ(stored, expected);
}

TEST_F(PostgresStorageTest, NamesDifferOnlyInAsciiCaseCollideAsOnSqlite) {
    // The cluster's locale (C.UTF-8) folds every script's case; the schema
    // must fold only A-Z, as SQLite's NOCASE does.
    struct Case {
        const char* first;
        const char* second;
        bool collide;
    };
    // In the second pair only o and O differ, so the names collide although they contain a letter
    // outside ASCII. In the last two the only difference is the case of such a letter, and both
    // names have to fit side by side.
    const Case cases[] = {
        {"Ann", "ANN", true},
        {"Zoë", "ZOë", true},
        {"Émile", "émile", false},
        {"Øystein", "øystein", false},
    };
    auto db = Open();
    ASSERT_NE(db, nullptr);
    Must(*db, AddAccount);
    for (const Case& c : cases) {
        // The first name is committed in a transaction of its own, so the rollback of a refused
        // second name cannot take it away.
        Must(*db, [&](PgTransaction& tx) { AddUser(tx, c.first); });
        const PgStatus second =
            db->Run(PgIsolation::ReadCommitted, [&](PgTransaction& tx) { AddUser(tx, c.second); });
        EXPECT_EQ(!second.ok, c.collide) << c.first << " / " << c.second << ": " << second.error;
        EXPECT_EQ(second.UniqueViolation(), c.collide) << c.second;
        EXPECT_EQ(second.attempts, 1) << "a constraint is not retried";
        // The lookup the repositories use finds the name whatever the case of
        // its ASCII letters, and a name that differs otherwise only when it
        // was stored.
        Must(*db, [&](PgTransaction& tx) {
            // COLLATE "C" makes lower() fold only A-Z in the parameter. Under the cluster's locale
            // "É" would become "é", and the lookup could return another player's name.
            const PgResult found = tx.Exec(
                "SELECT username FROM app_users WHERE lower(username) = lower($1 COLLATE \"C\")"
                " ORDER BY username",
                {c.second});
            // Both kinds of pair give exactly one row: "ANN" finds the stored "Ann", while "émile"
            // finds itself and not "Émile". A failed assertion leaves only this lambda, but that
            // is enough to keep the next line from reading a row that is not there.
            ASSERT_EQ(found.Rows(), 1u) << c.second;
            EXPECT_EQ(found.Text(0, 0), c.collide ? c.first : c.second);
        });
    }
}

TEST_F(PostgresStorageTest, ParametersAreStoredVerbatim) {
    auto db = Open();
    ASSERT_NE(db, nullptr);
    // The texts contain what would be altered or executed if a value were pasted into the
    // statement or interpreted on the way: quotes, a placeholder, a backslash escape, LIKE
    // wildcards and characters of several bytes.
    const std::vector<std::string> texts = {"x'); DROP TABLE boards; --",
                                            "' OR '1'='1",
                                            "$1",
                                            "\\x41",
                                            "%_*",
                                            "",
                                            "Robert\"\\",
                                            "名前 😀"};
    for (const std::string& text : texts) {
        std::string back;
        Must(*db, [&](PgTransaction& tx) {
            // The row is read back by its generated id and not by its name, so a text that was
            // changed while being stored is still found and shows up in the comparison.
            const std::int64_t id =
                tx.Exec("INSERT INTO boards (name) VALUES ($1) RETURNING id", {text}).Int(0, 0);
            back = tx.Exec("SELECT name FROM boards WHERE id = $1", {id}).Text(0, 0);
        });
        EXPECT_EQ(back, text);
    }
    // One row for each text also shows that the table survived the DROP TABLE in the first one.
    EXPECT_EQ(CountOf(*db, "SELECT COUNT(*) FROM boards"), static_cast<std::int64_t>(texts.size()));

    // Zero bytes at the start and in the middle show that the length is carried along and no
    // terminator is looked for.
    const std::vector<unsigned char> bytes = {0, 255, '\\', '\'', 'x', 0, 10};
    Must(*db, [&](PgTransaction& tx) {
        // The casts give the parameters their types, as a bare SELECT has no column to infer them
        // from. The two limits check the whole 64-bit range, and nullptr has to arrive as NULL.
        const PgResult row = tx.Exec("SELECT $1::bytea, $2::bigint, $3::bigint, $4::bigint",
                                     {bytes, std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max(), nullptr});
        EXPECT_EQ(row.Bytes(0, 0), bytes);
        EXPECT_EQ(row.Int(0, 1), std::numeric_limits<std::int64_t>::min());
        EXPECT_EQ(row.Int(0, 2), std::numeric_limits<std::int64_t>::max());
        EXPECT_TRUE(row.IsNull(0, 3));
    });
    // A text with a NUL byte is refused, not stored cut short.
    const PgStatus nul = db->Run(PgIsolation::ReadCommitted, [](PgTransaction& tx) {
        // The length is given because a string built from the literal alone would end at the NUL
        // and hold just "cut". With 8 the text is 3 letters, the NUL and 4 letters.
        tx.Exec("INSERT INTO boards (name) VALUES ($1)", {std::string("cut\0here", 8)});
    });
    EXPECT_FALSE(nul.ok);
    EXPECT_NE(nul.error.find("NUL"), std::string::npos) << nul.error;
    EXPECT_EQ(CountOf(*db, "SELECT COUNT(*) FROM boards WHERE name LIKE 'cut%'"), 0);
}

// Runs a read-then-write transaction on a table with a single counter row while other transactions
// change that row. Own increments add 1 and outside writes add 100, so the final number tells
// which of them landed.
class PostgresRetryTest : public PostgresStorageTest {
  protected:
    void SetUp() override {
        PostgresStorageTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before a database is opened.
        if (IsSkipped() || HasFatalFailure()) return;
        // More than one connection is needed: InterfereFromOutside takes a second one while the
        // transaction under test holds the first, and the concurrent test runs four transactions
        // at once.
        db = Open({.poolSize = 4});
        ASSERT_NE(db, nullptr);
        Must(*db, [](PgTransaction& tx) {
            tx.ExecuteScript(
                "CREATE TABLE counter (id INTEGER PRIMARY KEY, n BIGINT NOT NULL);"
                "INSERT INTO counter VALUES (1, 0)");
        });
    }
    // Another instance's write, committed while the transaction under test
    // holds its snapshot.
    void InterfereFromOutside() {
        // The thread is joined before returning, so the other write is committed by the time the
        // transaction under test goes on to its own UPDATE.
        std::thread other([this] {
            Must(*db,
                 [](PgTransaction& tx) { tx.Exec("UPDATE counter SET n = n + 100 WHERE id = 1"); });
        });
        other.join();
    }
    // Reads the row (taking the snapshot), lets `interfere` decide whether a
    // concurrent write lands, then writes the row from what it read.
    PgStatus IncrementOnce(PgIsolation isolation, int maxAttempts,
                           const std::function<bool(int)>& interfere) {
        // Counts the runs of the body across retries, starting at 1 for the first, so that
        // `interfere` can pick the attempts it disturbs.
        int calls = 0;
        return db->Run(
            isolation,
            [&](PgTransaction& tx) {
                ++calls;
                // This read has to come before the outside write. A snapshot taken afterwards
                // would already include that write, and there would be no conflict to test.
                const std::int64_t n = tx.Exec("SELECT n FROM counter WHERE id = 1").Int(0, 0);
                if (interfere(calls)) InterfereFromOutside();
                // The new value is computed from the earlier read and not as n = n + 1 in SQL,
                // which would pick up the other write at read committed and hide the loss.
                tx.Exec("UPDATE counter SET n = $1 WHERE id = 1", {n + 1});
            },
            maxAttempts);
    }
    std::int64_t Counter() { return CountOf(*db, "SELECT n FROM counter"); }

    std::unique_ptr<PgDatabase> db;
};

TEST_F(PostgresRetryTest, SerializationFailureRunsTheTransactionAgain) {
    for (PgIsolation isolation : {PgIsolation::RepeatableRead, PgIsolation::Serializable}) {
        // The counter is not reset between the two levels: the second round starts from the 101
        // left by the first, so the result is checked against the value before it.
        const std::int64_t before = Counter();
        // Only the first attempt is disturbed. It fails, and the second reads before + 100 and
        // writes before + 101.
        const PgStatus status = IncrementOnce(isolation, 4, [](int call) { return call == 1; });
        EXPECT_TRUE(status.ok) << status.error;
        EXPECT_EQ(status.attempts, 2);
        // The second run read the other write: nothing of it was lost.
        EXPECT_EQ(Counter(), before + 101);
    }
}

TEST_F(PostgresRetryTest, GivesUpAfterTheLastAttemptWithTheReason) {
    const PgStatus status = IncrementOnce(PgIsolation::RepeatableRead, 3, [](int) { return true; });
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.attempts, 3);
    // 40001 is PostgreSQL's code for a serialization failure. It reaches the caller only because
    // the attempts ran out.
    EXPECT_EQ(status.sqlState, "40001");
    EXPECT_NE(status.error.find("3 times"), std::string::npos) << status.error;
    EXPECT_EQ(Counter(), 300);  // only the other writes landed
}

TEST_F(PostgresRetryTest, ReadCommittedLosesTheConcurrentWriteWhichIsWhyIncrementsNeedASnapshot) {
    // The same read-then-write at read committed is not aborted: the other
    // write is silently overwritten. This is the fault the retry level exists
    // to prevent.
    const PgStatus status =
        IncrementOnce(PgIsolation::ReadCommitted, 4, [](int call) { return call == 1; });
    EXPECT_TRUE(status.ok) << status.error;
    EXPECT_EQ(status.attempts, 1);
    // The transaction read 0, the other one committed 100, and then 0 + 1 was written over it.
    // With both writes kept the counter would be 101.
    EXPECT_EQ(Counter(), 1);
}

TEST_F(PostgresRetryTest, ConcurrentSerializableIncrementsAllLand) {
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    // The workers share this counter, so it is atomic. The body's run count is local to each
    // IncrementOnce call and needs no protection.
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                if (!IncrementOnce(PgIsolation::Serializable, 1000, [](int) { return false; }).ok)
                    ++failed;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failed.load(), 0);
    // The sum is 4 * 25 = 100. A lost increment would make it smaller and one applied twice would
    // make it larger.
    EXPECT_EQ(Counter(), kThreads * kEach);
}

TEST_F(PostgresStorageTest, OtherErrorsRollBackWithoutARetry) {
    auto db = Open();
    ASSERT_NE(db, nullptr);
    int calls = 0;
    const PgStatus status = db->Run(PgIsolation::Serializable, [&](PgTransaction& tx) {
        ++calls;
        // This insert is valid by itself. It is here to show that the failure of the next
        // statement undoes it too, which the count of 0 below confirms.
        tx.Exec("INSERT INTO boards (name) VALUES ('kept?')");
        tx.Exec("INSERT INTO no_such_table VALUES (1)");
    });
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(calls, 1);
    // 42P01 is PostgreSQL's code for an undefined table. Running again would not help, so the body
    // is called once even at the level where conflicts are retried.
    EXPECT_EQ(status.sqlState, "42P01");
    EXPECT_NE(status.error.find("no_such_table"), std::string::npos) << status.error;
    EXPECT_EQ(CountOf(*db, "SELECT COUNT(*) FROM boards"), 0);

    // The connection is fine for the next transaction.
    EXPECT_EQ(CountOf(*db, "SELECT 1"), 1);
}

TEST_F(PostgresStorageTest, AConnectionTheDatabaseClosedIsReplacedOnItsNextUse) {
    // With a single connection in the pool, the next transaction is sure to meet the one that was
    // closed.
    auto db = Open({.poolSize = 1});
    auto other = Open({.poolSize = 1});
    ASSERT_NE(db, nullptr);
    ASSERT_NE(other, nullptr);
    const auto addBoard = [&](const std::string& name) {
        return db->Run(PgIsolation::ReadCommitted, [&](PgTransaction& tx) {
            tx.Exec("INSERT INTO boards (name) VALUES ($1)", {name});
        });
    };
    ASSERT_TRUE(addBoard("before").ok);
    // As a restart or an idle timeout of the database would.
    Must(*other, [](PgTransaction& tx) {
        // Leaving out pg_backend_pid() spares the connection that runs this statement. The other
        // sessions on the database, including the one in db's pool, are ended.
        tx.Exec(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
            " WHERE datname = current_database() AND pid <> pg_backend_pid()");
    });
    const PgStatus after = addBoard("after");
    EXPECT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.error, "");
    // Two boards mean that "after" was stored exactly once, although its first connection was
    // dead.
    EXPECT_EQ(CountOf(*other, "SELECT COUNT(*) FROM boards"), 2);
}

TEST_F(PostgresStorageTest, AStatementCutOffByALostConnectionRunsAgainOnlyWhenItMay) {
    // The statement waits for a lock that another instance holds when its
    // connection is closed (as a restart of the database would): a statement
    // that may run twice runs again on a new connection, one that must not
    // comes back as an error whose outcome is unknown.
    struct Case {
        PgIsolation level;
        bool ok;
        int calls;
    };
    const Case cases[] = {{PgIsolation::SingleStatement, true, 2},
                          {PgIsolation::SingleWrite, false, 1}};
    for (const Case& c : cases) {
        const std::string where = "level " + std::to_string(static_cast<int>(c.level));
        // The writer, the lock holder and the closer each need their own connection at the same
        // moment, so each gets its own instance.
        auto db = Open({.poolSize = 1});
        auto holder = Open({.poolSize = 1});
        auto closer = Open({.poolSize = 1});
        ASSERT_NE(db, nullptr);
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(closer, nullptr);
        // The first round leaves a row behind, and the count at the end of each round has to start
        // from an empty table.
        Must(*closer, [](PgTransaction& tx) { tx.Exec("DELETE FROM boards"); });
        int calls = 0;
        PgStatus status;
        std::thread writer;
        Must(*holder, [&](PgTransaction& tx) {
            // EXCLUSIVE mode conflicts with the lock an INSERT takes, so the writer has to wait.
            // The thread is started only after the lock is held, or its insert could slip in
            // first.
            tx.Exec("LOCK TABLE boards IN EXCLUSIVE MODE");
            writer = std::thread([&] {
                status = db->Run(c.level, [&](PgTransaction& w) {
                    ++calls;
                    w.Exec("INSERT INTO boards (name) VALUES ('cut off')");
                });
            });
            std::int64_t closed = 0;
            // It is not known when the writer starts to wait, so the closer asks again every 5 ms,
            // up to 4000 times (about 20 s of sleeping), and stops once it has ended a session.
            for (int i = 0; i < 4000 && closed == 0; ++i) {
                Must(*closer, [&](PgTransaction& other) {
                    // Only a session waiting for a lock is ended, which is the writer. The holder
                    // already has its lock, and its transaction has to stay open meanwhile.
                    closed = other
                                 .Exec(
                                     "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                     " WHERE datname = current_database()"
                                     " AND wait_event_type = 'Lock'")
                                 .Int(0, 0);
                });
                if (closed == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_EQ(closed, 1) << where;
        });
        // The join has to come after the holder's transaction. A repeated insert waits for the
        // same lock, so joining inside that transaction would wait forever. Only after the join
        // may `status` and `calls` be read here.
        writer.join();
        EXPECT_EQ(status.ok, c.ok) << where << ": " << status.error;
        EXPECT_EQ(status.outcomeUnknown, !c.ok) << where;
        EXPECT_EQ(calls, c.calls) << where;
        if (!c.ok) {
            EXPECT_NE(status.error.find("outcome is unknown"), std::string::npos) << where;
        }
        // The repeated statement leaves one row and not two, since its first run was cut off while
        // waiting, before it could insert anything.
        EXPECT_EQ(CountOf(*closer, "SELECT COUNT(*) FROM boards"), c.ok ? 1 : 0) << where;
    }
}

TEST_F(PostgresStorageTest, AUnixSocketUrlReachesTheSameDatabase) {
    // libpq's form for a database on this machine: no host before the path,
    // the socket's folder as `host`. The server takes it as it takes TCP.
    const std::string name = url.substr(url.rfind('/') + 1);
    const std::string socketUrl = cluster_->SocketUrl(name);
    // A unix socket address has room for a path of only about a hundred bytes, so a long temporary
    // folder is a limit of the machine and skips the test.
    if (socketUrl.empty()) GTEST_SKIP() << "the temporary folder's path is too long for a socket";
    auto tcp = Open();
    ASSERT_NE(tcp, nullptr);
    std::string error;
    // The Open helper is bound to `url`, so the socket address goes to PgDatabase directly.
    auto local = PgDatabase::Open(socketUrl, {.poolSize = 1}, error);
    ASSERT_NE(local, nullptr) << error;
    // A connection over a unix socket has no server address.
    Must(*local,
         [](PgTransaction& tx) { EXPECT_TRUE(tx.Exec("SELECT inet_server_addr()").IsNull(0, 0)); });
    EXPECT_EQ(local->SchemaVersion(), Migrations().back().version);
    // The row is written over TCP and read over the socket, which shows that both addresses lead
    // to the same database and not just to the same schema.
    Must(*tcp, [](PgTransaction& tx) { tx.Exec("INSERT INTO boards (name) VALUES ('shared')"); });
    EXPECT_EQ(CountOf(*local, "SELECT COUNT(*) FROM boards WHERE name = 'shared'"), 1);
}

// Session reads that many workers ask for at once are gathered into shared
// statements; each worker still gets exactly its own session and its
// player's record and rank (or none, on a board it has no record on or that
// does not exist).
TEST_F(PostgresStorageTest, SessionReadsAskedForAtOnceEachGetTheirOwnAnswer) {
    std::string error;
    std::unique_ptr<PgStorage> storage = PgStorage::Open(url, 8, true, error);
    ASSERT_NE(storage, nullptr) << error;
    std::unique_ptr<PgDatabase> db = Open();
    constexpr int kPlayers = 16;
    std::vector<std::int64_t> users, sessions;
    Must(*db, [&](PgTransaction& tx) {
        // Run may call a body more than once, so the lists are emptied first. Otherwise the ids of
        // an abandoned attempt would stay in front and shift the indexes.
        users.clear();
        sessions.clear();
        AddAccount(tx);
        const std::int64_t board =
            tx.Exec("INSERT INTO boards (name) VALUES ('Crowd_1') RETURNING id").Int(0, 0);
        for (int i = 0; i < kPlayers; ++i) {
            users.push_back(AddUser(tx, "crowd" + std::to_string(i)));
            // Every record holds 7, player i's updated at time i: the rank is
            // then 1 plus the equal values updated before, so i + 1, whatever
            // the counts say. The last player has no record.
            if (i + 1 < kPlayers)
                tx.Exec(
                    "INSERT INTO records (board_id, app_user_id, app_id, value, data,"
                    " time_created, time_updated) VALUES ($1, $2, 1, 7, '{}', $3, $3)",
                    {board, users.back(), i});
            // The token hash {7, i} is what worker i builds again to ask for its session, and
            // time_seen 10 + i differs for each player, so a swapped answer is noticed.
            sessions.push_back(
                tx.Exec("INSERT INTO sessions (token_hash, app_id, app_user_id,"
                        " time_created, time_seen) VALUES ($1, 1, $2, 0, $3)"
                        " RETURNING id",
                        {std::vector<unsigned char>{7, static_cast<unsigned char>(i)}, users.back(),
                         10 + i})
                    .Int(0, 0));
        }
    });
    constexpr int kRounds = 40;
    std::atomic<int> wrong{0};
    std::barrier start(kPlayers);
    std::vector<std::thread> workers;
    for (int i = 0; i < kPlayers; ++i) {
        workers.emplace_back([&, i] {
            start.arrive_and_wait();
            const std::vector<unsigned char> hash = {7, static_cast<unsigned char>(i)};
            for (int round = 0; round < kRounds; ++round) {
                // A fresh object for each round keeps the answer of an earlier read from passing
                // as this one's.
                KnownRecord known;
                // Every other read asks for a board that does not exist.
                const std::string board = round % 2 == 0 ? "Crowd_1" : "Nowhere_1";
                const auto session = storage->Auth().FindSessionWithRecord(hash, board, known);
                const bool hasRecord = board == "Crowd_1" && i + 1 < kPlayers;
                // The order of the conditions matters: the session and the row are tested before
                // they are dereferenced. For i = 3 on Crowd_1 the answer must have timeSeen 13,
                // timeUpdated 3 and rank 4. On the other board the session must still be right,
                // with no board id and no row.
                const bool right =
                    session && session->id == sessions[i] && session->appUserId == users[i] &&
                    session->timeSeen == 10 + i && known.read && known.board == board &&
                    (known.boardId > 0) == (board == "Crowd_1") &&
                    known.row.has_value() == hasRecord &&
                    (!hasRecord ||
                     (known.row->appUserId == users[i] && known.row->timeUpdated == i &&
                      known.rank == i + 1 && known.row->name == board));
                if (!right) ++wrong;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(wrong.load(), 0) << storage->Summary();
    KnownRecord none;
    // No session has the hash {9}. The board exists, yet `read` stays false, so a caller can tell
    // that no record lookup was answered.
    EXPECT_FALSE(storage->Auth().FindSessionWithRecord({9}, "Crowd_1", none).has_value());
    EXPECT_FALSE(none.read);
}

TEST(PostgresConnectTest, AnUnreachableDatabaseIsAnErrorText) {
    std::string error;
    // Nothing is expected to listen on port 1 of the local machine, so the connection is refused.
    // No cluster is involved, which is why this is a plain TEST without the fixture.
    auto db = PgDatabase::Open("postgresql://cryptsum@127.0.0.1:1/none", {}, error);
    EXPECT_EQ(db, nullptr);
    EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing
