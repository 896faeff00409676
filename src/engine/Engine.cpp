/*
 * Drives the frame loop and carries objects and their behaviours from creation through Awake,
 * Start and updates to destruction. Changes of state meet in SyncBehaviour and SetLive, which
 * compare flags kept on the behaviour and call a hook only when a flag changes; RefreshSubtree
 * applies this to a hierarchy. Creation between BeginBuild and EndBuild puts off Awake until the
 * outermost build ends, and QueueDestroy puts off destruction to the end of the frame. Hooks can
 * create, disable or destroy objects in the middle of a walk, so lists are walked by index or from
 * copies, owners are held, and state is checked again after a callback.
 */
#include "engine/Engine.h"

#include "engine/Application.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <spdlog/spdlog.h>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/RoutineScheduler.h"
#include "engine/Scene.h"
#include "engine/TweenManager.h"

namespace engine {

Engine* Engine::current_ = nullptr;

namespace {
// Stored in updateIndex_ while a behaviour has no slot in updateList_.
constexpr uint32_t kNoIndex = ~0u;

// Shares ownership of an object known by raw pointer, so that it outlives hooks or list erasures
// that may drop its last owner. The object must already be owned by a shared_ptr.
std::shared_ptr<GameObject> Hold(GameObject* go) {
    return std::static_pointer_cast<GameObject>(go->shared_from_this());
}
}  // namespace

Engine::Engine() {
    if (current_) {
        spdlog::critical("a second engine was created while another one exists");
        std::abort();
    }
    current_ = this;
    routines_ = std::make_unique<RoutineScheduler>();
    tweens_ = std::make_unique<TweenManager>();
    // The persistent scene takes handle 1 and the first active scene 2; later scenes count up.
    // EndBuild sorts by handle, so persistent roots come before those of the active scene.
    persistentScene_ = std::make_unique<Scene>("DontDestroyOnLoad", nextSceneHandle_++);
    persistentScene_->loaded_ = true;
    activeScene_ = std::make_unique<Scene>("", nextSceneHandle_++);
    activeScene_->loaded_ = true;
}

// Each DestroyObjectNow takes its root out of roots_, which is what ends the loop. current_ is
// cleared last, so hooks that run here can still call Get.
Engine::~Engine() {
    // Objects go first, with their hooks, while routines, tweens and the clock
    // still exist for them.
    for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
        while (!scene->roots_.empty()) DestroyObjectNow(scene->roots_.back().get());
    }
    destroyQueue_.clear();
    buildPending_.clear();
    startQueue_.clear();
    updateList_.clear();
    tweens_->Clear();
    routines_.reset();
    tweens_.reset();
    activeScene_.reset();
    persistentScene_.reset();
    current_ = nullptr;
}

Engine& Engine::Get() {
    if (!current_) {
        spdlog::critical("the engine was used while none exists");
        std::abort();
    }
    return *current_;
}

std::vector<Scene*> Engine::loadedScenes() const {
    return {persistentScene_.get(), activeScene_.get()};
}

// ---- frame ----------------------------------------------------------------

void Engine::MarkPrimaryPointers() {
    // Example: finger 3 goes down alone and leads; finger 5 joins and does not. Finger 3 lifts, so
    // primaryTouch_ becomes -1, yet finger 7 landing now is not primary either, because 5 is still
    // in touchesDown_. Only once 5 and 7 have lifted can a new finger lead.
    for (PointerEvent& e : framePointers_) {
        if (e.pointerId == PointerEvent::kMouse) {
            e.primary = true;
            continue;
        }
        const auto down = std::find(touchesDown_.begin(), touchesDown_.end(), e.pointerId);
        switch (e.kind) {
            case PointerEvent::Kind::Down:
                // A finger that goes down while none is down leads; one added to a
                // finger already down never does, even once the first has lifted.
                if (touchesDown_.empty()) primaryTouch_ = e.pointerId;
                // A repeated down event for the same finger must not add a second entry: Up erases
                // just one, and the leftover would keep later fingers from leading.
                if (down == touchesDown_.end()) touchesDown_.push_back(e.pointerId);
                e.primary = primaryTouch_ == e.pointerId;
                break;
            case PointerEvent::Kind::Move:
                e.primary = primaryTouch_ == e.pointerId;
                break;
            case PointerEvent::Kind::Up:
                // Marked before primaryTouch_ is reset, so the leading finger's own up event still
                // counts as primary.
                e.primary = primaryTouch_ == e.pointerId;
                if (down != touchesDown_.end()) touchesDown_.erase(down);
                if (primaryTouch_ == e.pointerId) primaryTouch_ = -1;
                break;
        }
    }
}

