/*
 * Loads the data assets of a folder, prints each problem on its own line and ends with a summary,
 * returning 0 or 1 as an exit code.
 */
#include "content/DataValidator.h"

#include <fmt/format.h>

#include "content/GameData.h"

namespace Korvane::Cryptsum {

int DataValidator::Run(const std::filesystem::path& assetsDir, std::ostream& out) {
    GameData::LoadResult result = GameData::Load(assetsDir);
    for (const DataProblem& problem : result.problems) out << problem.ToString() << '\n';
    if (!result.Ok()) {
        out << fmt::format("{} problem(s) in the data assets under {}\n", result.problems.size(),
                           assetsDir.string());
        return 1;
    }
    // Reached only after the Ok check, which is why the data can be read here.
    out << fmt::format("data assets under {} are valid: {} level(s), {} room(s), {} scenery\n",
                       assetsDir.string(), result.data->Levels().size(),
                       result.data->Rooms().size(), result.data->Sceneries().size());
    return 0;
}

}  // namespace Korvane::Cryptsum
