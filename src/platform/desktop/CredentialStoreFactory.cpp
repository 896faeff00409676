/*
 * Picks a credential store by trying the secret service, then a file in the data folder, then
 * memory. Each step is reached only when the one before it is unusable, and the reason from the
 * probe is carried into the later log lines.
 */
#include "platform/desktop/CredentialStoreFactory.h"

#include <spdlog/spdlog.h>

#include "platform/desktop/FileCredentialStore.h"
#include "platform/desktop/SecretServiceCredentialStore.h"

namespace platform::desktop {

std::unique_ptr<engine::CredentialStore> CredentialStoreFactory::Create(const DataFolder& folder) {
    std::string reason;
    if (SecretServiceCredentialStore::IsAvailable(kProbeTimeoutMs, &reason)) {
        spdlog::info("credentials are kept in the desktop secret service");
        return std::make_unique<SecretServiceCredentialStore>();
    }
    // A folder that failed to open still has a path, so Ok() must be checked before File() is
    // used.
    if (!folder.Ok()) {
        spdlog::error(
            "credentials are kept in memory only and will not survive this run (secret service "
            "unavailable: {}; {})",
            reason, folder.Error());
        return std::make_unique<engine::MemoryCredentialStore>();
    }
    std::filesystem::path file = folder.File(FileCredentialStore::kFileName);
    spdlog::info("credentials are kept in the private file {} (secret service unavailable: {})",
                 file.string(), reason);
    return std::make_unique<FileCredentialStore>(file);
}

}  // namespace platform::desktop
