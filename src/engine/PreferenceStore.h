#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// One message to the game server that got no answer, kept until the server
// takes it: its kind (what the game sends it as), name, value and extra data
// (JSON object text) as they were first sent, and the time it was first sent
// (seconds since 1970 UTC). The store numbers entries in the order they arrive.
struct OutboxEntry {
    int64_t id = 0;
    std::string kind;
    std::string name;
    std::string value;
    std::string data = "{}";
    int64_t time = 0;

    bool operator==(const OutboxEntry&) const = default;
};

// The entries waiting for the server, oldest first. A durable store has an
// entry on disk (or gone from it) when Add (or Remove) returns. What to keep and
// when to send is the caller's business; the store only keeps the order.
class OutboxStore {
public:
    virtual ~OutboxStore() = default;
    // Appends the entry, gives it an id no other entry of the store has, and
    // returns that id.
    virtual int64_t Add(const OutboxEntry& entry) = 0;
    // Oldest first.
    virtual std::vector<OutboxEntry> Entries() const = 0;
    virtual size_t Count() const = 0;
    virtual void Remove(int64_t id) = 0;
    virtual void Clear() = 0;
};

// The outbox kept in memory: for tests and for a run whose store has no file.
class MemoryOutboxStore final : public OutboxStore {
public:
    int64_t Add(const OutboxEntry& entry) override {
        OutboxEntry kept = entry;
        kept.id = ++lastId_;
        entries_.push_back(std::move(kept));
        return lastId_;
    }
    std::vector<OutboxEntry> Entries() const override { return entries_; }
    size_t Count() const override { return entries_.size(); }
    void Remove(int64_t id) override {
        std::erase_if(entries_, [id](const OutboxEntry& e) { return e.id == id; });
    }
    void Clear() override { entries_.clear(); }

private:
    std::vector<OutboxEntry> entries_;
    int64_t lastId_ = 0;
};

// A persistent key/value store of 32-bit integers, 32-bit floats and strings.
// An absent key reads as 0, 0.0f or "" by the kind asked for. Implementations
// decide where the values live; a desktop one keeps them in a file, the
// in-memory one below is for tests and for machines where no file can be opened.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual int32_t GetInt(const std::string& key) const = 0;
    virtual float GetFloat(const std::string& key) const = 0;
    virtual std::string GetString(const std::string& key) const = 0;
    virtual bool HasKey(const std::string& key) const = 0;

    // Each setter replaces any earlier value of the key, whatever its kind. A
    // durable store has the value on disk when the call returns.
    virtual void SetInt(const std::string& key, int32_t value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    // Erases every key; the outbox is left alone.
    virtual void DeleteAll() = 0;

    // The messages waiting for the server, kept beside the values and as
    // durably as they are.
    virtual OutboxStore& Outbox() = 0;
};

// Protected storage for credentials (the operating system's secret service, or a
// file only the user can read). Values are never logged.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual std::optional<std::string> Get(const std::string& key) const = 0;
    virtual void Set(const std::string& key, const std::string& value) = 0;
    virtual void Erase(const std::string& key) = 0;
    virtual void EraseAll() = 0;
};

// The store used by tests and as the last resort: a map in memory.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    int32_t GetInt(const std::string& key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return 0;
        if (auto v = std::get_if<int32_t>(&it->second)) return *v;
        return 0;
    }
    float GetFloat(const std::string& key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return 0.0f;
        if (auto v = std::get_if<float>(&it->second)) return *v;
        return 0.0f;
    }
    std::string GetString(const std::string& key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return {};
        if (auto v = std::get_if<std::string>(&it->second)) return *v;
        return {};
    }
    bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
    void SetInt(const std::string& key, int32_t value) override { values_[key] = value; }
    void SetFloat(const std::string& key, float value) override { values_[key] = value; }
    void SetString(const std::string& key, const std::string& value) override {
        values_[key] = value;
    }
    void DeleteKey(const std::string& key) override { values_.erase(key); }
    void DeleteAll() override { values_.clear(); }
    OutboxStore& Outbox() override { return outbox_; }

private:
    std::map<std::string, std::variant<int32_t, float, std::string>> values_;
    MemoryOutboxStore outbox_;
};

class MemoryCredentialStore final : public CredentialStore {
public:
    std::optional<std::string> Get(const std::string& key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void Set(const std::string& key, const std::string& value) override { values_[key] = value; }
    void Erase(const std::string& key) override { values_.erase(key); }
    void EraseAll() override { values_.clear(); }

private:
    std::map<std::string, std::string> values_;
};

}  // namespace engine
