#pragma once

#include <string>

#include "scenes/GameConfig.h"

namespace engine {
class AudioMixer;
class Transform;
}  // namespace engine

namespace Korvane::Cryptsum {

// The settings screen, reached from the main menu's gear: the three volumes and
// the notifications switch (SettingsMenu over the game's mixer), and the player's
// display and comfort choices (full screen, large text, reduced motion, the
// colour-blind outline palette), each stored and in effect as soon as it changes.
// Back by its button or Escape.
class SettingsScene {
  public:
    static constexpr const char* kName = "Settings";

    static void Build(const GameConfig& config);

    // Puts the stored choices into effect: the mixer's volumes (when a mixer is
    // given), the full-screen request, reduced motion, the outline palette and the
    // text size. The game's first scene calls it, so they hold from the start.
    static void ApplyStoredChoices(engine::AudioMixer* mixer);

    // Puts the main menu's corner buttons on its canvas: the gear opening this
    // screen, and the share button handing out `shareMessage` with its toast.
    // The share button at the left end and the gear at `right` (a fraction of the
    // width), both at the height `y`.
    static void AddMenuButtons(engine::Transform* menu, float right = 1.0f, float y = 0.925f);
    // The invitation the menu shares; the scenes' registration sets it from the
    // settings. Kept for the process.
    static inline std::string shareMessage = GameConfig::kDefaultShareMessage;
    // The row the keyboard's focus is on (-1: none yet). Kept for the process.
    static inline int keyboardFocus = -1;
};

}  // namespace Korvane::Cryptsum
