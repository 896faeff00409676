#pragma once

#include <memory>

#include "engine/PreferenceStore.h"
#include "platform/desktop/DataFolder.h"

namespace platform::desktop {

// Picks where credentials are kept on this desktop: the secret service when
// one answers on the session bus, else a private file in the data folder. The
// choice is made once, logged at info level, and never blocks for long.
class CredentialStoreFactory {
  public:
    // How long the secret service may take to answer the availability probe.
    static constexpr int kProbeTimeoutMs = 2000;

    static std::unique_ptr<engine::CredentialStore> Create(const DataFolder& folder);
};

}  // namespace platform::desktop