namespace {

// Kept outside the engine object and atomic, so RequestFrame works from any thread and without a
// current engine.
std::atomic<bool> frameRequested{false};
std::atomic<void (*)()> wakeHook{nullptr};

}  // namespace

void Engine::RequestFrame() {
    // The flag is set before the hook runs, so a loop woken by it already finds the request.
    frameRequested.store(true);
    // The hook is read once into a local; a SetWakeHook(nullptr) on another thread cannot fall
    // between the test and the call.
    if (void (*hook)() = wakeHook.load()) hook();
}

void Engine::SetWakeHook(void (*hook)()) {
    wakeHook.store(hook);
}

void Engine::RequestFrameIn(double realSeconds) {
    // The earliest request wins: at realtime 10, asking for 5 and then 2 seconds leaves 12, and
    // asking for 8 after that changes nothing. A negative delay counts as zero.
    frameDueAt_ = std::min(frameDueAt_, clock_.realtime + std::max(0.0, realSeconds));
}

// Only reads the request flag, so the next Step still sees it. For the conditions, the clock is
// moved forward, shown to the scheduler and then restored, so peeking repeatedly does not add up
// time.
bool Engine::PeekWaits(double realElapsed) {
    if (frameRequested.load()) return true;
    if (!routines_->waitsOnConditions()) return false;
    // The conditions see the clock as the next frame would.
    const Time::State kept = clock_;
    clock_.Advance(realElapsed, realElapsed);
    --clock_.frameCount;
    // Passes the old frame count with the advanced times, since no new frame has begun. The second
    // SetNow below puts the scheduler back in step with the restored clock.
    routines_->SetNow(kept.frameCount, clock_.time, clock_.realtime);
    const bool held = routines_->PeekConditions();
    clock_ = kept;
    routines_->SetNow(clock_.frameCount, clock_.time, clock_.realtime);
    return held;
}

void Engine::Step(double realDeltaSeconds, double idleSeconds) {
    clock_.Advance(realDeltaSeconds, idleSeconds);
    routines_->SetNow(clock_.frameCount, clock_.time, clock_.realtime);
    // The count of resumes is compared at the end of the step, which shows whether any routine ran
    // in between.
    const uint64_t resumes = routines_->resumes();
    const bool due = clock_.realtime >= frameDueAt_;
    if (due) frameDueAt_ = std::numeric_limits<double>::infinity();
    // Work must be noted before the phases below consume it: a tween that finishes in this step,
    // for example, would no longer show in TotalActive afterwards. The later checks add work that
    // was created during the frame.
    bool busy = due || frameRequested.exchange(false) || input_.hasQueued() ||
                !queuedPointers_.empty() || !startQueue_.empty() || !destroyQueue_.empty() ||
                pendingLoad_.has_value() || tweens_->TotalActive() > 0;

    input_.BeginFrame();
    // Swapping reuses both buffers. The clear then drops last frame's events, which the swap has
    // handed back, and events queued from here on wait for the next step.
    framePointers_.swap(queuedPointers_);
    queuedPointers_.clear();
    MarkPrimaryPointers();
    onInput_.Invoke();

    RunStartPhase();

    // The count is fixed before the loop because an Update may enable a behaviour that has already
    // started, which appends it. That one gets its first Update next frame, but LateUpdate takes a
    // new count and includes it. Slots emptied during the loop are null and skipped.
    const size_t updateCount = updateList_.size();
    for (size_t i = 0; i < updateCount; ++i)
        if (Behaviour* b = updateList_[i]) b->Update();

    routines_->RunFrameWaits(clock_.frameCount, clock_.time, clock_.realtime);
    tweens_->Update(clock_.deltaTime, clock_.unscaledDeltaTime);

    const size_t lateCount = updateList_.size();
    for (size_t i = 0; i < lateCount; ++i)
        if (Behaviour* b = updateList_[i]) b->LateUpdate();

    busy = busy || tweens_->TotalActive() > 0 || !startQueue_.empty();
    onRender_.Invoke();
    routines_->RunEndOfFrame(clock_.frameCount);
    // Checked before the queue and the pending load are worked off below, as both would look empty
    // afterwards.
    busy = busy || !destroyQueue_.empty() || pendingLoad_.has_value();
    ProcessDestroyQueue();
    // Compaction moves entries, so it has to stay outside the update loops, which rely on fixed
    // positions.
    CompactUpdateList();
    FlushSceneLoad();
    busy_ = busy || routines_->resumes() != resumes;
}

