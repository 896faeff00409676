#pragma once

#include <cstdint>

#include "content/LevelSettingsData.h"
#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/Ref.h"
#include "engine/Text.h"

namespace Korvane::Cryptsum {

// A menu button that starts one level. It respects the unlock counter: a locked
// level whose Index the counter has not reached cannot be pressed. Optional
// displays show the lock and the stars earned on the level, kept current while the
// menu is open (the profile may load after the menu). Lives with its menu scene.
class LevelButton : public engine::Behaviour {
  public:
    LevelSettingsData* level = nullptr;
    engine::Ref<engine::Button> button;
    // Shown while the level is locked (optional).
    engine::Ref<engine::GameObject> lockedDisplay;
    // Five stars, the earned ones lit (optional).
    engine::Ref<engine::Text> starsText;

    // Starts a non-event run of the level through the level manager.
    void LoadLevel(LevelSettingsData* level);

    // Whether the button lets the player start its level now.
    bool IsUsable() const;
    // The stars shown: the profile's stars on the level, 0 to 5.
    std::int32_t ShownStars() const { return shownStars_; }

    // "★★☆☆☆" markup for a count of stars out of five.
    static std::string StarsMarkup(std::int32_t stars);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void RefreshStars();
    std::int32_t shownStars_ = -1;
};

}  // namespace Korvane::Cryptsum
