#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/BaseMonster.h"
#include "battle/BattleSetup.h"
#include "battle/GameManager.h"
#include "questions/RoomData.h"
#include "support/SceneHarness.h"

namespace Korvane::Cryptsum::testing {

// One monster kind with every list fixed to a single value.
MonsterType Kind(std::int32_t life, MonstersData::SumsType type = MonstersData::SumsType::Sum,
                 MonstersData::SumsLevel level = MonstersData::SumsLevel::Level1,
                 MonstersData::Abilities ability = MonstersData::Abilities::None);
// A wave of that kind: a budget of `monsters` monsters of difficulty life + 1 each.
MonsterWave Wave(const MonsterType& kind, int monsters, float delayBetweenMonsters = 2.0f);

// The real "GameScene" in a headless engine, on a room the test builds, with the
// tutorial already seen and a fixed seed.
class BattleSceneTest : public ::testing::Test {
  protected:
    explicit BattleSceneTest(glm::vec2 screenSize = {1080.0f, 1920.0f});
    ~BattleSceneTest() override;

    // Loads the scene on room_ and steps through the countdown.
    void StartBattle(LevelSettingsData::Mode mode = LevelSettingsData::Mode::Adventure);
    // Steps until this many monsters are alive; they are returned in spawn order.
    std::vector<BaseMonster*> WaitForMonsters(size_t count, int maxFrames = 1200);
    std::vector<BaseMonster*> Monsters() const;

    void TapMonster(const BaseMonster& monster);
    void PressKey(std::int32_t keyNumber);
    void TypeNumber(std::int32_t number);
    // Types the answer of the monster's current shield.
    void Answer(const BaseMonster& monster);
    void StepSeconds(double seconds) { harness_.StepSeconds(seconds); }
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = 1200) {
        return harness_.StepUntil(condition, maxFrames);
    }
    GameManager& manager() const { return *GameManager::Instance(); }
    const BattleOutcome& outcome() const { return BattleSetup::Outcome(); }

    engine::testing::SceneHarness harness_;
    RoomData room_;
};

}  // namespace Korvane::Cryptsum::testing
