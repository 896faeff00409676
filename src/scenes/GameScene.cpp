/*
 * Puts a battle together in one pass: it settles which room to play, gathers the data the builders
 * read, has them create the visible parts, then adds the controllers and connects them to those
 * parts. Room, mode and level name travel through the static BattleSetup, while colours, scenery
 * and layout travel in a BattleInputs passed by reference. The builders' results collect in a
 * BattleParts, which the wiring functions only read. The order matters, because later steps take
 * pointers that earlier ones produced.
 */
#include "scenes/GameScene.h"

#include <algorithm>
#include <string>

#include <spdlog/spdlog.h>

#include "battle/BaseMonster.h"
#include "battle/BattleSetup.h"
#include "battle/Controller.h"
#include "battle/GameManager.h"
#include "battle/GameScreenFeedback.h"
#include "battle/MonsterDifficulty.h"
#include "battle/MonsterSpawner.h"
#include "battle/TargetCursor.h"
#include "battle/TimeManager.h"
#include "battle/Tutorial.h"
#include "battle/UILightningVFX.h"
#include "content/GameData.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/LayerMask.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "questions/SumsTemplate.h"
#include "scenes/BattleParts.h"
#include "services/audio/HapticFeedbackManager.h"

namespace Korvane::Cryptsum {

namespace {

using namespace battle_scene;

// The room to play: what BattleSetup names, else the first level of the data set.
void ResolveRoom() {
    // A room that was already chosen wins; the search below is only a fallback.
    if (BattleSetup::room()) return;
    GameData* data = GameData::Shared();
    if (!data) return;
    for (const auto& level : data->Levels()) {
        // Levels without a usable first room are skipped, so the room may come from a later level.
        // If none qualifies, the room stays unset and Build logs it at the end.
        if (!level->FirstRoom.empty() && level->FirstRoom.front()) {
            BattleSetup::Configure(level->FirstRoom.front(), level->LevelMode, level->name);
            return;
        }
    }
}

// The result is null without a data set or when no level has this name, so users of the scenery
// must check it, as the fog choice in AddManager does.
const SceneryData* SceneryFor(const std::string& levelName) {
    GameData* data = GameData::Shared();
    if (!data) return nullptr;
    if (LevelSettingsData* level = data->FindLevel(levelName)) return level->sceneryData;
    return nullptr;
}

// Without a data set (a bare test run) the question types still get apart colours.
const OutlineColorsData& FallbackColours() {
    // Static, so the table is filled once, on the first call, and the address Build stores in
    // BattleInputs stays valid after this function returns.
    static const OutlineColorsData colours = [] {
        OutlineColorsData c;
        c.sumOutlineColor = {0.3f, 0.9f, 0.4f, 1.0f};
        c.subtractionOutlineColor = {0.3f, 0.6f, 1.0f, 1.0f};
        c.divisionOutlineColor = {0.9f, 0.4f, 0.9f, 1.0f};
        c.multiplicationOutlineColor = {1.0f, 0.7f, 0.2f, 1.0f};
        c.exponentialOutlineColor = {1.0f, 0.3f, 0.3f, 1.0f};
        c.sumOutlineDisabledColor = {0.1f, 0.3f, 0.15f, 1.0f};
        c.subtractionOutlineDisabledColor = {0.1f, 0.2f, 0.35f, 1.0f};
        c.divisionOutlineDisabledColor = {0.3f, 0.15f, 0.3f, 1.0f};
        c.multiplicationOutlineDisabledColor = {0.35f, 0.25f, 0.07f, 1.0f};
        c.exponentialOutlineDisabledColor = {0.35f, 0.1f, 0.1f, 1.0f};
        return c;
    }();
    return colours;
}

// Every part the wiring connects.
struct BattleParts {
    WorldParts world;
    CorridorParts corridor;
    EffectParts effects;
    HudParts hud;
    KeyboardParts keyboard;
    BannerParts banners;
    Tutorial* tutorial = nullptr;
    EndPanelParts panels;
};

// Needs the effects and banners built and the difficulty tuned beforehand, since it copies
// pointers and the template name out of them.
MonsterSpawner* AddSpawner(engine::GameObject& battle, const BattleInputs& in,
                           const BattleParts& parts, MonsterDifficulty& difficulty) {
    auto* spawner = battle.AddComponent<MonsterSpawner>();
    spawner->monstersParent = parts.effects.monstersParent->transform();
    spawner->monsterDifficulty = &difficulty;
    spawner->maxMonstersInScene = 6;
    spawner->decreaseSpawnTimeBetweenMonsters = 0.05f;
    spawner->minSpawnTime = 1.5f;
    spawner->waveText = parts.banners.wave;
    spawner->waveTextFadeTime = 0.4f;
    // Monsters are given a path along z at x = 0, from kSpawnZ to kFinishZ. AddManager uses the
    // same kFinishZ as its move limit, so change the two together.
    spawner->FinishPosition = {0.0f, 0.0f, GameScene::kFinishZ};
    spawner->spawnPosition = {0.0f, 0.0f, GameScene::kSpawnZ};
    spawner->spawnPositionXLenght = {-1.6f, 1.6f};
    spawner->spawnPositionXShortLenght = {-1.0f, 1.0f};
    spawner->monsterTemplates = {MummyPrefab(in.colours)};
    // An empty name in the difficulty keeps the name the prefab came with.
    if (!difficulty.monsterTemplate.empty())
        spawner->monsterTemplates.front().name = difficulty.monsterTemplate;
    // Kept last, so the spawner has its parent, difficulty, positions and templates before it is
    // given the room.
    spawner->Setup(BattleSetup::room(), BattleSetup::mode());
    return spawner;
}

// Expects the spawner and picker to exist already, and every panel, text and animator to have been
// built.
GameManager* AddManager(engine::GameObject& battle, const BattleInputs& in,
                        const BattleParts& parts, MonsterSpawner* spawner, Controller* picker) {
    auto* manager = battle.AddComponent<GameManager>();
    manager->monsterMoveLimit = GameScene::kFinishZ;
    manager->monsterSpawner = spawner;
    manager->controller = picker;
    manager->tutorial = parts.tutorial;
    manager->gameOverPanel = parts.panels.gameOver;
    manager->gameWinPanel = parts.panels.gameWin;
    manager->pauseGamePanel = parts.panels.pause;
    manager->keyboardPanel = parts.keyboard.panel->gameObject();
    manager->levelTimerText = parts.hud.timer;
    manager->levelNameText = parts.hud.levelName;
    manager->levelScoreText = parts.panels.score;
    manager->levelHighScoreText = parts.panels.high;
    manager->levelRankText = parts.panels.rank;
    manager->newHighScoreText = parts.panels.newHigh;
    manager->newLeaderText = parts.panels.newLeader;
    manager->levelRoomText = parts.hud.room;
    for (const EndPanelParts::RoomStats& stats : parts.panels.roomStats)
        manager->roomStatsTexts.push_back({stats.seconds, stats.right, stats.wrong, stats.beaten});
    for (engine::Text* star : parts.panels.stars) manager->levelStars.emplace_back(star);
    manager->startCountdownText = parts.banners.countdown;
    manager->countdownFadeAndZoomTime = 0.8f;
    manager->mainCamera = parts.world.camera;
    manager->doorLight = parts.corridor.doorLight;
    manager->gameplayCanvas = parts.hud.canvas;
    manager->flashlightAnimator = parts.world.flashlightAnimator;
    manager->doorAnimator = parts.corridor.doorAnimator;
    manager->delayBeforeAnimation = 1.0f;
    manager->cameraMovingTime = 2.0f;
    // The scenery's fog, but never thicker than MaxFogDensity (at 0.08 a monster at the
    // spawn point, 20.5 from the camera, keeps a fifth of its colour): denser fog hides
    // it and the torches down the corridor.
    const float maxFog = in.layout->corridor.MaxFogDensity;
    // With a limit of 0.08, a scenery fog of 0.05 stays 0.05 and one of 0.12 becomes 0.08. No
    // scenery, or a density of zero or less, gives the limit itself, not a clear corridor.
    manager->fogDensity = in.scenery && in.scenery->FogDensity > 0.0f
                              ? std::min(in.scenery->FogDensity, maxFog)
                              : maxFog;
    // The link runs both ways: the manager received the tutorial above, and the tutorial can only
    // get the manager now that it exists. BuildTutorial must therefore have run before the wiring.
    parts.tutorial->gameManager = manager;
    return manager;
}

// The battle's controllers, wired to the parts they drive.
void WireBattle(const BattleInputs& in, const BattleParts& parts, MonsterDifficulty& difficulty) {
    engine::GameObject* battle = engine::GameObject::Create("Battle");
    auto* picker = battle->AddComponent<Controller>();
    // The picking ray is limited to the monster layer, so monsters must be on kMonsterLayer to be
    // picked.
    picker->raycastHitLayerMask = engine::LayerMask::Of(BaseMonster::kMonsterLayer);
    picker->maxRayDistance = 60.0f;

    // On an object of its own: a second haptics manager destroys its object.
    engine::GameObject::Create("Haptics")->AddComponent<HapticFeedbackManager>();
    battle->AddComponent<TimeManager>()->EnableSlowmotion = true;

    // Keyboard targeting: Tab and the arrows move a cursor over the monsters.
    battle->AddComponent<TargetCursor>()->controller = picker;

    // The spawner comes before the manager and the screen feedback because both store a pointer to
    // it.
    MonsterSpawner* spawner = AddSpawner(*battle, in, parts, difficulty);
    AddManager(*battle, in, parts, spawner, picker);

    // On an object of its own: a won room hides the feedback's object.
    engine::GameObject* feedbackObject = engine::GameObject::Create("ScreenFeedback");
    auto* feedback = feedbackObject->AddComponent<GameScreenFeedback>();
    feedback->screenFeedback = parts.hud.tint;
    feedback->lightningVFX = parts.effects.lightning;
    feedback->monsterSpawner = spawner;
    feedback->screenFlashTime = 0.4f;
    feedback->mainCamera = parts.world.camera->transform();
    feedback->keyboardKeysArray = parts.keyboard.animations;
    feedback->suddenDeath = parts.banners.suddenDeath;
    feedback->suddenDeathText = parts.banners.suddenDeathText;
}

}  // namespace

// Runs the steps in dependency order: room, inputs, difficulty, parts, wiring.
void GameScene::Build(engine::Scene&) {
    engine::LayerMask::SetLayerName(BaseMonster::kMonsterLayer, "Monster");
    // The time scale and the last solutions are static state that outlives a scene, so both are
    // reset here to keep an earlier battle from affecting this one.
    engine::Time::setTimeScale(1.0f);
    SumsTemplate::lastSolutions.clear();
    // Must precede the inputs below: it may set the level name by which the scenery is looked up.
    ResolveRoom();

    GameData* data = GameData::Shared();
    static const LayoutData defaultLayout;
    // Colours and layout always point to something, falling back to the built-in colours and a
    // default layout; only the scenery may be null.
    const BattleInputs in{data ? &data->OutlineColors() : &FallbackColours(),
                          SceneryFor(BattleSetup::levelName()),
                          data ? &data->Layout() : &defaultLayout};
    MonsterDifficulty& difficulty = MonsterDifficulty::Shared();
    // Loaded before WireBattle, because AddSpawner reads the monster template name from it.
    // Without a data set the shared object keeps the values it already has.
    if (data) difficulty.LoadTuning(data->MonsterDifficulty());

    BattleParts parts;
    parts.world = BuildWorld(in);
    parts.corridor = BuildCorridor(in);
    BuildTorches(in);
    parts.effects = BuildEffects(in);
    parts.hud = BuildHud(in);
    // The question row, keyboard and banners are all given this canvas transform, so the HUD has
    // to be built first.
    engine::Transform* ui = parts.hud.canvas->transform();
    BuildQuestionRow(ui, in);
    parts.keyboard = BuildKeyboard(ui, in);
    parts.banners = BuildBanners(ui, in);
    // Takes the monsters' parent from the effects, which must therefore be built earlier.
    parts.tutorial = BuildTutorial(parts.effects.monstersParent);
    parts.panels = BuildEndPanels();
    WireBattle(in, parts, difficulty);

    // A missing room does not stop the build: the scene is still assembled and wired, and only
    // this log entry reports it.
    if (!BattleSetup::room()) spdlog::error("GameScene: no room to play (no data set loaded)");
}

}  // namespace Korvane::Cryptsum
