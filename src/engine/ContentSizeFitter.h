#pragma once

#include "engine/Behaviour.h"

namespace engine {

// Resizes its element to its content: on each fitted axis the size becomes the
// element's preferred (or minimum) size at every layout pass.
class ContentSizeFitter : public Behaviour {
  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    FitMode fit(int axis) const { return axis == 0 ? horizontalFit : verticalFit; }
};

}  // namespace engine
