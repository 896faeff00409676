#pragma once

#include <filesystem>

namespace Korvane::Cryptsum {

// Where the shipped assets are. The first of these wins:
//  1. the CRYPTSUM_ASSETS environment variable, when set and not empty (the game
//     also sets it from the settings' "assets" entry): an explicit choice always
//     wins, so tests and players can point any build or install elsewhere;
//  2. the installed folder beside the running program (../share/cryptsum from its
//     bin folder), when it holds a data folder: an installed or relocated game
//     starts without settings;
//  3. the folder the build was configured with (the source tree's assets).
class AssetPaths {
  public:
    static std::filesystem::path AssetsDirectory();
    // The folder given at build time, whatever the environment says.
    static std::filesystem::path BuiltInAssetsDirectory();
    // The installed assets' folder for the running program, or empty when the
    // program's own path is unknown or that folder holds no data.
    static std::filesystem::path InstalledAssetsDirectory();
};

}  // namespace Korvane::Cryptsum
