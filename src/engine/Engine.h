#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/PointerEvent.h"
#include "engine/Prefab.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

namespace engine {

class Behaviour;
class Component;
class GameObject;
class RoutineScheduler;
class Scene;
class Transform;
class TweenManager;

// The one current engine: scenes, objects' lifecycle, the clock, input queues,
// routines and tweens. A program (or a test) creates one and destroys it at the
// end; all registries live inside it, so nothing leaks from one engine to the
// next. Only one may exist at a time.
//
// One Step(realDeltaSeconds) is one frame, in this order:
//  1. the clock advances (clamp, time scale);
//  2. queued key, text and pointer events become this frame's input, and the
//     onInput hook runs (pointer routing, key routing);
//  3. Start of behaviours enabled since the last frame;
//  4. Update;
//  5. routines waiting for a frame, for scaled or real seconds, or a condition;
//  6. tweens (scaled or unscaled);
//  7. LateUpdate;
//  8. the onRender hook (the platform draws);
//  9. routines waiting for the end of the frame;
// 10. objects and components queued by Destroy;
// 11. a scene load requested during the frame.
class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The current engine; null when none exists.
    static Engine* current() { return current_; }
    // The current engine; aborts with a log line when none exists.
    static Engine& Get();

    // `idleSeconds`: the part of the real time the platform slept on purpose
    // while nothing was due (see Time::State::Advance).
    void Step(double realDeltaSeconds, double idleSeconds = 0.0);
    // True when the last Step ran anything beyond the behaviours' updates:
    // input, a behaviour's Start, a routine, a tween, a destroy, a scene load,
    // or a RequestFrame. A frame after it may show what it changed, so a
    // platform that sleeps while the picture stands still runs another frame.
    bool frameWasBusy() const { return busy_; }
    // Asks for a frame soon: for code whose change the engine cannot see (a
    // behaviour's update that will act on something from outside, a reply
    // handed over by another thread). Callable from any thread; it wakes a
    // sleeping platform loop through the wake hook.
    static void RequestFrame();
    // Asks for a frame within `realSeconds` of real time from the last frame
    // (from the game's thread): for code that acts at a time of its own in a
    // behaviour's update or a frame hook rather than in a routine.
    void RequestFrameIn(double realSeconds);
    // Real seconds from the last frame until a requested frame is due;
    // infinity when none is.
    double secondsUntilRequestedFrame() const { return frameDueAt_ - clock_.realtime; }
    // The platform's way to be woken (thread-safe, as SDL's event push);
    // null for none.
    static void SetWakeHook(void (*hook)());
    // Between frames, while the platform sleeps: true when a frame is due
    // without input, because a routine's condition holds with the clock
    // `realElapsed` seconds on, or a frame was requested. Runs no game code
    // but the conditions.
    bool PeekWaits(double realElapsed);
    // Applies a pending scene load now (used at start-up, before the first frame).
    bool FlushSceneLoad();

