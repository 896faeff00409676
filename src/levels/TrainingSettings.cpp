/*
 * Turns the training sliders into a monster wave and back. Awake takes the room, ShowRoom fills
 * the sliders from it and then from the preference store, and ConfirmAndStart writes the sliders
 * into the room through SetSettings before loading the level. Both directions use one scale, so a
 * change to how SetSettings or SetNewMonsterType encodes a slider needs the opposite change in
 * ShowRoom. A slider that is not set counts as 0 when read and is skipped when written.
 */
#include "levels/TrainingSettings.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "framework/core/PlayerController.h"
#include "levels/LevelManager.h"

namespace Korvane::Cryptsum {

using SumsType = MonstersData::SumsType;
using SumsLevel = MonstersData::SumsLevel;

using Selvo::PlayerController;

// Start, RememberAll and RestoreRemembered all loop over this table, so a new remembered slider
// needs a row here and a larger array size both here and in the header.
const TrainingSettings::RememberedSlider TrainingSettings::kRemembered[11] = {
    {&TrainingSettings::sumSlider, kSumsKey},
    {&TrainingSettings::subtractionSlider, kSubtractionsKey},
    {&TrainingSettings::multiplicationSlider, kMultiplicationsKey},
    {&TrainingSettings::divisionSlider, kDivisionsKey},
    {&TrainingSettings::exponentialSlider, kPowersKey},
    {&TrainingSettings::waveTimeSlider, kWaveSecondsKey},
    {&TrainingSettings::monsterSpawnSlider, kSpawnSecondsKey},
    {&TrainingSettings::monsterSpawnIncreaseSlider, kSpawnRiseKey},
    {&TrainingSettings::monsterSpeedSlider, kSpeedKey},
    {&TrainingSettings::monsterSpeedIncreaseSlider, kSpeedRiseKey},
    {&TrainingSettings::movePatternSlider, kMovementKey},
};

void TrainingSettings::Awake() {
    if (trainingSettings && !trainingSettings->FirstRoom.empty())
        roomData = trainingSettings->FirstRoom.front();
}

void TrainingSettings::Start() {
    for (const RememberedSlider& remembered : kRemembered) {
        engine::Slider* slider = (this->*remembered.slider).get();
        if (!slider) continue;
        const char* key = remembered.key;
        slider->onValueChanged().Add(this,
                                     [key](float value) { PlayerController::Set(key, value); });
    }
}

void TrainingSettings::RememberAll() const {
    for (const RememberedSlider& remembered : kRemembered)
        if (const engine::Slider* slider = (this->*remembered.slider).get())
            PlayerController::Set(remembered.key, slider->value());
}

void TrainingSettings::RestoreRemembered() {
    for (const RememberedSlider& remembered : kRemembered) {
        engine::Slider* slider = (this->*remembered.slider).get();
        if (!slider || !PlayerController::HasKey(remembered.key)) continue;
        const float value = PlayerController::GetFloat(remembered.key);
        // std::clamp would let a NaN through, since its comparisons with NaN are false, so
        // non-finite values are dropped and the slider keeps what it has.
        if (!std::isfinite(value)) continue;
        // A value from an older build or an edited store may lie outside the range.
        slider->SetValueWithoutNotify(std::clamp(value, slider->minValue(), slider->maxValue()));
    }
}

float TrainingSettings::Value(const engine::Ref<engine::Slider>& slider) {
    return slider ? slider->value() : 0.0f;
}

void TrainingSettings::SetSettings() {
    if (!roomData || roomData->MonsterWaves.empty()) {
        spdlog::error("training: the training level has no room with a wave to compose");
        return;
    }
    MonsterWave& wave = roomData->MonsterWaves.front();
    roomData->IsTraining = true;
    roomData->DelayBetweenMonsterWaves = Value(waveTimeSlider);
    wave.DelayBetweenMonsters = Value(monsterSpawnSlider);
    roomData->SpawnTimeIncreasePercentage =
        static_cast<std::int32_t>(Value(monsterSpawnIncreaseSlider));
    roomData->MonsterSpeedIncreasePercentage =
        static_cast<std::int32_t>(Value(monsterSpeedIncreaseSlider));
    // The wave is rebuilt from nothing; otherwise the kinds from the last confirm would pile up.
    wave.MonsterTypes.clear();

    const std::pair<const engine::Ref<engine::Slider>*, SumsType> types[] = {
        {&sumSlider, SumsType::Sum},
        {&subtractionSlider, SumsType::Subtraction},
        {&multiplicationSlider, SumsType::Multiplication},
        {&divisionSlider, SumsType::Division},
        {&exponentialSlider, SumsType::Exponential},
    };
    bool allZero = true;
    for (const auto& [slider, type] : types) {
        const float value = Value(*slider);
        if (value != 0.0f) allZero = false;
        // A slider at 0 leaves its question type out, and level n maps to enum value n - 1: a
        // slider at 3 gives 2.
        if (value > 0.0f)
            SetNewMonsterType(type, static_cast<SumsLevel>(static_cast<std::int32_t>(value) - 1));
    }
    // With all five types at 0 the wave would be left with no monster kinds, so it gets
    // first-level sums.
    if (allZero) SetNewMonsterType(SumsType::Sum, SumsLevel::Level1);
    trainingSettings->FirstRoom.front() = roomData;
    // The listeners from Start save only sliders that move; this also stores the ones left
    // untouched.
    RememberAll();
}

void TrainingSettings::SetNewMonsterType(SumsType sumType, SumsLevel sumLevel) {
    MonsterType kind;
    kind.MonsterLife = {1};
    // At 0 the multiplier keeps the value a new MonsterType starts with.
    if (Value(monsterSpeedSlider) > 0.0f) kind.MoveSpeedMultiplier = {Value(monsterSpeedSlider)};
    if (Value(movePatternSlider) == 0.0f) kind.MonsterAbility = {MonstersData::Abilities::None};
    kind.SumDifficulty = {sumLevel};
    kind.SumType = {sumType};
    roomData->MonsterWaves.front().MonsterTypes.push_back(std::move(kind));
}

void TrainingSettings::ConfirmAndStart() {
    SetSettings();
    if (LevelManager* manager = LevelManager::Instance()) manager->LoadLevel(trainingSettings, 0);
}

// The store is applied last, so a remembered value wins over the room's. Setting without notifying
// keeps this fill from triggering the saving listeners that Start adds.
void TrainingSettings::ShowRoom() {
    if (!roomData || roomData->MonsterWaves.empty()) {
        RestoreRemembered();
        return;
    }
    const MonsterWave& wave = roomData->MonsterWaves.front();
    auto put = [](engine::Ref<engine::Slider>& slider, float value) {
        if (slider) slider->SetValueWithoutNotify(value);
    };
    put(waveTimeSlider, roomData->DelayBetweenMonsterWaves);
    put(monsterSpawnSlider, wave.DelayBetweenMonsters);
    put(monsterSpawnIncreaseSlider, static_cast<float>(roomData->SpawnTimeIncreasePercentage));
    put(monsterSpeedIncreaseSlider, static_cast<float>(roomData->MonsterSpeedIncreasePercentage));
    float speed = 0.0f;
    bool zigzag = false;
    float levels[5] = {0, 0, 0, 0, 0};
    for (const MonsterType& kind : wave.MonsterTypes) {
        // When kinds differ, the last one that has a multiplier sets the speed slider; if none has
        // one, it goes to 0.
        if (!kind.MoveSpeedMultiplier.empty()) speed = kind.MoveSpeedMultiplier.front();
        // Only a first ability of None counts as no zig-zag; an empty list counts as zig-zag.
        // SetNewMonsterType likewise writes None only when the pattern slider is 0.
        if (kind.MonsterAbility.empty() ||
            kind.MonsterAbility.front() != MonstersData::Abilities::None)
            zigzag = true;
        if (kind.SumType.empty() || kind.SumDifficulty.empty()) continue;
        // Reverses the n - 1 of SetSettings: enum value 2 puts the slider back at 3. The question
        // type's enum value is the array index, so it must stay from 0 to 4.
        levels[static_cast<int>(kind.SumType.front())] =
            static_cast<float>(static_cast<int>(kind.SumDifficulty.front()) + 1);
    }
    put(monsterSpeedSlider, speed);
    put(movePatternSlider, zigzag ? 1.0f : 0.0f);
    put(sumSlider, levels[static_cast<int>(SumsType::Sum)]);
    put(subtractionSlider, levels[static_cast<int>(SumsType::Subtraction)]);
    put(divisionSlider, levels[static_cast<int>(SumsType::Division)]);
    put(multiplicationSlider, levels[static_cast<int>(SumsType::Multiplication)]);
    put(exponentialSlider, levels[static_cast<int>(SumsType::Exponential)]);
    RestoreRemembered();
}

}  // namespace Korvane::Cryptsum
