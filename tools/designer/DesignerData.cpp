/*
 * Gives the designer commands a shared way to load the game data and look up a level, turning each
 * failure into a message and an exit status.
 */
#include "DesignerData.h"

#include <vector>

#include "content/AssetPaths.h"
#include "content/GameData.h"

namespace Korvane::Cryptsum {

LevelSettingsData* LoadDesignerLevel(const std::string& name, std::ostream& err, int& status) {
    std::vector<DataProblem> problems;
    if (!GameData::LoadShared(AssetPaths::AssetsDirectory(), &problems)) {
        err << "cannot load the data assets from " << AssetPaths::AssetsDirectory().string()
            << "\n";
        // The individual problems are listed under the general message, so a broken asset can be
        // found from the output.
        for (const DataProblem& p : problems) err << "  " << p.ToString() << "\n";
        status = 1;
        return nullptr;
    }
    LevelSettingsData* level = GameData::Shared()->FindLevel(name);
    if (!level) {
        err << "no level named \"" << name << "\"\n";
        status = 2;
        return nullptr;
    }
    status = 0;
    return level;
}

}  // namespace Korvane::Cryptsum
