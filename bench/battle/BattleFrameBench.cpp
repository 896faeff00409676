// Cost of one frame of the real "GameScene" in the headless engine: a Survival
// room with 30 monsters walking, four of them selected and locked by a first
// typed digit, the screen tint, corridor scroll and question list all running.
// Only Engine::Step(1/60) is timed. The goal is under 50 us per frame.
//
// Keeping the room alive while timing: the monsters walk slowly (speed 0.02)
// and the next Survival wave is a long way off, so nothing dies and nothing new
// spawns. Every kResetFrames frames the timer is paused and every monster is put
// back near the spawn point, so no monster ever gets near the finish (no sudden
// death, no game over) however many iterations the library runs.
//
// Where the time goes (callgrind on the timed frame alone): about two thirds is
// the engine's interface pass, which lays out every root canvas again each
// frame; a tenth is the buttons' tint; the monsters' own update is under a tenth.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "battle/BaseMonster.h"
#include "battle/BattleSetup.h"
#include "battle/GameManager.h"
#include "battle/MonsterDifficulty.h"
#include "battle/MonsterSpawner.h"
#include "battle/Shield.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "framework/core/PlayerController.h"
#include "platform/headless/HeadlessDriver.h"
#include "questions/GameRandom.h"
#include "questions/RoomData.h"
#include "scenes/GameScene.h"

namespace {

using namespace Korvane::Cryptsum;

constexpr int kMonsters = 30;
constexpr int kSelected = 4;
constexpr int kResetFrames = 2000;
constexpr double kStep = 1.0 / 60.0;

RoomData MakeRoom() {
    MonsterType kind;
    kind.MonsterLife = {3};
    kind.MoveSpeedMultiplier = {1.0f};
    kind.SumType = {MonstersData::SumsType::Sum};
    kind.SumDifficulty = {MonstersData::SumsLevel::Level3};  // two-digit answers
    kind.MonsterAbility = {MonstersData::Abilities::None};
    MonsterWave wave;
    wave.DelayBetweenMonsters = 0.1f;
    // A monster of life 3 weighs 4; the budget is tested before each draw.
    wave.WaveTotalMonsterDifficulty = 4.0f * (static_cast<float>(kMonsters) - 0.5f);
    wave.MaxMonsterDifficulty = 100.0f;
    wave.MonsterTypes = {kind};
    RoomData room;
    room.MonsterWaves = {wave};
    room.DelayBetweenMonsterWaves = 1.0e6f;  // no second wave while timing
    return room;
}

std::vector<BaseMonster*> Alive() {
    std::vector<BaseMonster*> alive;
    for (BaseMonster* m : engine::FindObjectsOfType<BaseMonster>())
        if (!m->defeated) alive.push_back(m);
    return alive;
}

void PutBackNearTheSpawn(const std::vector<BaseMonster*>& monsters) {
    float z = GameScene::kSpawnZ;
    for (BaseMonster* m : monsters) {
        glm::vec3 p = m->transform()->position();
        p.z = z;
        m->transform()->setPosition(p);
        z -= 0.1f;
    }
}

// The timed frame, kept out of line so that a profiler can collect it alone
// (valgrind --tool=callgrind --toggle-collect='*TimedFrame*').
[[gnu::noinline]] void TimedFrame(engine::Engine& engine) {
    engine.Step(kStep);
}

void BM_SurvivalFrame(benchmark::State& state) {
    Korvane::Selvo::PlayerController::UseMemoryStores();
    Korvane::Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});  // no tutorial
    GameRandom::Seed(7);
    MonsterDifficulty::Shared() = MonsterDifficulty{};
    MonsterDifficulty::Shared().moveSpeed = 0.02f;
    RoomData room = MakeRoom();

    auto engine = std::make_unique<engine::Engine>();
    engine::headless::HeadlessDriver driver(*engine, {kStep, {1080.0f, 1920.0f}});
    BattleSetup::Configure(&room, LevelSettingsData::Mode::Survival, "Bench");
    engine::SceneManager::Register(GameScene::kName, GameScene::Build);
    engine::SceneManager::LoadScene(GameScene::kName);
    engine->FlushSceneLoad();
    engine::FindObjectOfType<MonsterSpawner>()->maxMonstersInScene = kMonsters;

    if (!driver.StepUntil([] { return GameManager::GameStarted; }, 600) ||
        !driver.StepUntil([] { return Alive().size() >= kMonsters; }, 60 * 60)) {
        state.SkipWithError("the room did not fill with monsters");
        return;
    }
    std::vector<BaseMonster*> monsters = Alive();
    PutBackNearTheSpawn(monsters);
    GameManager& manager = *GameManager::Instance();
    for (int i = 0; i < kSelected; ++i)
        manager.OnSelectTarget(monsters[static_cast<size_t>(i)]->gameObject());
    // The first digit of a two-digit answer locks the selection without judging it.
    const std::string digits = std::to_string(monsters.front()->currentShield()->CurrentValue());
    if (digits.size() > 1) manager.OnClickKey(digits.front() - '0');
    driver.StepFrames(2);
    if (manager.multipleMonstersList.size() != kSelected) {
        state.SkipWithError("the selection did not hold four monsters");
        return;
    }

    int frames = 0;
    for (auto _ : state) {
        TimedFrame(*engine);
        if (++frames == kResetFrames) {
            state.PauseTiming();
            PutBackNearTheSpawn(monsters);
            frames = 0;
            state.ResumeTiming();
        }
    }
    if (GameManager::IsGameOver || Alive().size() != kMonsters ||
        manager.multipleMonstersList.size() != kSelected)
        state.SkipWithError("the room changed while timing");
    state.counters["monsters"] = static_cast<double>(Alive().size());
    state.counters["locked"] = manager.lockMultipleSelection ? 1.0 : 0.0;
    engine.reset();
    BattleSetup::Configure(nullptr, LevelSettingsData::Mode::Adventure, "");
}
BENCHMARK(BM_SurvivalFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
