#pragma once

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {

// A component with an enabled flag, the engine's lifecycle hooks and routines.
//
// Hooks, in the order the engine calls them:
// - Awake: once, when the object is first active in the hierarchy. For objects
//   made by a scene builder or a prefab, only after the builder has returned,
//   so fields the builder set are visible. Called even when not enabled.
// - OnEnable: each time the behaviour becomes enabled on an active object.
// - Start: once, at the start of the first update phase in which it is enabled,
//   before its first Update.
// - Update, LateUpdate: every frame while enabled on an active object.
// - OnDisable: when it stops being enabled or its object goes inactive, and
//   before destruction.
// - OnDestroy: at destruction, if it was ever awoken.
// - OnApplicationPause(bool), OnApplicationFocus(bool): on every enabled
//   behaviour of an active object when the platform reports the change.
class Behaviour : public Component {
  public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and awoken.
    bool isActiveAndEnabled() const { return live_; }

    // Runs the routine at once up to its first wait and keeps it on this
    // behaviour. On an inactive object nothing starts (an error is logged) and a
    // stale handle is returned.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine& routine);
    void StopAllCoroutines();

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

  private:
    friend class Engine;
    friend class RoutineScheduler;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable called without a matching OnDisable
    bool started_ = false;
    bool pendingStart_ = false;
    uint32_t updateIndex_ = ~0u;
    uint32_t firstRoutine_ = ~0u;  // head of this behaviour's routine list
};

}  // namespace engine
