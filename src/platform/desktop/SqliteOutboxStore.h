#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::desktop {

// The outbox of the desktop preference store: the table "outbox" in the
// preference database, one row per entry, on the store's own connection. Like
// the preferences, the entries are read once when the store opens and served
// from memory; each Add, Remove and Clear commits on its own with the
// connection's full sync, so an entry is on disk (or gone) when the call
// returns. Without a database (the store fell back to memory, or a write was
// refused) the entries live in memory for this run and an error is logged.
//
// Owned by SqlitePreferenceStore; main loop only. Entry contents are never logged.
class SqliteOutboxStore final : public engine::OutboxStore {
  public:
    SqliteOutboxStore() = default;
    ~SqliteOutboxStore() override { Detach(); }
    SqliteOutboxStore(const SqliteOutboxStore&) = delete;
    SqliteOutboxStore& operator=(const SqliteOutboxStore&) = delete;

    // Makes the table when it is missing and reads its entries. Returns an
    // SQLite result code; on anything but SQLITE_OK the store is detached.
    int Attach(sqlite3* db, std::filesystem::path file);
    // Lets go of the connection (before it closes) and forgets the entries.
    void Detach();

    int64_t Add(const engine::OutboxEntry& entry) override;
    std::vector<engine::OutboxEntry> Entries() const override { return entries_; }
    size_t Count() const override { return entries_.size(); }
    void Remove(int64_t id) override;
    void Clear() override;

  private:
    bool Run(sqlite3_stmt* statement, const char* what);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    std::vector<engine::OutboxEntry> entries_;
    // Entries the database refused: kept for this run only, never removed there.
    std::set<int64_t> memoryOnly_;
    int64_t lastMemoryId_ = 0;
};

}  // namespace platform::desktop
