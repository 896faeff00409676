/*
 * Serves typed preferences from an in-memory cache that is loaded from an SQLite table at
 * construction and written through on each change. Opening checks the file's integrity, sets up
 * the tables and statements, fills the cache and attaches the outbox to the same connection. A
 * damaged file is moved aside and a fresh one opened once; if that fails too, db_ stays null and
 * the setters work on the cache alone. A null db_ is thus the mark of memory-only mode.
 */
#include "platform/desktop/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <system_error>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/desktop/PrivateFile.h"

namespace platform::desktop {

namespace {

// The kind column names which getter a value belongs to.
constexpr const char* kKindInt = "int";
constexpr const char* kKindFloat = "float";
constexpr const char* kKindString = "string";

// Codes that say the file itself is not a usable preference database, as
// opposed to a passing condition (locked, out of memory, an I/O error).
bool MeansDamaged(int code) {
    // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779,
    // and 779 & 0xff is 11, SQLITE_CORRUPT.
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:  // an unexpected schema
        case SQLITE_CANTOPEN:
            return true;
        default:
            return false;
    }
}

// Prefers the connection's own message, which is more specific; without a connection only the
// generic text for the code is available.
std::string Describe(sqlite3* db, int code) {
    if (db) return fmt::format("{} ({})", sqlite3_errmsg(db), code);
    return fmt::format("{} ({})", sqlite3_errstr(code), code);
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    std::string error;
    OpenResult result = OpenFile(&error);
    if (result == OpenResult::Damaged) {
        // The connection must let go of the file and its side files before they are renamed.
        Close();
        std::string moveError;
        if (auto moved = PrivateFile::MoveAside(file_, &moveError)) {
            // The write-ahead log and rollback journal belong to the old file;
            // left in place they would be replayed into the fresh one.
            std::error_code ec;
            // The side files take the moved file's new name plus their old suffix, so SQLite can
            // still pair them with it. Closing may already have removed them, hence the check.
            for (const char* suffix : {"-wal", "-journal"}) {
                std::filesystem::path side = file_.string() + suffix;
                if (std::filesystem::exists(side, ec)) {
                    std::filesystem::rename(side, moved->string() + suffix, ec);
                }
            }
            // The -shm file is only a shared index of the write-ahead log and can be rebuilt from
            // it, so it need not be kept.
            std::filesystem::remove(file_.string() + "-shm", ec);
            spdlog::warn(
                "preference store {} could not be read ({}); moved it aside to {} and started a "
                "fresh store",
                file_.string(), error, moved->string());
            // Tried once only: a second Damaged result is treated below like other failures, so
            // this cannot loop.
            result = OpenFile(&error);
        } else {
            error = fmt::format("{}; moving it aside failed: {}", error, moveError);
            result = OpenResult::Failed;
        }
    }
    if (result != OpenResult::Ok) {
        Close();
        // OpenFile may have failed partway through loading; a memory-only run starts empty rather
        // than with some of the values.
        cache_.clear();
        spdlog::error(
            "cannot use preference store {}: {}; preferences are kept in memory only and will "
            "not survive this run",
            file_.string(), error);
    }
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    Close();
}

// Every statement, the outbox's included, is finalized before the connection closes. Pointers are
// set to null, so a second call does nothing and OpenFile can start anew. SQLite usually hands out
// a connection even when opening fails, so db_ needs closing then too.
void SqlitePreferenceStore::Close() {
    outbox_.Detach();
    sqlite3_finalize(upsert_);
    sqlite3_finalize(deleteKey_);
    sqlite3_finalize(deleteAll_);
    upsert_ = deleteKey_ = deleteAll_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// On failure this leaves db_ and the statements prepared so far in place; the caller must call
// Close before trying again.
SqlitePreferenceStore::OpenResult SqlitePreferenceStore::OpenFile(std::string* error) {
    std::error_code ec;
    // Must be recorded before the open, which creates a missing file.
    const bool existed = std::filesystem::exists(file_, ec);
    auto fail = [&](int code) {
        *error = Describe(db_, code);
        // Only a file that was there before can be damaged. If the folder is missing,
        // SQLITE_CANTOPEN therefore gives Failed, and nothing is moved aside.
        return existed && MeansDamaged(code) ? OpenResult::Damaged : OpenResult::Failed;
    };

    int rc =
        sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to 2 seconds for another connection's lock before reporting that the database is
    // busy.
    sqlite3_busy_timeout(db_, 2000);

    {
        sqlite3_stmt* check = nullptr;
        // The argument 1 stops the check at the first problem. An intact database yields a single
        // row, "ok".
        rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(1)", -1, &check, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(check);
        std::string verdict;
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check, 0);
            // Copied because the column's text is no longer valid once the statement is finalized.
            verdict = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(check);
        if (rc != SQLITE_ROW) return fail(rc);
        if (verdict != "ok") {
            // Keep the log line to one readable line.
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');
            if (verdict.size() > 200) verdict = verdict.substr(0, 200) + "...";
            *error = fmt::format("integrity check failed: {}", verdict);
            return OpenResult::Damaged;
        }
    }

    // WAL with a full sync on every commit: a committed value survives a crash
    // or power loss, and a commit costs one sync of the log.
    for (const char* sql :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
          "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
          "value)"}) {
        rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }

