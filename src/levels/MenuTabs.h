#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Text.h"

namespace Korvane::Cryptsum {

// The tabs of the main menu: one panel shows at a time, and the tab of the last
// visit opens again when the player comes back from a battle.
class MenuTabs : public engine::Behaviour {
  public:
    // The tab shown last, kept for the process (written by Show).
    static inline int selected = 0;
    std::vector<engine::Ref<engine::GameObject>> panels;
    std::vector<engine::Ref<engine::Image>> tabs;
    std::vector<engine::Ref<engine::Text>> tabLabels;
    // The shown tab's colours and the others'.
    engine::Color onColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color offColor{0.0f, 0.0f, 0.0f, 1.0f};
    engine::Color onTextColor{0.0f, 0.0f, 0.0f, 1.0f};
    engine::Color offTextColor{1.0f, 1.0f, 1.0f, 1.0f};

    void Show(int index);

  protected:
    void Start() override;
};

}  // namespace Korvane::Cryptsum
