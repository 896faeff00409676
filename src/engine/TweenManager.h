#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Ease.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"
#include "engine/Tween.h"

namespace engine {

// The value a tween drives: start and end, read and written through a getter
// and a setter. Apply receives the eased progress and the completed cycles
// (for incremental loops).
class TweenValue {
  public:
    virtual ~TweenValue() = default;
    // Reads the start value; with relative, the end becomes start + end.
    virtual void Capture(bool relative) = 0;
    virtual void Apply(float eased, int increments) = 0;
};

// The tween pool of one engine. Tweens live in a deque of records (records
// never move, so callbacks may create tweens while others run); the handles
// are an index and a generation. Killed records are recycled after the update
// pass that follows, never while a callback of theirs may still be running.
class TweenManager {
  public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    Tween Create(std::unique_ptr<TweenValue> value, float duration);
    Sequence CreateSequence();

    // Advances every playing top-level tween of normal update type.
    void Update(float scaledDelta, float unscaledDelta);

    // Handle operations; stale handles are ignored.
    bool IsActive(Tween t) const { return Find(t) != nullptr; }
    bool IsPlaying(Tween t) const;
    bool IsComplete(Tween t) const;
    float Duration(Tween t, bool includeLoops) const;
    float Elapsed(Tween t, bool includeLoops) const;
    int CompletedLoops(Tween t) const;
    void SetEase(Tween t, Ease ease);
    void SetLoops(Tween t, int loops, LoopType type);
    void SetDelay(Tween t, float seconds);
    void SetUpdate(Tween t, UpdateType type, bool unscaled);
    void SetTarget(Tween t, Object* target);
    void SetLink(Tween t, GameObject* link);
    void SetAutoKill(Tween t, bool autoKill);
    void SetRelative(Tween t, bool relative);
    enum class Callback { Start, Update, StepComplete, Complete, Kill };
    void SetCallback(Tween t, Callback which, std::function<void()> fn);
    void Kill(Tween t, bool complete);
    void Complete(Tween t);
    void SetPaused(Tween t, bool paused);
    void TogglePause(Tween t);
    void Restart(Tween t, bool includeDelay);
    void Goto(Tween t, float seconds, bool andPlay);
    void Step(Tween t, float seconds);

    // Sequence building.
    void Append(Sequence s, Tween t);
    void Join(Sequence s, Tween t);
    void Insert(Sequence s, float at, Tween t);
    void AppendInterval(Sequence s, float seconds);
    void PrependInterval(Sequence s, float seconds);
    void InsertCallback(Sequence s, float at, std::function<void()> fn);
    void AppendCallback(Sequence s, std::function<void()> fn);
    void PrependCallback(Sequence s, std::function<void()> fn);

    // By target.
    int KillTarget(const Object* target, bool complete);
    int KillAll(bool complete);
    // Drops every tween without callbacks (engine shutdown).
    void Clear();
    int CompleteTarget(const Object* target);
    int PauseTarget(const Object* target, bool paused);
    bool IsTweening(const Object* target) const;
    int TotalActive() const;

  private:
    struct Item {
        uint32_t index = ~0u;  // nested tween, or ~0u for a callback
        double start = 0.0;
        std::function<void()> callback;
    };
    struct Record {
        uint32_t generation = 1;
        bool alive = false;
        bool isSequence = false;
        bool nested = false;
        bool paused = false;
        bool started = false;
        bool complete = false;
        bool unscaled = false;
        bool manual = false;
        bool autoKill = true;
        bool relative = false;
        bool hasTarget = false;
        bool hasLink = false;
        bool killing = false;
        Ease ease = Ease::OutQuad;
        LoopType loopType = LoopType::Restart;
        int loops = 1;
        int completedLoops = 0;
        float duration = 0.0f;
        float delay = 0.0f;
        double delayElapsed = 0.0;
        double position = 0.0;  // seconds played, delay excluded
        const Object* targetKey = nullptr;
        Ref<Object> target;
        Ref<Object> link;
        std::unique_ptr<TweenValue> value;
        std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
        // Sequence timeline.
        std::vector<Item> items;
        double lastStart = 0.0;
        double seqLocal = -1.0;  // last applied timeline time; -1 before the first
        int seqLoop = 0;
    };

    Record* Find(Tween t);
    const Record* Find(Tween t) const;
    uint32_t Allocate();
    Tween HandleOf(uint32_t index) const { return Tween(index, records_[index].generation); }
    bool TargetsAlive(const Record& r) const;
    double FullDuration(const Record& r) const;  // delay + all cycles, endless as one
    double TotalPlay(const Record& r) const;     // all cycles, infinity when endless
    void Advance(uint32_t index, double delta);
    // Moves a tween to a time position, calling its callbacks.
    void GotoPosition(uint32_t index, double position);
    void ApplyTween(uint32_t index, double position);
    void ApplySequence(uint32_t index, double position);
    void SequenceTimeline(uint32_t index, double to, bool callbacks);
    void Startup(uint32_t index);
    void KillRecord(uint32_t index, bool callOnKill);
    void Fire(uint32_t index, std::function<void()> Record::*which);
    void ResetNested(uint32_t index);
    void Release(uint32_t index);
    void AddItem(Sequence s, double at, Tween t, bool setLast);

    std::deque<Record> records_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_;  // top-level tweens in creation order
    std::vector<uint32_t> released_;
    int updating_ = 0;
};

}  // namespace engine
