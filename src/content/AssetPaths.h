#pragma once

#include <filesystem>

namespace Korvane::Cryptsum {

// Where the shipped assets are: the CRYPTSUM_ASSETS environment variable when set and
// not empty, else the folder the build was configured with.
class AssetPaths {
  public:
    static std::filesystem::path AssetsDirectory();
    // The folder given at build time, whatever the environment says.
    static std::filesystem::path BuiltInAssetsDirectory();
};

}  // namespace Korvane::Cryptsum
