/*
 * Chooses the data folder's path from the override and the environment, then makes sure the folder
 * exists. Open asks Resolve for the path and does the disk work itself; a failure it detects is
 * returned as text inside the DataFolder.
 */
#include "platform/desktop/DataFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

namespace platform::desktop {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::filesystem::path HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // An unset or empty HOME falls back to the user's entry in the password database.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

}  // namespace

std::filesystem::path DataFolder::Resolve(const std::string& overridePath) {
    if (!overridePath.empty()) return overridePath;
    if (std::string dir = Env("CRYPTSUM_DATA_DIR"); !dir.empty()) return dir;
    // The base directory convention accepts only absolute paths here.
    if (std::filesystem::path xdg = Env("XDG_DATA_HOME"); xdg.is_absolute())
        return xdg / "cryptsum";
    // An unset, empty or relative XDG_DATA_HOME lands here, since none of these gives an absolute
    // path.
    std::filesystem::path home = HomeFolder();
    if (home.empty()) return {};
    return home / ".local" / "share" / "cryptsum";
}

DataFolder DataFolder::Open(const std::string& overridePath) {
    std::filesystem::path path = Resolve(overridePath);
    if (path.empty())
        return DataFolder(path, "no data folder: neither HOME nor a data path is set");

    std::error_code ec;
    // An existing folder is used as it stands; its permissions are not changed.
    if (std::filesystem::is_directory(path, ec)) return DataFolder(path, {});
    if (std::filesystem::exists(path, ec)) {
        return DataFolder(path,
                          fmt::format("data folder {} exists but is not a folder", path.string()));
    }
    // mkdir makes only the last folder of a path, so the parents must exist first. A bare relative
    // name has no parent to create.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            return DataFolder(path, fmt::format("cannot create {}: {}", path.parent_path().string(),
                                                ec.message()));
        }
    }
    // EEXIST is accepted below, as another process may have created the folder since the check
    // above.
    if (::mkdir(path.c_str(), S_IRWXU) == 0) {
        // mkdir honours the umask; the new folder must end up exactly owner-only.
        ::chmod(path.c_str(), S_IRWXU);
    } else if (errno != EEXIST) {
        return DataFolder(path,
                          fmt::format("cannot create {}: {}", path.string(), std::strerror(errno)));
    }
    return DataFolder(path, {});
}

}  // namespace platform::desktop