bool Engine::FlushSceneLoad() {
    if (!pendingLoad_) return false;
    // The request is taken out before the load runs, so a load asked for by the new scene's own
    // hooks is kept as a new request instead of being wiped. The result is true even if the name
    // turns out to be unknown.
    std::string name = std::move(*pendingLoad_);
    pendingLoad_.reset();
    ApplySceneLoad(name);
    return true;
}

void Engine::RunStartPhase() {
    // The size is read again on each pass, so behaviours that become live during another's Start
    // are started in the same phase.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Ref<Behaviour> ref = startQueue_[i];
        Behaviour* b = ref.get();
        if (!b) continue;
        b->pendingStart_ = false;
        // A behaviour disabled while it waited is dropped here with started_ still false; SetLive
        // queues it again when it is next enabled.
        if (!b->live_ || b->started_) continue;
        b->started_ = true;
        b->Start();
        // Start may destroy or disable its own behaviour, so both are checked before it joins the
        // update loop. If it was only disabled, SetLive adds it on the next enable.
        if (ref && b->live_) AddToUpdate(b);
    }
    startQueue_.clear();
}

void Engine::AddToUpdate(Behaviour* b) {
    if (b->updateIndex_ != kNoIndex) return;
    b->updateIndex_ = static_cast<uint32_t>(updateList_.size());
    updateList_.push_back(b);
}

// Empties the slot instead of erasing it, so a running update loop neither skips a neighbour nor
// loses its place, and the other behaviours' updateIndex_ values stay right.
void Engine::RemoveFromUpdate(Behaviour* b) {
    if (b->updateIndex_ == kNoIndex) return;
    updateList_[b->updateIndex_] = nullptr;
    b->updateIndex_ = kNoIndex;
    updateListDirty_ = true;
}

// Closes the gaps in order and renumbers: A, null, B becomes A, B, with B's updateIndex_ going
// from 2 to 1.
void Engine::CompactUpdateList() {
    if (!updateListDirty_) return;
    updateListDirty_ = false;
    size_t out = 0;
    for (size_t i = 0; i < updateList_.size(); ++i) {
        if (Behaviour* b = updateList_[i]) {
            b->updateIndex_ = static_cast<uint32_t>(out);
            updateList_[out++] = b;
        }
    }
    updateList_.resize(out);
}

// The registry groups components by class, so sorting by serial restores creation order: serials 1
// and 4 of one class and 2 of another come out as 1, 2, 4. Refs are returned because a hook may
// destroy a behaviour later in the list.
std::vector<Ref<Behaviour>> Engine::LiveBehaviours() const {
    std::vector<Behaviour*> found;
    for (auto& [type, list] : registry_)
        for (Component* c : list)
            if (auto* b = dynamic_cast<Behaviour*>(c); b && b->live_) found.push_back(b);
    std::sort(found.begin(), found.end(),
              [](Behaviour* a, Behaviour* b) { return a->serial() < b->serial(); });
    return {found.begin(), found.end()};
}

void Engine::SetApplicationPaused(bool paused) {
    paused_ = paused;
    for (auto& ref : LiveBehaviours())
        if (Behaviour* b = ref.get(); b && b->live_) b->OnApplicationPause(paused);
}

