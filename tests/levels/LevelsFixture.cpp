/*
 * Gives the level tests a small world of two linked Adventure levels and one Survival level, built
 * from one-monster rooms, and the steps to play through it. The constructor resets state that
 * outlives a test, wires the rooms and levels by pointer, then registers the two scenes and
 * creates the level manager. A test usually calls OpenMenu(), loads a level through manager(),
 * then alternates WinRoom() and GoToNextRoom(). The waiting helpers step the harness and report
 * failure as false or -1.
 */
#include "LevelsFixture.h"

#include "battle/BattleBot.h"
#include "battle/BattleSounds.h"
#include "battle/GameManager.h"
#include "battle/MonsterDifficulty.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "questions/GameRandom.h"
#include "records/AppController.h"
#include "records/Player.h"
#include "scenes/GameScene.h"
#include "services/presentation/DanceMummyButton.h"

namespace Korvane::Cryptsum::testing {

namespace {

// One wave of one monster with a single shield of a level-1 sum.
RoomData OneMonsterRoom(const std::string& name) {
    RoomData room;
    room.name = name;
    room.DelayBetweenMonsterWaves = 1.0f;
    MonsterType kind;
    kind.MonsterLife = {1};
    kind.MoveSpeedMultiplier = {1.0f};
    kind.SumType = {MonstersData::SumsType::Sum};
    kind.SumDifficulty = {MonstersData::SumsLevel::Level1};
    kind.MonsterAbility = {MonstersData::Abilities::None};
    MonsterWave wave;
    wave.DelayBetweenMonsters = 1.0f;
    wave.WaveTotalMonsterDifficulty = 1.0f;
    wave.MaxMonsterDifficulty = 100.0f;
    wave.MonsterTypes = {kind};
    room.MonsterWaves = {wave};
    return room;
}

void BuildBareMenu(engine::Scene&) {}

}  // namespace

LevelsTest::LevelsTest() {
    Selvo::PlayerController::UseMemoryStores();
    Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});  // tutorial seen
    AppController::ResetClassState();
    Selvo::APIController::ResetClassState();
    Player::LogRecordFinished = false;
    // A fixed seed makes each test draw the same random sequence.
    GameRandom::Seed(11);
    BattleSounds::ResetCounts();
    MonsterDifficulty& difficulty = MonsterDifficulty::Shared();
    difficulty = MonsterDifficulty{};
    difficulty.moveSpeed = 1.0f;

    roomA = OneMonsterRoom("roomA");
    roomB = OneMonsterRoom("roomB");
    roomC = OneMonsterRoom("roomC");
    roomA2 = OneMonsterRoom("roomA2");
    roomS = OneMonsterRoom("roomS");
    // The chain is longer than a1 needs: with TotalRooms 1 the level ends in roomB, and roomC is
    // entered only when a test raises TotalRooms to 2.
    roomA.NextRoom = {&roomB};
    roomB.NextRoom = {&roomC};

    a1.name = "A1";
    a1.LevelMode = LevelSettingsData::Mode::Adventure;
    a1.Id = 1;
    a1.TotalRooms = 1;
    a1.FirstRoom = {&roomA};
    a1.NextLevel = &a2;
    a2.name = "A2";
    a2.LevelMode = LevelSettingsData::Mode::Adventure;
    a2.Id = 2;
    a2.Locked = true;
    // Winning a1 raises the unlock counter from 0 to this index.
    a2.Index = 1;
    a2.FirstRoom = {&roomA2};
    s1.name = "S1";
    s1.LevelMode = LevelSettingsData::Mode::Survival;
    s1.Id = 1;
    s1.FirstRoom = {&roomS};

    harness_.Register(LevelManager::kBattleScene, GameScene::Build);
    harness_.Register(LevelManager::kMenuScene, BuildBareMenu);
    engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
}

LevelsTest::~LevelsTest() {
    // The rooms and levels are members of this fixture, so the battle setup is reset before they
    // are destroyed.
    BattleSetup::Configure(nullptr, LevelSettingsData::Mode::Adventure, "");
    AppController::ResetClassState();
    Selvo::APIController::ResetClassState();
}

void LevelsTest::OpenMenu() {
    // The menu as after its first visit, on its buttons (the first visit opens on
    // the marching mummies; MenuTest covers that).
    DanceMummyButton::gameStarted = true;
    harness_.Load(LevelManager::kMenuScene);
    harness_.StepFrames(2);
}

std::string LevelsTest::ActiveScene() {
    return engine::SceneManager::GetActiveScene().name();
}

bool LevelsTest::WaitForScene(const std::string& name, int maxFrames) {
    return harness_.StepUntil([&] { return ActiveScene() == name; }, maxFrames);
}

bool LevelsTest::WaitForBattle() {
    // The scene becomes active before the battle starts, so the second wait holds until the
    // manager exists and GameStarted is set.
    return WaitForScene(LevelManager::kBattleScene) &&
           harness_.StepUntil([] { return GameManager::Instance() && GameManager::GameStarted; },
                              600);
}

std::int32_t LevelsTest::WinRoom() {
    // Failure is -1 because 0 is a valid number of seconds; callers check for at least 0.
    if (!WaitForBattle()) return -1;
    const BattleOutcome outcome = PlayRoom();
    if (!outcome.won) return -1;
    engine::GameObject* win = GameManager::Instance()->gameWinPanel.get();
    if (!harness_.StepUntil([win] { return win->activeInHierarchy(); })) return -1;
    return outcome.seconds;
}

bool LevelsTest::GoToNextRoom() {
    // Taken before the move and watched until it empties. Both rooms use the same scene name, so
    // without this wait WaitForBattle() could succeed at once on the battle just won.
    engine::Ref<GameManager> won = GameManager::Instance();
    manager().NextRoom();
    return harness_.StepUntil([&won] { return !won; });
}

BattleOutcome LevelsTest::PlayRoom(double maxSeconds) {
    BattleBot::Options options;
    options.digitDelay = 0.1;
    BattleBot bot(harness_.driver(), options);
    return bot.Play(maxSeconds);
}

void LevelsTest::AddProfile() {
    engine::GameObject::Create("Profile")->AddComponent<Player>();
    harness_.StepFrames(1);
}

}  // namespace Korvane::Cryptsum::testing
