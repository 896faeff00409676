#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/Routine.h"

namespace engine {

class Behaviour;

// Runs the routines of one engine. Each routine lives in a slot (kept in a
// deque, so slots never move) that owns its coroutine frame; waits are kept in
// per-kind queues: frame waits and end-of-frame waits in lists, scaled and real
// timers in min-heaps by due time (so a thousand sleeping routines cost one
// comparison per frame), conditions in a list tested once per frame. Queue
// entries carry the slot's generation; a stopped routine's entries are skipped.
class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    Coroutine Start(Behaviour* owner, Routine routine);
    void Stop(Coroutine handle);
    void StopAll(Behaviour* owner);
    bool IsRunning(Coroutine handle) const;
    // Routines that have not ended.
    size_t count() const { return live_; }
    // Real seconds until some routine is due to run again: 0 when one waits
    // for a frame, the end of a frame or (unless `conditions` is false) a
    // condition (those need every frame), the nearest timer otherwise (scaled
    // timers at `timeScale`), infinity when none waits at all. A stopped
    // routine's timer may still count: the answer is never later than the
    // truth.
    double SecondsUntilDue(double timeScale, bool conditions = true) const;
    // True when some routine waits for a condition.
    bool waitsOnConditions() const { return !predicateWaits_.empty(); }
    // Tests the conditions routines wait for between frames (a window that
    // sleeps while nothing changes looks whether one holds, so as to wake for
    // it). A condition found to hold is not tested again: its routine resumes
    // at the next frame's routine phase. True when one holds.
    bool PeekConditions();
    // Routine resumptions so far (starts included): a frame in which this
    // changed ran game code beyond the behaviours' updates.
    uint64_t resumes() const { return resumes_; }

    // Frame phases.
    void RunFrameWaits(uint64_t frame, double scaledTime, double realTime);
    void RunEndOfFrame(uint64_t frame);

    // Registration by the awaitables.
    void WaitFrame(uint32_t slot);
    void WaitScaled(uint32_t slot, double seconds);
    void WaitReal(uint32_t slot, double seconds);
    void WaitEndOfFrame(uint32_t slot);
    void WaitPredicate(uint32_t slot, detail::PredicateThunk thunk, void* context);
    // A nested routine took over (or gave back) the running position of a slot.
    void SetCurrent(uint32_t slot, std::coroutine_handle<> handle);
    void MarkFinished(uint32_t slot);

    // The clock and frame the waits are measured against (set by the engine).
    void SetNow(uint64_t frame, double scaledTime, double realTime) {
        frame_ = frame;
        scaledNow_ = scaledTime;
        realNow_ = realTime;
    }

  private:
    struct Slot {
        std::coroutine_handle<> top;      // outermost frame, owned
        std::coroutine_handle<> current;  // innermost frame to resume
        Behaviour* owner = nullptr;
        uint32_t generation = 1;
        uint32_t prevOfOwner = Routine::kNoSlot;
        uint32_t nextOfOwner = Routine::kNoSlot;
        bool used = false;
        bool running = false;
        bool finished = false;
        bool stopRequested = false;
        bool conditionHeld = false;  // found to hold by PeekConditions
        detail::PredicateThunk thunk = nullptr;
        void* context = nullptr;
    };
    struct Entry {
        uint32_t slot;
        uint32_t generation;
        uint64_t frame;  // the frame it was queued in
    };
    struct Timer {
        double due;
        uint32_t slot;
        uint32_t generation;
        uint64_t frame;
        bool operator>(const Timer& o) const { return due > o.due; }
    };

    uint32_t Allocate(Behaviour* owner);
    void Free(uint32_t slot);
    void Resume(uint32_t slot);
    bool Valid(const Entry& e) const {
        return slots_[e.slot].used && slots_[e.slot].generation == e.generation;
    }
    void RunTimers(std::vector<Timer>& heap, double now);
    void PushTimer(std::vector<Timer>& heap, double due, uint32_t slot);

    std::deque<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    size_t live_ = 0;

    std::vector<Entry> frameWaits_;
    std::vector<Entry> endOfFrameWaits_;
    std::vector<Entry> predicateWaits_;
    std::vector<Timer> scaledTimers_;
    std::vector<Timer> realTimers_;
    std::vector<Entry> scratch_;
    std::vector<Entry> endOfFrameScratch_;
    std::vector<Timer> timerScratch_;
    size_t staleTimers_ = 0;
    uint64_t resumes_ = 0;

    uint64_t frame_ = 0;
    double scaledNow_ = 0.0;
    double realNow_ = 0.0;
};

}  // namespace engine
