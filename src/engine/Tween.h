#pragma once

#include <cstdint>
#include <functional>

#include "engine/Ease.h"

namespace engine {

class Object;
class GameObject;

enum class LoopType : uint8_t {
    Restart,      // each cycle starts again from the start value
    Yoyo,         // every other cycle plays backwards
    Incremental,  // each cycle continues from where the last one ended
};

enum class UpdateType : uint8_t {
    Normal,  // stepped by the engine each frame
    Manual,  // stepped only through Tween::Step
};

// A handle to a running tween in the current engine's tween pool. Handles are
// cheap to copy; every call on a handle whose tween was killed (or completed,
// which kills it) does nothing, so game code may keep a handle and call Kill()
// on it at any time. Setters return the handle for chaining and are meant to be
// called right after creation, before the first update.
//
// A tween starts at the engine's next tween phase (after its delay): it then
// takes its start value from the getter and calls OnStart. Defaults: ease
// OutQuad, one cycle, scaled time, killed when complete.
class Tween {
  public:
    Tween() = default;

    bool IsActive() const;
    bool IsPlaying() const;
    // A tween whose every cycle has played; it stays alive only without auto-kill.
    bool IsComplete() const;
    // Seconds of one cycle, or of all cycles (-1 for endless loops).
    float Duration(bool includeLoops = true) const;
    // Seconds played, within the current cycle or in total.
    float Elapsed(bool includeLoops = true) const;
    int CompletedLoops() const;

    Tween& SetEase(Ease ease);
    // loops: number of cycles, -1 for endless.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    // unscaled: driven by real (unscaled) frame time instead of scaled time.
    Tween& SetUpdate(bool unscaled);
    Tween& SetUpdate(UpdateType type, bool unscaled = false);
    // Tag for Tweens::Kill(target). Also guards the tween: it is killed, with no
    // callbacks, once the target is destroyed.
    Tween& SetTarget(Object* target);
    // Kills the tween (no callbacks) when the game object is destroyed.
    Tween& SetLink(GameObject* gameObject);
    Tween& SetAutoKill(bool autoKill);
    // The end value counts from the start value (end = start + given end).
    Tween& SetRelative(bool relative = true);
    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    // Kills at once; with complete, first jumps to the end (OnComplete runs).
    // OnKill runs in both cases.
    void Kill(bool complete = false);
    // Jumps to the end, calls OnComplete, then kills (when auto-kill is on).
    void Complete();
    void Pause();
    void Play();
    void TogglePause();
    // Back to the start value and playing again.
    void Restart(bool includeDelay = true);
    // Jumps to a time position (seconds, delay excluded); plays on with andPlay.
    void Goto(float seconds, bool andPlay = false);
    // Advances this tween by hand, whatever its update type.
    void Step(float seconds);

    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }
    friend bool operator==(const Tween& a, const Tween& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }

  protected:
    friend class TweenManager;
    Tween(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
    uint32_t index_ = ~0u;
    uint32_t generation_ = 0;
};

}  // namespace engine
