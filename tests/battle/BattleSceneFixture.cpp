/*
 * Builds small battle rooms and plays the real battle scene through a headless harness, using the
 * same screen taps a player would make. The constructor resets the state shared between tests,
 * then a test fills room_ and calls StartBattle, which hands the room to the setup and loads the
 * scene. From there, tests wait for monsters, tap one and answer it. An answer is split into
 * digits, and each digit becomes a tap on the centre of its on-screen key.
 */
#include "BattleSceneFixture.h"

#include <algorithm>

#include "battle/BattleBot.h"
#include "battle/BattleKeyboard.h"
#include "battle/BattleSounds.h"
#include "battle/MonsterDifficulty.h"
#include "battle/Shield.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "framework/core/PlayerController.h"
#include "questions/GameRandom.h"
#include "scenes/GameScene.h"

namespace Korvane::Cryptsum::testing {

MonsterType Kind(std::int32_t life, MonstersData::SumsType type, MonstersData::SumsLevel level,
                 MonstersData::Abilities ability) {
    MonsterType kind;
    kind.MonsterLife = {life};
    kind.MoveSpeedMultiplier = {1.0f};
    kind.SumType = {type};
    kind.SumDifficulty = {level};
    kind.MonsterAbility = {ability};
    return kind;
}

MonsterWave Wave(const MonsterType& kind, int monsters, float delayBetweenMonsters) {
    MonsterWave wave;
    wave.DelayBetweenMonsters = delayBetweenMonsters;
    // With the default weights a monster of life L weighs L + 1 (plus 1 if zig-zag);
    // the budget is tested before each draw, so n - 0.5 monsters' worth sends n.
    const float each = static_cast<float>(kind.MonsterLife.front()) + 1.0f;
    // For life 1 and three monsters, each weighs 2 and the budget is 5: the draws at 0, 2 and 4
    // spent pass, and 6 stops the wave.
    wave.WaveTotalMonsterDifficulty = each * (static_cast<float>(monsters) - 0.5f);
    wave.MaxMonsterDifficulty = 100.0f;
    wave.MonsterTypes = {kind};
    return wave;
}

// A frame is 1/60 s, so the frame limits below read as seconds: 600 is 10 s and 1200 is 20 s.
BattleSceneTest::BattleSceneTest(glm::vec2 screenSize) : harness_(1.0 / 60.0, screenSize) {
    Selvo::PlayerController::UseMemoryStores();
    Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});
    GameRandom::Seed(7);
    BattleSounds::ResetCounts();
    MonsterDifficulty& difficulty = MonsterDifficulty::Shared();
    // The shared difficulty outlives a test, so a speed set by one test would otherwise carry over
    // into the next.
    difficulty = MonsterDifficulty{};
    difficulty.moveSpeed = 1.0f;
    room_.DelayBetweenMonsterWaves = 1.0f;
}

BattleSceneTest::~BattleSceneTest() {
    // The setup was given a pointer to room_, which dies with this fixture, so it is replaced by
    // null.
    BattleSetup::Configure(nullptr, LevelSettingsData::Mode::Adventure, "");
}

void BattleSceneTest::StartBattle(LevelSettingsData::Mode mode) {
    BattleSetup::Configure(&room_, mode, "Test Level");
    harness_.Load(GameScene::kName, GameScene::Build);
    // A fatal assertion leaves only this helper; the calling test carries on after it.
    ASSERT_TRUE(harness_.StepUntil([] { return GameManager::GameStarted; }, 600));
}

std::vector<BaseMonster*> BattleSceneTest::Monsters() const {
    std::vector<BaseMonster*> alive;
    for (BaseMonster* m : engine::FindObjectsOfType<BaseMonster>())
        if (!m->defeated) alive.push_back(m);
    return alive;
}

std::vector<BaseMonster*> BattleSceneTest::WaitForMonsters(size_t count, int maxFrames) {
    // After a timeout the failure is recorded and the returned list can be shorter than count.
    EXPECT_TRUE(harness_.StepUntil([&] { return Monsters().size() >= count; }, maxFrames));
    return Monsters();
}

void BattleSceneTest::TapMonster(const BaseMonster& monster) {
    auto point = BattleBot::TapPoint(monster);
    ASSERT_TRUE(point.has_value()) << "monster not tappable";
    harness_.Tap(*point);
}

void BattleSceneTest::PressKey(std::int32_t keyNumber) {
    auto* keyboard = engine::FindObjectOfType<BattleKeyboard>();
    ASSERT_NE(keyboard, nullptr);
    engine::Button* key = keyboard->Key(keyNumber);
    ASSERT_NE(key, nullptr);
    harness_.Tap(BattleBot::ScreenCenter(*key->GetComponent<engine::RectTransform>()));
}

void BattleSceneTest::TypeNumber(std::int32_t number) {
    for (char c : std::to_string(number)) PressKey(c - '0');
}

void BattleSceneTest::Answer(const BaseMonster& monster) {
    ASSERT_TRUE(monster.currentShield());
    TypeNumber(monster.currentShield()->CurrentValue());
}

}  // namespace Korvane::Cryptsum::testing