    // One row per key, with the kind replaced along with the value. After SetInt("a", 1) and
    // SetString("a", "x") the row holds kind "string", and GetInt("a") returns 0.
    const char* upsert =
        "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
    // Stops at the first statement that cannot be prepared; Close finalizes those already made.
    if ((rc = sqlite3_prepare_v3(db_, upsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr)) !=
            SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1,
                                 SQLITE_PREPARE_PERSISTENT, &deleteKey_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT,
                                 &deleteAll_, nullptr)) != SQLITE_OK) {
        return fail(rc);
    }

    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    cache_.clear();
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        // Rows without a key or kind, or with a kind not handled below, are left out of the cache
        // but stay in the table.
        if (!keyText || !kindText) continue;
        std::string kind = kindText;
        if (kind == kKindInt) {
            cache_[keyText] = static_cast<int32_t>(sqlite3_column_int(select, 2));
        } else if (kind == kKindFloat) {
            cache_[keyText] = static_cast<float>(sqlite3_column_double(select, 2));
        } else if (kind == kKindString) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
            int size = sqlite3_column_bytes(select, 2);
            cache_[keyText] = text ? std::string(text, static_cast<size_t>(size)) : std::string();
        }
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return fail(rc);
    // Comes last because the outbox needs a working connection. Its failure counts as a failure of
    // the whole open, so a faulty outbox table can also cause the file to be moved aside.
    if ((rc = outbox_.Attach(db_, file_)) != SQLITE_OK) return fail(rc);
    return OpenResult::Ok;
}

// Runs a statement that is already bound, then makes it ready for reuse whatever the outcome. The
// log line names the key but not the value.
bool SqlitePreferenceStore::Run(sqlite3_stmt* statement, const char* what, const std::string& key) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE) return true;
    spdlog::error("cannot {} preference \"{}\" in {}: {}", what, key, file_.string(),
                  Describe(db_, rc));
    return false;
}

// Gives 0 for a missing key and for one holding another type; nothing is converted, so a stored
// float 2.5 also reads as 0. The other getters follow the same rule with their own empty value.
int32_t SqlitePreferenceStore::GetInt(const std::string& key) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return 0;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : 0;
}

float SqlitePreferenceStore::GetFloat(const std::string& key) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return 0.0f;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : 0.0f;
}

std::string SqlitePreferenceStore::GetString(const std::string& key) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return {};
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string();
}

// Ignores the type, and so tells a stored 0 or empty string from a missing key.
bool SqlitePreferenceStore::HasKey(const std::string& key) const {
    return cache_.count(key) != 0;
}

// The argument's type selects the alternative of Value, and Set derives the stored kind from that.
void SqlitePreferenceStore::SetInt(const std::string& key, int32_t value) {
    Set(key, value);
}

void SqlitePreferenceStore::SetFloat(const std::string& key, float value) {
    Set(key, value);
}

void SqlitePreferenceStore::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

void SqlitePreferenceStore::Set(const std::string& key, Value value) {
    if (db_) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (const auto* i = std::get_if<int32_t>(&value)) {
            // SQLITE_STATIC avoids a copy, which is fine for constants that live as long as the
            // program.
            sqlite3_bind_text(upsert_, 2, kKindInt, -1, SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_text(upsert_, 2, kKindFloat, -1, SQLITE_STATIC);
            // Every float fits a double exactly, so narrowing it on load returns the same value.
            sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
        } else {
            const auto& s = std::get<std::string>(value);
            sqlite3_bind_text(upsert_, 2, kKindString, -1, SQLITE_STATIC);
            sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        Run(upsert_, "save", key);
    }
    // The value stays readable for this run even when the disk refused it.
    cache_[key] = std::move(value);
}

// Deleting an absent key matches no row and still counts as success.
void SqlitePreferenceStore::DeleteKey(const std::string& key) {
    if (db_) {
        sqlite3_bind_text(deleteKey_, 1, key.data(), static_cast<int>(key.size()),
                          SQLITE_TRANSIENT);
        Run(deleteKey_, "delete", key);
    }
    cache_.erase(key);
}

void SqlitePreferenceStore::DeleteAll() {
    // The "*" only fills the key's place in an error message. The outbox has its own table and
    // keeps its entries.
    if (db_) Run(deleteAll_, "delete", "*");
    cache_.clear();
}

}  // namespace platform::desktop
