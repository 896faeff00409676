#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Text.h"

// The main menu's "Show Mummy" / "Show Menu" button: hides the menu's buttons
// so the marching mummies can be watched, and brings them back. The first time
// the menu opens in the life of the program it opens on the mummies; later
// visits open on the menu as built. Put it on the object of the button it
// answers (its clicks toggle).
class DanceMummyButton : public engine::Behaviour {
  public:
    static constexpr const char* kShowMenu = "Show Menu";
    static constexpr const char* kShowMummy = "Show Mummy";

    // Set once the menu has first woken in this process; never cleared.
    static inline bool gameStarted = false;

    engine::Ref<engine::Text> buttonText;
    std::vector<engine::Ref<engine::GameObject>> uiButtons;
    bool showingDance = false;

    // With active, hides uiButtons and offers "Show Menu"; otherwise shows them
    // and offers "Show Mummy".
    void ShowDance(bool active);
    // The button's click: the other of the two.
    void ToggleDance() { ShowDance(!showingDance); }

  protected:
    void Awake() override;
};
