#pragma once

#include <filesystem>
#include <ostream>

namespace Korvane::Cryptsum {

// The data check behind the game's --validate-data switch: loads every asset of a
// folder, prints one line per problem and a closing summary.
class DataValidator {
  public:
    // 0 when the set loads cleanly, 1 when there is any problem.
    static int Run(const std::filesystem::path& assetsDir, std::ostream& out);
};

}  // namespace Korvane::Cryptsum
