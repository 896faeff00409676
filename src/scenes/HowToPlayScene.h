#pragma once

namespace engine {
class Scene;
}

namespace Korvane::Cryptsum {

// "HowToPlay": one illustrated card with the rules a new player needs (tap
// monsters, type answers, answers check themselves, C clears, sudden death, and
// the keyboard's way of doing the same), back to the menu by its button or
// Escape. The menu's "?" button opens it; the game's interactive start shows it
// once on its own, to a player who has never seen it nor played a room.
class HowToPlayScene {
  public:
    static constexpr const char* kName = "HowToPlay";
    // Preference key: present (1) once the card has been shown.
    static constexpr const char* kSeenKey = "HowToPlaySeen";

    static void Build(engine::Scene& scene);

    // True for a first launch: the card was never shown and no room was ever
    // played. Only the interactive start asks; scripted runs never show it.
    static bool ShowAtLaunch();
};

}  // namespace Korvane::Cryptsum
