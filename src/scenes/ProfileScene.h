#pragma once

namespace engine {
class Scene;
struct Prefab;
}  // namespace engine

namespace Korvane::Cryptsum {

// "Profile": the player's own screen, built in code. The name field with its
// rename feedback, the summary of stars, completion and overall score, one card
// per board where the player has a score (each opens its board), and the
// two-step reset and the profile deletion. Escape and the back button return to
// the main menu.
class ProfileScene {
  public:
    static constexpr const char* kName = "Profile";

    static void Build(engine::Scene& scene);
    // The performance card ("performanceDisplay" in the template registry).
    static engine::Prefab CardTemplate();
};

}  // namespace Korvane::Cryptsum
