#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "engine/PreferenceStore.h"
#include "platform/desktop/SqliteOutboxStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::desktop {

// The desktop preference store: one SQLite file (normally "prefs.sqlite3" in
// the data folder) with one row per key. Every value is read once when the
// store opens and then served from memory, so per-frame reads never touch the
// disk; every setter commits its own transaction with a full sync, so a value
// is on disk when the setter returns.
//
// The outbox (SqliteOutboxStore) is a table of the same file, written as
// durably, and falls back to memory with the preferences.
//
// A file that SQLite cannot read or that fails its integrity check is renamed
// to "<file>.corrupt-<UTC time>" (never deleted) with a warning, and play goes
// on with a fresh file. When no file can be used at all the values live in
// memory for this run and an error is logged.
//
// Used from the main loop only; not thread-safe. Values are never logged.
class SqlitePreferenceStore final : public engine::PreferenceStore {
  public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    explicit SqlitePreferenceStore(std::filesystem::path file);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    // False when the store fell back to memory: values will not survive the run.
    bool IsDurable() const { return db_ != nullptr; }
    const std::filesystem::path& FilePath() const { return file_; }

    int32_t GetInt(const std::string& key) const override;
    float GetFloat(const std::string& key) const override;
    std::string GetString(const std::string& key) const override;
    bool HasKey(const std::string& key) const override;

    void SetInt(const std::string& key, int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    engine::OutboxStore& Outbox() override { return outbox_; }

  private:
    using Value = std::variant<int32_t, float, std::string>;
    enum class OpenResult { Ok, Damaged, Failed };

    OpenResult OpenFile(std::string* error);
    void Close();
    void Set(const std::string& key, Value value);
    bool Run(sqlite3_stmt* statement, const char* what, const std::string& key);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteKey_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    std::map<std::string, Value> cache_;
    SqliteOutboxStore outbox_;
};

}  // namespace platform::desktop
