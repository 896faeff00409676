#pragma once

#include <cstdint>
#include <string>

#include "framework/data/BaseObject.h"

namespace Korvane::Cryptsum {

// One named rank of the shipped rank table; the player's rank id (from the
// overall best) picks one.
class PlayerRankData : public Korvane::Selvo::BaseObject {
  public:
    std::int32_t Id = 0;
    std::string Name;

  protected:
    void MapProperties(Korvane::Selvo::PropertyList& properties) override;
};

}  // namespace Korvane::Cryptsum
