#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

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
    virtual void DeleteAll() = 0;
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

private:
    std::map<std::string, std::variant<int32_t, float, std::string>> values_;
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
