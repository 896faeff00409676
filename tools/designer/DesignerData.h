#pragma once

#include <ostream>
#include <string>

#include "content/LevelSettingsData.h"

namespace Korvane::Cryptsum {

// Loads the shared data set (once) and finds a level by its asset name for a
// designer subcommand. On failure writes the reason to err, sets status to the
// subcommand's exit status (1: the data did not load, 2: no such level) and
// returns null.
LevelSettingsData* LoadDesignerLevel(const std::string& name, std::ostream& err, int& status);

}  // namespace Korvane::Cryptsum
