#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::desktop {

// File operations for the small files of the data folder that hold private
// data (credentials, the settings with the app account). Nothing here throws:
// each operation reports failure through its result and an error text.
class PrivateFile {
  public:
    // Replaces `file` with `contents` so that a reader sees either the old file
    // or the new one, never a part: the bytes go to a fresh temporary file in
    // the same folder, created 0600 and exclusively, which is synced and renamed
    // over `file`. The result keeps mode 0600.
    static bool WriteAtomically(const std::filesystem::path& file, const std::string& contents,
                                std::string* error);

    // Reads the whole file. std::nullopt when it does not exist or cannot be
    // read; `error` is left empty when it simply does not exist.
    static std::optional<std::string> Read(const std::filesystem::path& file, std::string* error);

    // Renames a damaged file to "<name>.corrupt-YYYYMMDD-HHMMSS" (UTC; a counter
    // is added when that name is taken) so that it can still be inspected, and
    // returns the new path. std::nullopt when the rename failed.
    static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file,
                                                          std::string* error);
};

}  // namespace platform::desktop
