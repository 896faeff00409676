/*
 * Binds the rank's two fields to their names in the data.
 */
#include "records/PlayerRankData.h"

namespace Korvane::Cryptsum {

void PlayerRankData::MapProperties(Korvane::Selvo::PropertyList& properties) {
    properties("Id", Id)("Name", Name);
}

}  // namespace Korvane::Cryptsum
