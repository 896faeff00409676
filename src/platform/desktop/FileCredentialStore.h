#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/PreferenceStore.h"

namespace platform::desktop {

// Credentials in a JSON object file that only the user can read (mode 0600),
// normally "credentials.json" in the data folder: the backend used where no
// secret service answers. The file is read once when the store opens; every
// change rewrites it atomically (temporary file, sync, rename), so a crash
// leaves either the old or the new map. An unreadable or malformed file is moved
// aside with a warning and the store starts empty. Values are never logged.
class FileCredentialStore final : public engine::CredentialStore {
  public:
    static constexpr const char* kFileName = "credentials.json";

    explicit FileCredentialStore(std::filesystem::path file);

    const std::filesystem::path& FilePath() const { return file_; }

    std::optional<std::string> Get(const std::string& key) const override;
    void Set(const std::string& key, const std::string& value) override;
    void Erase(const std::string& key) override;
    void EraseAll() override;

  private:
    void Load();
    void Save();

    std::filesystem::path file_;
    std::map<std::string, std::string> values_;
};

}  // namespace platform::desktop