    void SetApplicationPaused(bool paused);
    void SetApplicationFocus(bool focused);
    bool applicationPaused() const { return paused_; }
    bool applicationFocused() const { return focused_; }
    // Set by Application::Quit; the platform's loop ends when it sees it.
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }
    // Facts about the program (see Application).
    struct AppInfo {
        std::string version;
        std::string platform;
        std::string deviceModel;
    };
    AppInfo& appInfo() { return appInfo_; }

    Input& input() { return input_; }
    Time::State& clock() { return clock_; }
    const Time::State& clock() const { return clock_; }

    // Pointer events: the platform queues them; during the onInput hook of the
    // next frame they are this frame's pointerEvents().
    void QueuePointerEvent(const PointerEvent& event) { queuedPointers_.push_back(event); }
    const std::vector<PointerEvent>& pointerEvents() const { return framePointers_; }
    glm::vec2 screenSize() const { return screenSize_; }
    void setScreenSize(glm::vec2 size) { screenSize_ = size; }

    // Hooks that other parts of the engine and the platform register into.
    Event<>& onInput() { return onInput_; }
    Event<>& onRender() { return onRender_; }

    RoutineScheduler& routines() { return *routines_; }
    TweenManager& tweens() { return *tweens_; }

    // Scenes.
    Scene& activeScene() { return *activeScene_; }
    Scene& persistentScene() { return *persistentScene_; }
    // Loaded scenes: the persistent one first, then the active one.
    std::vector<Scene*> loadedScenes() const;
    bool isBuilding() const { return buildDepth_ > 0; }

  private:
    friend class GameObject;
    friend class Transform;
    friend class Behaviour;
    friend class SceneManager;
    friend class RoutineScheduler;
    friend void Destroy(Object*);
    friend void DestroyImmediate(Object*);
    friend void DontDestroyOnLoad(Object*);
    friend GameObject* Instantiate(const Prefab&, Transform*);
    friend std::vector<Component*> detail::FindComponents(const std::type_info*);
    friend const std::vector<const std::vector<Component*>*>& detail::ComponentClasses();

    // Lifecycle internals.
    GameObject* CreateObject(std::string name, Transform* parent);
    void RegisterComponent(Component* component, const std::type_info& type);
    void UnregisterComponent(Component* component);
    void OnComponentAdded(Component* component);
    // Brings every behaviour of the subtree in line with its object's state:
    // Awake when first active, OnEnable/OnDisable as needed; stops routines of
    // objects that went inactive.
    void RefreshSubtree(GameObject* root);
    void RefreshObject(GameObject* object);
    void SyncBehaviour(Behaviour* behaviour);
    void SetLive(Behaviour* behaviour, bool live);
    void BeginBuild();
    void EndBuild();
    void QueueDestroy(Object* object);
    void DestroyObjectNow(GameObject* object);
    void DestroyComponentNow(Component* component, bool detach);
    void FinishComponent(Component* component);
    void ProcessDestroyQueue();
    void ApplySceneLoad(const std::string& name);
    void CompactUpdateList();
    std::vector<Ref<Behaviour>> LiveBehaviours() const;
    void AddToUpdate(Behaviour* behaviour);
    void RemoveFromUpdate(Behaviour* behaviour);
    void RunStartPhase();
    // Marks this frame's pointer events primary or not (see PointerEvent).
    void MarkPrimaryPointers();
    void SetSceneRecursive(GameObject* object, Scene* scene);
    void MakePersistent(GameObject* object);
    void DetachFromParentOrScene(GameObject* object);

    static Engine* current_;

    Time::State clock_;
    Input input_;
    std::vector<PointerEvent> queuedPointers_;
    std::vector<PointerEvent> framePointers_;
    // The finger that went down while no other finger was down, until it lifts;
    // none (-1) while no finger is down or the primary one has lifted.
    int primaryTouch_ = -1;
    std::vector<int> touchesDown_;
    glm::vec2 screenSize_{1080.0f, 1920.0f};
    Event<> onInput_;
    Event<> onRender_;
    bool paused_ = false;
    bool focused_ = true;
    bool quitRequested_ = false;
    bool busy_ = true;
    double frameDueAt_ = std::numeric_limits<double>::infinity();
    AppInfo appInfo_{"0.1.0", "Linux", "desktop"};

    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TweenManager> tweens_;

    // Scenes.
    std::map<std::string, SceneBuilder> builders_;
    std::unique_ptr<Scene> persistentScene_;
    std::unique_ptr<Scene> activeScene_;
    std::optional<std::string> pendingLoad_;
    Event<Scene&> sceneLoaded_;
    int nextSceneHandle_ = 1;

    // Components by exact class, each list in creation order.
    std::map<std::type_index, std::vector<Component*>> registry_;
    uint64_t nextSerial_ = 1;

    // Behaviours in the update loop, and those waiting for Start.
    std::vector<Behaviour*> updateList_;
    bool updateListDirty_ = false;
    std::vector<Ref<Behaviour>> startQueue_;

    // Builds in progress and the objects whose components wait for their end.
    int buildDepth_ = 0;
    std::vector<std::shared_ptr<GameObject>> buildPending_;

    std::vector<std::shared_ptr<Object>> destroyQueue_;
};

}  // namespace engine
