#include "content/AssetPaths.h"

#include <cstdlib>
#include <system_error>

#ifndef CRYPTSUM_DEFAULT_ASSETS_DIR
#define CRYPTSUM_DEFAULT_ASSETS_DIR "assets"
#endif

// The assets' install folder relative to the programs' install folder, as the
// build's install rules lay them out.
#ifndef CRYPTSUM_RELATIVE_ASSETS_DIR
#define CRYPTSUM_RELATIVE_ASSETS_DIR "../share/cryptsum"
#endif

namespace Korvane::Cryptsum {

namespace {

std::filesystem::path InstalledCandidate() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.empty()) return {};
    std::filesystem::path dir =
        (self.parent_path() / CRYPTSUM_RELATIVE_ASSETS_DIR).lexically_normal();
    if (!std::filesystem::is_directory(dir / "data", error)) return {};
    return dir;
}

}  // namespace

std::filesystem::path AssetPaths::BuiltInAssetsDirectory() {
    return CRYPTSUM_DEFAULT_ASSETS_DIR;
}

std::filesystem::path AssetPaths::InstalledAssetsDirectory() {
    // The program does not move while it runs: looked up once.
    static const std::filesystem::path installed = InstalledCandidate();
    return installed;
}

std::filesystem::path AssetPaths::AssetsDirectory() {
    const char* overridden = std::getenv("CRYPTSUM_ASSETS");
    if (overridden != nullptr && *overridden != '\0') return overridden;
    if (std::filesystem::path installed = InstalledAssetsDirectory(); !installed.empty())
        return installed;
    return BuiltInAssetsDirectory();
}

}  // namespace Korvane::Cryptsum
