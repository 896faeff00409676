#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/PreferenceStore.h"
#include "framework/core/BaseMonoController.h"

namespace Korvane::Selvo {

// Typed, class-wide access to the persistent preferences. The key "passcode" is
// a credential: it lives in the protected credential store, never in the plain
// preferences. The program installs its stores with UseStores before the first
// scene; until then (and in tests) both are in memory.
class PlayerController : public BaseMonoController {
  public:
    // Both stores must outlive every later call.
    static void UseStores(engine::PreferenceStore& preferences,
                          engine::CredentialStore& credentials);
    // Fresh, empty in-memory stores.
    static void UseMemoryStores();

    static std::string GetPref(const std::string& pref);
    static std::int32_t GetInt(const std::string& pref);
    static float GetFloat(const std::string& pref);
    // The stored text parsed as a JSON object; nothing when the key is absent,
    // the text is empty or it is not a JSON object.
    static std::optional<nlohmann::ordered_json> GetObj(const std::string& pref);

    static void Set(const std::string& pref, const std::string& value);
    static void Set(const std::string& pref, const char* value) { Set(pref, std::string(value)); }
    static void Set(const std::string& pref, float value);
    static void Set(const std::string& pref, std::int32_t value);

    static bool HasKey(const std::string& pref);
    // Erases every preference and the stored passcode (not the outbox).
    static void DeleteAll();

    // The messages to the server that wait for an answer, kept in the
    // installed preference store.
    static engine::OutboxStore& Outbox();

    static constexpr const char* kCredentialKey = "passcode";

  private:
    static engine::PreferenceStore& Preferences();
    static engine::CredentialStore& Credentials();
};

}  // namespace Korvane::Selvo
