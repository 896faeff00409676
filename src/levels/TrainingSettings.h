#pragma once

#include <cstdint>

#include "content/LevelSettingsData.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Slider.h"
#include "questions/MonstersData.h"
#include "questions/RoomData.h"

namespace Korvane::Cryptsum {

// The training screen: the player composes a practice room (question types and
// their levels, wave and spawn times, speed, how fast they rise, zig-zag) and
// starts it. Confirming rewrites the first room of the training level in place;
// that room belongs to the data set, so the next visit starts from it. Every
// training monster carries one question. Lives with the menu scene.
//
// Each slider the player moves is also kept in the preference store under its
// key below (kept across launches), and the screen comes back with the sliders
// as the player left them, whether or not the room was started since.
class TrainingSettings : public engine::Behaviour {
  public:
    LevelSettingsData* trainingSettings = nullptr;
    engine::Ref<engine::Slider> waveTimeSlider;
    engine::Ref<engine::Slider> monsterSpawnSlider;
    engine::Ref<engine::Slider> monsterSpeedSlider;
    engine::Ref<engine::Slider> monsterSpawnIncreaseSlider;
    engine::Ref<engine::Slider> monsterSpeedIncreaseSlider;
    engine::Ref<engine::Slider> movePatternSlider;
    engine::Ref<engine::Slider> sumSlider;
    engine::Ref<engine::Slider> subtractionSlider;
    engine::Ref<engine::Slider> multiplicationSlider;
    engine::Ref<engine::Slider> divisionSlider;
    engine::Ref<engine::Slider> exponentialSlider;
    // The preference keys of the sliders (listed in docs/SETTINGS.md).
    static constexpr const char* kSumsKey = "TrainingSums";
    static constexpr const char* kSubtractionsKey = "TrainingSubtractions";
    static constexpr const char* kMultiplicationsKey = "TrainingMultiplications";
    static constexpr const char* kDivisionsKey = "TrainingDivisions";
    static constexpr const char* kPowersKey = "TrainingPowers";
    static constexpr const char* kWaveSecondsKey = "TrainingWaveSeconds";
    static constexpr const char* kSpawnSecondsKey = "TrainingSpawnSeconds";
    static constexpr const char* kSpawnRiseKey = "TrainingSpawnRise";
    static constexpr const char* kSpeedKey = "TrainingSpeed";
    static constexpr const char* kSpeedRiseKey = "TrainingSpeedRise";
    static constexpr const char* kMovementKey = "TrainingMovement";

    // The training level's first room, taken when the screen wakes.
    RoomData* roomData = nullptr;

    // Rewrites the room from the sliders (the confirm control's action).
    void SetSettings();
    // SetSettings, then starts the training level through the level manager.
    void ConfirmAndStart();

    // Puts the sliders at the values the room holds now, then at the values the
    // player last left them at where the preference store has them (brought into
    // each slider's range), without notifying.
    void ShowRoom();

  protected:
    void Awake() override;
    // From here on every move of a slider is remembered.
    void Start() override;

  private:
    struct RememberedSlider {
        engine::Ref<engine::Slider> TrainingSettings::*slider;
        const char* key;
    };
    static const RememberedSlider kRemembered[11];

    void RestoreRemembered();
    void RememberAll() const;
    void SetNewMonsterType(MonstersData::SumsType sumType, MonstersData::SumsLevel sumLevel);
    static float Value(const engine::Ref<engine::Slider>& slider);
};

}  // namespace Korvane::Cryptsum