void Engine::SetApplicationFocus(bool focused) {
    focused_ = focused;
    // Fingers lifted while the window had no focus send no up event: forget them,
    // so that the next finger down leads again.
    if (!focused) {
        touchesDown_.clear();
        primaryTouch_ = -1;
    }
    for (auto& ref : LiveBehaviours())
        if (Behaviour* b = ref.get(); b && b->live_) b->OnApplicationFocus(focused);
}

// ---- objects and components -------------------------------------------------

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    GameObject* parentObject = parent ? parent->gameObject() : nullptr;
    // A destroyed parent is treated as none, and the object becomes a root of the active scene.
    if (parentObject && parentObject->IsDestroyed()) parentObject = nullptr;
    Scene* scene = parentObject ? parentObject->scene_ : activeScene_.get();
    auto go = std::make_shared<GameObject>(std::move(name), scene);
    if (parentObject) {
        go->parent_ = parentObject;
        go->activeInHierarchy_ = parentObject->activeInHierarchy_;
        parentObject->children_.push_back(go);
    } else {
        scene->roots_.push_back(go);
    }
    go->Attach(std::make_shared<Transform>(), typeid(Transform));
    if (buildDepth_ > 0) buildPending_.push_back(go);
    // The parent's child list or the scene's root list owns the object; the returned pointer does
    // not keep it alive.
    return go.get();
}

// The type must be the component's exact class, since UnregisterComponent looks it up by typeid of
// the object and would not find it under a base class.
void Engine::RegisterComponent(Component* component, const std::type_info& type) {
    component->serial_ = nextSerial_++;
    registry_[std::type_index(type)].push_back(component);
}

void Engine::UnregisterComponent(Component* component) {
    auto it = registry_.find(std::type_index(typeid(*component)));
    if (it == registry_.end()) return;
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), component);
    if (pos != list.end()) list.erase(pos);
}

void Engine::OnComponentAdded(Component* component) {
    if (auto* b = dynamic_cast<Behaviour*>(component)) SyncBehaviour(b);
}

void Engine::SyncBehaviour(Behaviour* b) {
    if (b->IsDestroyed()) return;
    GameObject* go = b->gameObject();
    if (go->activeInHierarchy_ && !b->awoken_) {
        // During a build the first Awake waits, so that it sees the finished hierarchy. The object
        // is held and EndBuild comes back to it.
        if (buildDepth_ > 0) {
            buildPending_.push_back(Hold(go));
            return;
        }
        // Set before the call, so that an Awake which leads back here, say by switching its object
        // off and on, does not run twice.
        b->awoken_ = true;
        Ref<Behaviour> guard(b);
        b->Awake();
        if (!guard) return;
    }
    // The flags are read after Awake, so a behaviour that disables itself there gets no OnEnable.
    SetLive(b, go->activeInHierarchy_ && b->enabled_ && b->awoken_);
}

void Engine::SetLive(Behaviour* b, bool live) {
    if (b->live_ == live) return;
    // The flag changes before the hook, so a hook that reaches SetLive again with the same state
    // returns at once.
    b->live_ = live;
    if (live) {
        if (!b->started_) {
            // pendingStart_ keeps one queue entry per behaviour, however often it is disabled and
            // enabled before its Start.
            if (!b->pendingStart_) {
                b->pendingStart_ = true;
                startQueue_.emplace_back(b);
            }
        } else {
            AddToUpdate(b);
        }
        b->OnEnable();
    } else {
        RemoveFromUpdate(b);
        b->OnDisable();
    }
}

void Engine::RefreshObject(GameObject* go) {
    // Walks by index and holds the component, because a hook may add or remove components of this
    // object.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        std::shared_ptr<Component> c = go->components_[i];
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            if (go->activeInHierarchy_) {
                SyncBehaviour(b);
            } else {
                if (b->live_) SetLive(b, false);
                // SetLive leaves routines alone, so they are stopped here, also for a behaviour
                // that was not live.
                routines_->StopAll(b);
            }
        }
        if (go->IsDestroyed()) return;
    }
}

