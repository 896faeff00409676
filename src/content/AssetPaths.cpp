#include "content/AssetPaths.h"

#include <cstdlib>

#ifndef CRYPTSUM_DEFAULT_ASSETS_DIR
#define CRYPTSUM_DEFAULT_ASSETS_DIR "assets"
#endif

namespace Korvane::Cryptsum {

std::filesystem::path AssetPaths::BuiltInAssetsDirectory() {
    return CRYPTSUM_DEFAULT_ASSETS_DIR;
}

std::filesystem::path AssetPaths::AssetsDirectory() {
    const char* overridden = std::getenv("CRYPTSUM_ASSETS");
    if (overridden != nullptr && *overridden != '\0') return overridden;
    return BuiltInAssetsDirectory();
}

}  // namespace Korvane::Cryptsum
