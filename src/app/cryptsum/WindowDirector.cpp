#include "app/cryptsum/WindowDirector.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <vector>

#include "battle/BaseMonster.h"
#include "battle/BattleBot.h"
#include "battle/BattleKeyboard.h"
#include "battle/BattleSetup.h"
#include "battle/GameManager.h"
#include "battle/Shield.h"
#include "content/GameData.h"
#include "content/LevelSettingsData.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "levels/LevelManager.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlApp.h"
#include "scenes/HowToPlayScene.h"
#include "scenes/Scenes.h"

namespace Korvane::Cryptsum {

namespace {

bool ActiveSceneIs(const char* name) {
    return engine::SceneManager::GetActiveScene().name() == name;
}

// The Adventure level with the lowest Id: the one a new player starts with.
LevelSettingsData* FirstAdventureLevel() {
    const GameData* data = GameData::Shared();
    if (!data) return nullptr;
    LevelSettingsData* first = nullptr;
    for (const auto& level : data->Levels())
        if (level->LevelMode == LevelSettingsData::Mode::Adventure &&
            (!first || level->Id < first->Id))
            first = level.get();
    return first;
}

// The renderer of the game's window (the process opens exactly one).
SDL_Renderer* WindowRenderer() {
    return platform::sdl::SdlApp::CurrentRenderer();
}

}  // namespace

WindowDirector::WindowDirector(engine::Engine& engine, Options options)
    : engine_(engine), options_(std::move(options)), random_(options_.seed) {
    inputHook_ = engine_.onInput().Add([this] { FrameStart(); });
    renderHook_ = engine_.onRender().Add([this] { FrameEnd(); });
}

WindowDirector::~WindowDirector() {
    engine_.onInput().Remove(inputHook_);
    engine_.onRender().Remove(renderHook_);
    LogBattleRate();
}

bool WindowDirector::IsKnownScene(const std::string& name) {
    return name.empty() || name == LevelManager::kBattleScene ||
           engine::SceneManager::IsRegistered(name);
}

double WindowDirector::Elapsed() const {
    return std::chrono::duration<double>(Clock::now() - options_.launch).count();
}

// Runs as a frame begins, after the platform presented the previous one and
// before the queued pointer events are routed.
void WindowDirector::FrameStart() {
    if (framesDrawn_ >= 1 && !firstFrameLogged_) {
        firstFrameLogged_ = true;
        spdlog::info("first frame drawn after {:.0f} ms", ElapsedMs());
    }
    if (menuShown_ && !menuLogged_) {
        menuLogged_ = true;
        spdlog::info("the menu takes input after {:.0f} ms", ElapsedMs());
    }
}

// Runs after every behaviour's update of the frame, just before it is drawn.
void WindowDirector::FrameEnd() {
    if (done_) return;
    ++framesDrawn_;
    if (!menuShown_ && ActiveSceneIs(Scenes::kRoomMenu)) menuShown_ = true;
    if (menuLogged_ && !sceneOpened_) OpenScene();
    if (options_.demo && ActiveSceneIs(LevelManager::kBattleScene)) PlayBattle();

    if (options_.afterSeconds > 0.0 && Elapsed() >= options_.afterSeconds) {
        done_ = true;
        if (!options_.screenshotPath.empty()) {
            if (SaveScreenshot()) {
                spdlog::info("screenshot saved to {} after {:.0f} ms", options_.screenshotPath,
                             ElapsedMs());
            } else {
                spdlog::error("the screenshot could not be saved to {}", options_.screenshotPath);
                exitCode_ = 1;
            }
        }
        engine_.RequestQuit();
    } else if (options_.afterSeconds > 0.0) {
        // A window that sleeps while its picture stands still wakes for it.
        engine_.RequestFrameIn(options_.afterSeconds - Elapsed());
    }
}

void WindowDirector::OpenScene() {
    sceneOpened_ = true;
    const std::string& scene = options_.scene;
    if (scene == LevelManager::kBattleScene || (scene.empty() && options_.demo)) {
        LevelManager* levels = LevelManager::Instance();
        LevelSettingsData* level = FirstAdventureLevel();
        if (!levels || !level || !levels->LoadLevel(level, 0)) {
            spdlog::error("the first Adventure level could not be started");
            exitCode_ = 1;
            engine_.RequestQuit();
            return;
        }
        spdlog::info("opened {} after {:.0f} ms", level->name, ElapsedMs());
    } else if (!scene.empty() && scene != Scenes::kRoomMenu) {
        engine::SceneManager::LoadScene(scene);
    } else if (scene.empty() && !options_.demo && options_.afterSeconds <= 0.0 &&
               HowToPlayScene::ShowAtLaunch()) {
        // A player's own first start (no scene, bot or timed screenshot asked
        // for): the how-to-play card once, before the menu.
        engine::SceneManager::LoadScene(HowToPlayScene::kName);
    }
}

void WindowDirector::Tap(float x, float y) {
    engine_.QueuePointerEvent({engine::PointerEvent::Kind::Down, {x, y}, 0});
    pointerX_ = x;
    pointerY_ = y;
    pointerDown_ = true;
}

// One step of the bot per frame: lift a finger put down last frame, select the
// monsters nearest the finish, or type the next digit of the highlighted one.
void WindowDirector::PlayBattle() {
    if (pointerDown_) {
        engine_.QueuePointerEvent({engine::PointerEvent::Kind::Up, {pointerX_, pointerY_}, 0});
        pointerDown_ = false;
        return;
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    GameManager* manager = GameManager::Instance();
    if (!manager || !GameManager::GameStarted) return;
    if (!battleSeen_) {
        battleSeen_ = true;
        battleStart_ = Elapsed();
        battleStartFrame_ = framesDrawn_;
    }
    if (BattleSetup::Outcome().finished) {
        if (!outcomeLogged_) {
            outcomeLogged_ = true;
            spdlog::info("demo battle over after {:.0f} ms: {}", ElapsedMs(),
                         BattleSetup::Outcome().won ? "won" : "lost");
            LogBattleRate();
        }
        return;
    }
    auto alive = [](const BaseMonster* m) {
        return m && m->gameObject()->activeInHierarchy() && !m->defeated && !m->reachTarget &&
               m->gameObject()->layer() == BaseMonster::kMonsterLayer;
    };

    const int selectedCount = static_cast<int>(manager->multipleMonstersList.size());
    if (!manager->lockMultipleSelection &&
        selectedCount < std::min(4, manager->maxMonstersSelectables)) {
        std::vector<BaseMonster*> candidates;
        for (BaseMonster* m : engine::FindObjectsOfType<BaseMonster>()) {
            const bool selected = std::any_of(
                manager->multipleMonstersList.begin(), manager->multipleMonstersList.end(),
                [m](const engine::Ref<BaseMonster>& s) { return s.get() == m; });
            if (alive(m) && !selected) candidates.push_back(m);
        }
        std::sort(candidates.begin(), candidates.end(), [](BaseMonster* a, BaseMonster* b) {
            return a->transform()->position().z < b->transform()->position().z;
        });
        for (BaseMonster* m : candidates) {
            if (auto point = BattleBot::TapPoint(*m)) {
                Tap(point->x, point->y);
                waitFrames_ = 1;
                // A person reads the question before typing.
                nextKeyAt_ = std::max(nextKeyAt_, Elapsed() + options_.digitDelay);
                return;
            }
        }
    }

    if (Elapsed() < nextKeyAt_) return;
    engine::Button* key = BattleBot::NextKey(options_.errorRate, random_);
    if (!key) return;
    const glm::vec2 point = BattleBot::ScreenCenter(*key->GetComponent<engine::RectTransform>());
    Tap(point.x, point.y);
    nextKeyAt_ = Elapsed() + options_.digitDelay;
}

void WindowDirector::LogBattleRate() {
    if (!battleSeen_ || battleStartFrame_ == 0) return;
    const double seconds = Elapsed() - battleStart_;
    const std::uint64_t frames = framesDrawn_ - battleStartFrame_;
    if (seconds > 0.0)
        spdlog::info("battle frames: {} in {:.2f} s ({:.1f} per second)", frames, seconds,
                     static_cast<double>(frames) / seconds);
    battleStartFrame_ = 0;
}

// Draws the current frame into the window's back buffer and reads it back; the
// platform then draws the same frame again and presents it.
bool WindowDirector::SaveScreenshot() {
    SDL_Renderer* renderer = WindowRenderer();
    if (!renderer) return false;
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return false;
    // A second drawer over the window's renderer, gone again before the window.
    platform::sdl::SceneRenderer capture(renderer);
    capture.Draw(width, height);
    return capture.SaveScreenshot(options_.screenshotPath, width, height);
}

}  // namespace Korvane::Cryptsum