void Engine::RefreshSubtree(GameObject* go) {
    if (go->IsDestroyed()) return;
    std::shared_ptr<GameObject> hold = Hold(go);
    const bool parentActive = go->parent_ ? go->parent_->activeInHierarchy_ : true;
    const bool now = go->activeSelf_ && parentActive;
    const bool was = go->activeInHierarchy_;
    go->activeInHierarchy_ = now;
    if (!now && !was) return;  // the whole subtree was and stays inactive
    // Runs even when the object was active before and still is, because components added during a
    // build may be waiting for their Awake.
    RefreshObject(go);
    // Hooks may move or destroy children, so a copy is walked and those no longer under this
    // object are left out.
    std::vector<std::shared_ptr<GameObject>> children = go->children_;
    for (auto& child : children)
        if (child->parent_ == go) RefreshSubtree(child.get());
}

void Engine::BeginBuild() {
    ++buildDepth_;
}

void Engine::EndBuild() {
    // Only the outermost build does the work. Each BeginBuild needs its EndBuild, or no new
    // behaviour would wake.
    if (--buildDepth_ > 0) return;
    while (!buildPending_.empty()) {
        std::vector<std::shared_ptr<GameObject>> pending;
        // Emptied before any hook runs, so an Instantiate called from an Awake gathers its own
        // objects and finishes them in its own EndBuild.
        pending.swap(buildPending_);
        // Walk each affected hierarchy once, from its root, in scene order.
        std::vector<GameObject*> roots;
        for (auto& go : pending) {
            if (go->IsDestroyed()) continue;
            GameObject* r = go.get();
            while (r->parent_) r = r->parent_;
            if (std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
        }
        auto order = [](GameObject* go) {
            const Scene* s = go->scene_;
            size_t index = 0;
            if (s)
                for (size_t i = 0; i < s->roots_.size(); ++i)
                    if (s->roots_[i].get() == go) index = i;
            // Compares by scene handle, then by position among the roots: root 5 of scene 1 comes
            // before root 0 of scene 2.
            return std::make_pair(s ? s->handle() : 0, index);
        };
        std::stable_sort(roots.begin(), roots.end(),
                         [&](GameObject* a, GameObject* b) { return order(a) < order(b); });
        std::vector<std::shared_ptr<GameObject>> held;
        for (GameObject* r : roots) held.push_back(Hold(r));
        for (auto& r : held) RefreshSubtree(r.get());
    }
}

// A second request for the same object does nothing. The queue shares ownership, so the object
// stays in memory until it is processed.
void Engine::QueueDestroy(Object* object) {
    if (object->destroyed_ || object->destroyQueued_) return;
    object->destroyQueued_ = true;
    destroyQueue_.push_back(object->shared_from_this());
}

void Engine::ProcessDestroyQueue() {
    // Repeats until the queue stays empty, so what an OnDestroy hook queues goes in the same
    // frame.
    while (!destroyQueue_.empty()) {
        std::vector<std::shared_ptr<Object>> queue;
        queue.swap(destroyQueue_);
        for (auto& o : queue)
            if (!o->destroyed_) DestroyImmediate(o.get());
    }
}

// Needs parent_ and scene_ as they were, so callers clear them afterwards. Erasing may drop the
// last owner; callers hold the object.
void Engine::DetachFromParentOrScene(GameObject* go) {
    std::vector<std::shared_ptr<GameObject>>* list = nullptr;
    if (go->parent_)
        list = &go->parent_->children_;
    else if (go->scene_)
        list = &go->scene_->roots_;
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [go](auto& c) { return c.get() == go; });
    if (it != list->end()) list->erase(it);
}

void Engine::SetSceneRecursive(GameObject* go, Scene* scene) {
    go->scene_ = scene;
    for (auto& c : go->children_) SetSceneRecursive(c.get(), scene);
}

// Moves the whole hierarchy, starting from the topmost parent, even when called for a child.
void Engine::MakePersistent(GameObject* go) {
    while (go->parent_) go = go->parent_;
    if (go->scene_ == persistentScene_.get() || !go->scene_) return;
    std::shared_ptr<GameObject> hold = Hold(go);
    DetachFromParentOrScene(go);
    persistentScene_->roots_.push_back(hold);
    SetSceneRecursive(go, persistentScene_.get());
}

