#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::desktop {

// The folder where the game keeps the player's files: preferences, the
// credential file, settings, the log and the embedded server's data. It is
// chosen once at start-up, in this order: a path given by the program (for
// example its --data option), the environment variable CRYPTSUM_DATA_DIR,
// $XDG_DATA_HOME/cryptsum, and ~/.local/share/cryptsum. A missing folder is
// created with mode 0700 (its parents with the usual mode).
class DataFolder {
  public:
    // Picks the folder and creates it when missing. Check Ok(): when the folder
    // cannot be created, Error() says why and Path() is still the chosen path.
    static DataFolder Open(const std::string& overridePath = {});

    // The path Open would use, without touching the disk.
    static std::filesystem::path Resolve(const std::string& overridePath = {});

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path File(std::string_view name) const { return path_ / name; }
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

  private:
    DataFolder(std::filesystem::path path, std::string error)
        : path_(std::move(path)), error_(std::move(error)) {}

    std::filesystem::path path_;
    std::string error_;
};

}  // namespace platform::desktop
