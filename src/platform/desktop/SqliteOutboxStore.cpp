/*
 * Keeps a list of entries in memory in step with the table "outbox" on a connection that the
 * caller owns. Attach creates the table, prepares the statements and loads the rows; after that,
 * reads use the list, while changes go to the database first and then to the list. An entry that
 * cannot be written gets a negative id and stays in memory. Detach must run before the connection
 * closes, because the prepared statements belong to it.
 */
#include "platform/desktop/SqliteOutboxStore.h"

#include <sqlite3.h>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace platform::desktop {

namespace {

// AUTOINCREMENT: an id is never handed out twice, so ids keep the order of
// arrival even after the newest entries were removed.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "kind TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL, data TEXT NOT NULL, "
    "time INTEGER NOT NULL)";

// The text is fetched before its size, as SQLite documents, because fetching can convert the value
// and change its length. Using the size keeps embedded null bytes; a NULL column becomes an empty
// string.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` need not outlive the call.
void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

}  // namespace

int SqliteOutboxStore::Attach(sqlite3* db, std::filesystem::path file) {
    // Drops the statements and entries of an earlier connection, so attaching again neither leaks
    // nor duplicates them.
    Detach();
    file_ = std::move(file);
    int rc = sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
    auto prepare = [db](const char* sql, sqlite3_stmt** statement) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    };
    if (rc == SQLITE_OK)
        rc = prepare(
            "INSERT INTO outbox (kind, name, value, data, time) VALUES (?1, ?2, ?3, ?4, ?5)",
            &insert_);
    if (rc == SQLITE_OK) rc = prepare("DELETE FROM outbox WHERE id = ?1", &remove_);
    if (rc == SQLITE_OK) rc = prepare("DELETE FROM outbox", &clear_);
    sqlite3_stmt* select = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db,
                                "SELECT id, kind, name, value, data, time FROM outbox ORDER BY id",
                                -1, &select, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            engine::OutboxEntry entry;
            entry.id = sqlite3_column_int64(select, 0);
            entry.kind = ColumnText(select, 1);
            entry.name = ColumnText(select, 2);
            entry.value = ColumnText(select, 3);
            entry.data = ColumnText(select, 4);
            entry.time = sqlite3_column_int64(select, 5);
            entries_.push_back(std::move(entry));
        }
        // SQLITE_DONE is the normal end of the rows. Another code means that reading broke off,
        // and the partly filled list is dropped below.
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_OK) {
        Detach();
        return rc;
    }
    // Set only after full success, so a non-null db_ means that all three statements are ready.
    db_ = db;
    return SQLITE_OK;
}

// Finalizing a null statement does nothing, so this may run repeatedly or on a half-finished
// Attach. lastMemoryId_ is kept, so a later Attach does not restart the negative ids.
void SqliteOutboxStore::Detach() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(remove_);
    sqlite3_finalize(clear_);
    insert_ = remove_ = clear_ = nullptr;
    db_ = nullptr;
    entries_.clear();
    memoryOnly_.clear();
}

bool SqliteOutboxStore::Run(sqlite3_stmt* statement, const char* what) {
    const int rc = sqlite3_step(statement);
    // A statement must be reset before it can be bound and run again, after a failure too.
    // Clearing the bindings also frees the copied text.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE) return true;
    spdlog::error("cannot {} in the outbox of {}: {} ({})", what, file_.string(),
                  sqlite3_errmsg(db_), rc);
    return false;
}

// Returns the id to pass to Remove, replacing whatever id `entry` carried. On a new table the
// first rows get 1 and 2; refused entries get -1, then -2.
int64_t SqliteOutboxStore::Add(const engine::OutboxEntry& entry) {
    engine::OutboxEntry kept = entry;
    bool onDisk = false;
    if (db_) {
        BindText(insert_, 1, entry.kind);
        BindText(insert_, 2, entry.name);
        BindText(insert_, 3, entry.value);
        BindText(insert_, 4, entry.data);
        sqlite3_bind_int64(insert_, 5, entry.time);
        onDisk = Run(insert_, "keep an entry");
    }
    if (onDisk) {
        // This is the last insert on the whole connection, which the preferences share, so read it
        // before another insert runs.
        kept.id = sqlite3_last_insert_rowid(db_);
    } else {
        // Negative: never the id of a row the database hands out later.
        kept.id = --lastMemoryId_;
        memoryOnly_.insert(kept.id);
        if (db_) spdlog::error("the entry is kept in memory only and will not survive this run");
    }
    entries_.push_back(kept);
    return kept.id;
}

void SqliteOutboxStore::Remove(int64_t id) {
    // A memory-only entry has no row, so the DELETE is skipped for it.
    const bool memoryOnly = memoryOnly_.erase(id) != 0;
    if (db_ && !memoryOnly) {
        sqlite3_bind_int64(remove_, 1, id);
        Run(remove_, "remove an entry");
    }
    // The entry leaves the list even when the DELETE failed; Run has logged that.
    std::erase_if(entries_, [id](const engine::OutboxEntry& e) { return e.id == id; });
}

void SqliteOutboxStore::Clear() {
    if (db_) Run(clear_, "clear the entries");
    entries_.clear();
    memoryOnly_.clear();
}

}  // namespace platform::desktop
