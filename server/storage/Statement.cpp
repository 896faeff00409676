#include "server/storage/Statement.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace Korvane::Cryptsum::Server {

namespace {

// The idle prepared statements of one connection, by SQL text. A text used
// twice at once on the connection gets a second statement.
struct ConnectionCache {
    std::map<std::string, std::vector<sqlite3_stmt*>, std::less<>> idle;
};

// Never destroyed, so that a pool closed during the program's exit still
// finds its registry. Every statement looks its connection up here, from
// every worker at once: lookups share the lock and never wait on one another.
std::shared_mutex& cachesMutex = *new std::shared_mutex;
auto& caches = *new std::unordered_map<sqlite3*, std::unique_ptr<ConnectionCache>>;

ConnectionCache* CacheOf(sqlite3* db) {
    std::shared_lock lock(cachesMutex);
    auto it = caches.find(db);
    return it == caches.end() ? nullptr : it->second.get();
}

}  // namespace

void EnableStatementCache(sqlite3* db) {
    std::lock_guard lock(cachesMutex);
    caches.try_emplace(db, std::make_unique<ConnectionCache>());
}

void DropStatementCache(sqlite3* db) {
    std::unique_ptr<ConnectionCache> cache;
    {
        std::lock_guard lock(cachesMutex);
        auto it = caches.find(db);
        if (it == caches.end()) return;
        cache = std::move(it->second);
        caches.erase(it);
    }
    for (auto& [sql, statements] : cache->idle)
        for (sqlite3_stmt* stmt : statements) sqlite3_finalize(stmt);
}

bool DatabaseError::IsConstraint() const {
    return (code_ & 0xff) == SQLITE_CONSTRAINT;
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    ConnectionCache* cache = CacheOf(db_);
    if (cache != nullptr) {
        auto it = cache->idle.find(sql);
        if (it == cache->idle.end()) it = cache->idle.try_emplace(std::string(sql)).first;
        slot_ = &it->second;
        if (!slot_->empty()) {
            stmt_ = slot_->back();
            slot_->pop_back();
            return;
        }
    }
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                slot_ != nullptr ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr);
    Check(rc, "prepare");
}

Statement::~Statement() {
    if (slot_ != nullptr && stmt_ != nullptr) {
        // Reset ends the statement's read of the file; unbinding drops the
        // copies of the request's values.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        slot_->push_back(stmt_);
        return;
    }
    sqlite3_finalize(stmt_);
}

void Statement::Check(int rc, const char* what) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    throw DatabaseError(fmt::format("sqlite {}: {}", what, sqlite3_errmsg(db_)),
                        sqlite3_extended_errcode(db_));
}

Statement& Statement::Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value), "bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT),
          "bind");
    return *this;
}

Statement& Statement::Bind(int index, const std::vector<unsigned char>& blob) {
    Check(sqlite3_bind_blob(stmt_, index, blob.data(), static_cast<int>(blob.size()),
                            SQLITE_TRANSIENT),
          "bind");
    return *this;
}

Statement& Statement::BindNull(int index) {
    Check(sqlite3_bind_null(stmt_, index), "bind");
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt_);
    Check(rc, "step");
    return rc == SQLITE_ROW;
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    sqlite3_reset(stmt_);
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::vector<unsigned char> Statement::Blob(int column) const {
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
    int size = sqlite3_column_bytes(stmt_, column);
    if (data == nullptr || size <= 0) return {};
    return std::vector<unsigned char>(data, data + size);
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

void ExecuteScript(sqlite3* db, const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message != nullptr ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw DatabaseError("sqlite exec: " + text, rc);
    }
}

}  // namespace Korvane::Cryptsum::Server
