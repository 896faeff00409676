#pragma once

#include "engine/Behaviour.h"
#include "engine/EventSystemHandlers.h"

namespace Korvane::Selvo {

// Makes the links of the rich text on the same object clickable: a click on a
// <link="address"> span opens its address in the system browser. Only web
// addresses are opened (see OpenURL). The text must be a raycast target.
class Hyperlink : public engine::Behaviour, public engine::IPointerClickHandler {
  public:
    void OnPointerClick(engine::PointerEventData& data) override;
};

}  // namespace Korvane::Selvo
