#pragma once

#include <optional>
#include <string>

#include "engine/PreferenceStore.h"

namespace platform::desktop {

// Credentials in the desktop's secret service (over D-Bus, through libsecret),
// one item per key under the schema "org.cryptsum.Credentials" with the
// attribute "key". Errors are logged (never the value) and read as "no value".
// Create it only after IsAvailable() said yes: a call on a session without a
// secret service can block.
class SecretServiceCredentialStore final : public engine::CredentialStore {
  public:
    // Whether a secret service answers on the session bus. Returns false at
    // once when there is no session bus address, and gives up after
    // `timeoutMs` when the service does not answer. `reason` says why not.
    static bool IsAvailable(int timeoutMs, std::string* reason);

    std::optional<std::string> Get(const std::string& key) const override;
    void Set(const std::string& key, const std::string& value) override;
    void Erase(const std::string& key) override;
    void EraseAll() override;
};

}  // namespace platform::desktop
