#pragma once

namespace engine {
class Scene;
}

namespace Korvane::Cryptsum {

// "RoomMenu": the main menu, built in code. Four tabs: the Adventure levels as a
// chain of level buttons (locked ones shown locked, stars once earned), the
// Survival levels, and the training screen with its sliders, and the server's events. Buttons to
// screens the game has not registered are left out. The builder also makes sure the level manager
// and the shared data set are there.
class RoomMenuScene {
  public:
    static constexpr const char* kName = "RoomMenu";

    // Names of the tab buttons ("<mode>Tab", as the autoplay looks them up).
    static constexpr const char* kAdventureTab = "AdventureTab";
    static constexpr const char* kSurvivalTab = "SurvivalTab";
    static constexpr const char* kTrainingTab = "TrainingTab";
    static constexpr const char* kEventsTab = "EventsTab";

    static void Build(engine::Scene& scene);
};

}  // namespace Korvane::Cryptsum
