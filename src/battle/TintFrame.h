#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Image.h"
#include "engine/Ref.h"

namespace Korvane::Cryptsum {

// Shows the colour the screen feedback sets on its (sizeless) tint image on the
// edges of the screen, so the middle of the corridor stays clear.
class TintFrame : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> source;
    std::vector<engine::Ref<engine::Image>> edges;

  protected:
    void LateUpdate() override;
};

}  // namespace Korvane::Cryptsum
