/*
 * Routes preference reads and writes by key: text under the credential key goes to the credential
 * store, other text to the preference store. One static Stores object holds the pointers in use,
 * which start at in-memory stores, so calls work before UseStores. A passcode found only in the
 * plain store is moved across by the first GetPref that asks for it.
 */
#include "framework/core/PlayerController.h"

#include <memory>

namespace Korvane::Selvo {

namespace {

struct Stores {
    // The owned stores come before the raw pointers because members are initialised in declaration
    // order and the pointers are taken from them.
    std::unique_ptr<engine::MemoryPreferenceStore> ownPreferences =
        std::make_unique<engine::MemoryPreferenceStore>();
    std::unique_ptr<engine::MemoryCredentialStore> ownCredentials =
        std::make_unique<engine::MemoryCredentialStore>();
    engine::PreferenceStore* preferences = ownPreferences.get();
    engine::CredentialStore* credentials = ownCredentials.get();
};

Stores& Installed() {
    // Built on first use, so a call made during static initialisation elsewhere still finds it
    // ready.
    static Stores stores;
    return stores;
}

bool IsCredential(const std::string& pref) {
    return pref == PlayerController::kCredentialKey;
}

}  // namespace

void PlayerController::UseStores(engine::PreferenceStore& preferences,
                                 engine::CredentialStore& credentials) {
    Installed().preferences = &preferences;
    Installed().credentials = &credentials;
}

void PlayerController::UseMemoryStores() {
    Stores& stores = Installed();
    // Replacing the owned stores destroys the old ones, so the raw pointers are aimed at the new
    // ones below.
    stores.ownPreferences = std::make_unique<engine::MemoryPreferenceStore>();
    stores.ownCredentials = std::make_unique<engine::MemoryCredentialStore>();
    stores.preferences = stores.ownPreferences.get();
    stores.credentials = stores.ownCredentials.get();
}

engine::PreferenceStore& PlayerController::Preferences() {
    return *Installed().preferences;
}
engine::CredentialStore& PlayerController::Credentials() {
    return *Installed().credentials;
}

std::string PlayerController::GetPref(const std::string& pref) {
    if (!IsCredential(pref)) return Preferences().GetString(pref);
    if (auto stored = Credentials().Get(pref)) return *stored;
    // An earlier version kept the passcode in the plain preferences: move it.
    if (!Preferences().HasKey(pref)) return {};
    std::string old = Preferences().GetString(pref);
    // The credential is written before the plain copy is deleted; if the write throws, the old
    // passcode is still there.
    Credentials().Set(pref, old);
    Preferences().DeleteKey(pref);
    return old;
}

std::int32_t PlayerController::GetInt(const std::string& pref) {
    return Preferences().GetInt(pref);
}

float PlayerController::GetFloat(const std::string& pref) {
    return Preferences().GetFloat(pref);
}

std::optional<nlohmann::ordered_json> PlayerController::GetObj(const std::string& pref) {
    const std::string text = GetPref(pref);
    if (text.empty()) return std::nullopt;
    // The false argument turns parse exceptions off; malformed text comes back as a discarded
    // value, tested next.
    auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

void PlayerController::Set(const std::string& pref, const std::string& value) {
    if (IsCredential(pref)) {
        Credentials().Set(pref, value);
        // No copy of the credential may stay behind in the plain store.
        if (Preferences().HasKey(pref)) Preferences().DeleteKey(pref);
        return;
    }
    Preferences().SetString(pref, value);
}

void PlayerController::Set(const std::string& pref, float value) {
    Preferences().SetFloat(pref, value);
}

void PlayerController::Set(const std::string& pref, std::int32_t value) {
    Preferences().SetInt(pref, value);
}

bool PlayerController::HasKey(const std::string& pref) {
    // A passcode still waiting in the plain store also counts as present, since GetPref would find
    // it there.
    if (IsCredential(pref) && Credentials().Get(pref)) return true;
    return Preferences().HasKey(pref);
}

engine::OutboxStore& PlayerController::Outbox() {
    return Preferences().Outbox();
}

void PlayerController::DeleteAll() {
    Preferences().DeleteAll();
    // The passcode lives outside the preference store, so clearing that store alone would leave it
    // behind.
    Credentials().Erase(kCredentialKey);
}

}  // namespace Korvane::Selvo
