#pragma once

#include "engine/Behaviour.h"

namespace engine {

// Overrides what layouts see of an element: preferred and minimum sizes (a
// negative value means "not set": the element's own measure is used), the
// share of spare space it takes (flexible), or leaving it out of layouts.
class LayoutElement : public Behaviour {
  public:
    bool ignoreLayout = false;
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;
};

}  // namespace engine