void Engine::DestroyObjectNow(GameObject* go) {
    if (go->destroyed_) return;
    std::shared_ptr<GameObject> hold = Hold(go);
    // Children first, in order; repeated in case a hook added more.
    while (!go->children_.empty()) {
        std::vector<std::shared_ptr<GameObject>> children = go->children_;
        for (auto& c : children) DestroyObjectNow(c.get());
    }
    for (size_t i = 0; i < go->components_.size(); ++i) {
        std::shared_ptr<Component> c = go->components_[i];
        // The component stays in the list (detach is false), so the index loop does not skip the
        // next one.
        DestroyComponentNow(c.get(), false);
    }
    go->destroyed_ = true;
    DetachFromParentOrScene(go);
    go->parent_ = nullptr;
    go->scene_ = nullptr;
}

// OnDisable comes before OnDestroy, and a behaviour that never awoke gets no OnDestroy. The
// routines are stopped and the live state is checked a second time because OnDestroy may have
// started a routine or enabled the behaviour again. destroyed_ is set only after the hooks.
void Engine::DestroyComponentNow(Component* component, bool detach) {
    if (component->destroyed_) return;
    std::shared_ptr<Object> hold = component->shared_from_this();
    if (auto* b = dynamic_cast<Behaviour*>(component)) {
        SetLive(b, false);
        routines_->StopAll(b);
        if (b->awoken_) b->OnDestroy();
        routines_->StopAll(b);
        if (b->live_) SetLive(b, false);
    }
    FinishComponent(component);
    if (detach) {
        GameObject* go = component->gameObject();
        auto& list = go->components_;
        auto it = std::find_if(list.begin(), list.end(),
                               [component](auto& c) { return c.get() == component; });
        if (it != list.end()) list.erase(it);
        go->ComponentsChanged();
    }
}

void Engine::FinishComponent(Component* component) {
    UnregisterComponent(component);
    component->destroyed_ = true;
}

// ---- scenes -------------------------------------------------------------------

void Engine::ApplySceneLoad(const std::string& name) {
    auto it = builders_.find(name);
    // Checked before anything is unloaded, so an unknown name leaves the current scene running.
    if (it == builders_.end()) {
        spdlog::error("scene '{}' cannot be loaded: no scene of that name is registered", name);
        return;
    }
    // Copied, so the builder does not depend on the map entry while hooks run.
    SceneBuilder builder = it->second;

    // Unload the current scene; the persistent one stays.
    Scene* old = activeScene_.get();
    while (!old->roots_.empty()) DestroyObjectNow(old->roots_.front().get());
    // Also finishes destroys that were queued earlier or by the unload hooks, before the new scene
    // exists.
    ProcessDestroyQueue();
    old->loaded_ = false;

    activeScene_ = std::make_unique<Scene>(name, nextSceneHandle_++);
    // Reset before the builder runs, so a rate that the new scene sets is kept.
    Application::targetFrameRate = Application::kDefaultFrameRate;
    BeginBuild();
    builder(*activeScene_);
    // Awake and OnEnable of the new scene run here, before sceneLoaded_ is raised; Start waits for
    // the next start phase.
    EndBuild();
    activeScene_->loaded_ = true;
    sceneLoaded_.Invoke(*activeScene_);
}

// ---- prefabs -----------------------------------------------------------------

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    Engine& engine = Engine::Get();
    engine.BeginBuild();
    GameObject* root = engine.CreateObject(prefab.name, parent);
    Ref<GameObject> ref(root);
    if (prefab.build) prefab.build(*root);
    engine.EndBuild();
    // An Awake run by EndBuild may destroy the new object, in which case the result is null.
    // Inside an outer build, Awake has not run yet at this point.
    return ref.get();
}

GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    // The placement is added to the build function, so it overrides what the prefab set and is in
    // place before Awake. Capturing the prefab by reference works because the build runs before
    // this call returns.
    Prefab placed{prefab.name, [&prefab, position, rotation](GameObject& root) {
                      if (prefab.build) prefab.build(root);
                      root.transform()->setPosition(position);
                      root.transform()->setRotation(rotation);
                  }};
    return Instantiate(placed, parent);
}

}  // namespace engine
