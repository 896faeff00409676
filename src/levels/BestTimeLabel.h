#pragma once

#include <cstdint>
#include <string>

#include "content/LevelSettingsData.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Text.h"

namespace Korvane::Cryptsum {

// Keeps a Survival level button's best time current (the profile may load later).
class BestTimeLabel : public engine::Behaviour {
  public:
    LevelSettingsData* level = nullptr;
    engine::Ref<engine::Text> text;

    // Best time of a Survival level as minutes and seconds.
    static std::string Clock(std::int32_t seconds);

  protected:
    void Update() override;
};

}  // namespace Korvane::Cryptsum
