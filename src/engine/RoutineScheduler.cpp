/*
 * Runs routines from a pool of reusable slots. A suspended routine has an entry in the queue for
 * its kind of wait, and RunFrameWaits goes through frame waits, scaled timers, real timers and
 * predicates in that order, while RunEndOfFrame serves the remaining queue. Stopping a routine
 * does not search the queues: Free raises the slot's generation, so entries and handles made with
 * the old number no longer match.
 */
#include "engine/RoutineScheduler.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "engine/Behaviour.h"

namespace engine {

// Free also unlinks a slot from its owner, so behaviours that still have routines must be alive at
// this point.
RoutineScheduler::~RoutineScheduler() {
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].used) Free(i);
}

uint32_t RoutineScheduler::Allocate(Behaviour* owner) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // The generation is left as it is, since resetting it could make handles from the slot's
    // earlier use match again.
    Slot& s = slots_[index];
    s.used = true;
    s.running = false;
    s.finished = false;
    s.stopRequested = false;
    s.conditionHeld = false;
    s.thunk = nullptr;
    s.context = nullptr;
    s.owner = owner;
    s.prevOfOwner = Routine::kNoSlot;
    // New routines go to the head of the owner's list, which is linked through slot indices.
    s.nextOfOwner = owner->firstRoutine_;
    if (s.nextOfOwner != Routine::kNoSlot) slots_[s.nextOfOwner].prevOfOwner = index;
    owner->firstRoutine_ = index;
    ++live_;
    return index;
}

void RoutineScheduler::Free(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.used) return;
    std::coroutine_handle<> top = s.top;
    s.top = {};
    s.current = {};
    s.used = false;
    ++s.generation;
    if (s.prevOfOwner != Routine::kNoSlot)
        slots_[s.prevOfOwner].nextOfOwner = s.nextOfOwner;
    else if (s.owner)
        s.owner->firstRoutine_ = s.nextOfOwner;
    if (s.nextOfOwner != Routine::kNoSlot) slots_[s.nextOfOwner].prevOfOwner = s.prevOfOwner;
    s.owner = nullptr;
    s.prevOfOwner = s.nextOfOwner = Routine::kNoSlot;
    freeSlots_.push_back(index);
    --live_;
    ++staleTimers_;  // an upper bound: the routine may have been in a timer heap
    // Destroyed last, because destructors of the routine's locals may call back into the scheduler
    // and must find the slot already unlinked. Destroying the outermost frame also destroys the
    // nested Routine objects it holds.
    if (top) top.destroy();
}

Coroutine RoutineScheduler::Start(Behaviour* owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    const uint32_t index = Allocate(owner);
    Slot& s = slots_[index];
    s.top = h;
    s.current = h;
    h.promise().slot = index;
    // Taken before the first run: a routine that ends without waiting is freed inside Resume, and
    // the returned handle then correctly reads as not running.
    Coroutine handle{index, s.generation};
    Resume(index);
    return handle;
}

void RoutineScheduler::Resume(uint32_t index) {
    Slot& s = slots_[index];  // deque: stays valid while slots are added
    s.running = true;
    s.conditionHeld = false;
    ++resumes_;
    s.thunk = nullptr;
    s.context = nullptr;
    // This is the innermost frame of the chain; SetCurrent may change s.current while it runs.
    std::coroutine_handle<> h = s.current;
    h.resume();
    s.running = false;
    // A running coroutine cannot be destroyed, so an end or a stop from within takes effect here,
    // after control has come back.
    if (s.used && (s.finished || s.stopRequested)) Free(index);
}

bool RoutineScheduler::IsRunning(Coroutine c) const {
    if (c.slot >= slots_.size()) return false;
    const Slot& s = slots_[c.slot];
    return s.used && s.generation == c.generation && !s.finished && !s.stopRequested;
}

void RoutineScheduler::Stop(Coroutine c) {
    if (c.slot >= slots_.size()) return;
    Slot& s = slots_[c.slot];
    if (!s.used || s.generation != c.generation) return;
    if (s.running) {
        s.stopRequested = true;  // freed when it next suspends
        return;
    }
    Free(c.slot);
}

void RoutineScheduler::StopAll(Behaviour* owner) {
    if (owner->firstRoutine_ == Routine::kNoSlot) return;
    // Handles are collected first because Stop unlinks slots from the list being walked. A handle
    // that goes stale in the meantime is ignored by Stop.
    std::vector<Coroutine> handles;
    for (uint32_t i = owner->firstRoutine_; i != Routine::kNoSlot; i = slots_[i].nextOfOwner)
        handles.push_back({i, slots_[i].generation});
    for (const Coroutine& c : handles) Stop(c);
}

void RoutineScheduler::SetCurrent(uint32_t slot, std::coroutine_handle<> handle) {
    if (slot < slots_.size()) slots_[slot].current = handle;
}

void RoutineScheduler::MarkFinished(uint32_t slot) {
    if (slot < slots_.size()) slots_[slot].finished = true;
}

void RoutineScheduler::WaitFrame(uint32_t slot) {
    frameWaits_.push_back({slot, slots_[slot].generation, frame_});
}

void RoutineScheduler::WaitEndOfFrame(uint32_t slot) {
    endOfFrameWaits_.push_back({slot, slots_[slot].generation, frame_});
}

void RoutineScheduler::WaitPredicate(uint32_t slot, detail::PredicateThunk thunk, void* context) {
    Slot& s = slots_[slot];
    s.thunk = thunk;
    s.context = context;
    predicateWaits_.push_back({slot, s.generation, frame_});
}

void RoutineScheduler::PushTimer(std::vector<Timer>& heap, double due, uint32_t slot) {
    heap.push_back({due, slot, slots_[slot].generation, frame_});
    // The standard heap functions keep the largest element in front; std::greater turns that
    // round, so the timer due first is at the front.
    std::push_heap(heap.begin(), heap.end(), std::greater<Timer>{});
}

void RoutineScheduler::WaitScaled(uint32_t slot, double seconds) {
    PushTimer(scaledTimers_, scaledNow_ + std::max(0.0, seconds), slot);
}

void RoutineScheduler::WaitReal(uint32_t slot, double seconds) {
    PushTimer(realTimers_, realNow_ + std::max(0.0, seconds), slot);
}

// Gives the real seconds until something may need to run, or infinity when nothing is waiting.
// Scaled time is converted: 3 scaled seconds at time scale 0.5 are 6 real ones, and at scale 0
// those timers are left out. A stopped routine's timer still in front can make the answer too
// early, not too late.
double RoutineScheduler::SecondsUntilDue(double timeScale, bool conditions) const {
    if (!frameWaits_.empty() || !endOfFrameWaits_.empty()) return 0.0;
    if (conditions && !predicateWaits_.empty()) return 0.0;
    double due = std::numeric_limits<double>::infinity();
    if (!realTimers_.empty()) due = std::max(0.0, realTimers_.front().due - realNow_);
    if (!scaledTimers_.empty() && timeScale > 0.0)
        due = std::min(due, std::max(0.0, scaledTimers_.front().due - scaledNow_) / timeScale);
    return due;
}

void RoutineScheduler::RunTimers(std::vector<Timer>& heap, double now) {
    timerScratch_.clear();
    while (!heap.empty() && heap.front().due <= now) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<Timer>{});
        // Copied and removed before resuming, since the routine may push a new timer onto this
        // same heap.
        Timer t = heap.back();
        heap.pop_back();
        const Slot& s = slots_[t.slot];
        if (!s.used || s.generation != t.generation) continue;
        if (t.frame >= frame_) {
            // Put back only after the loop; returned at once, a timer already due would come to
            // the front again without end.
            timerScratch_.push_back(t);  // queued this frame: at least one frame passes
            continue;
        }
        Resume(t.slot);
    }
    for (const Timer& t : timerScratch_) {
        heap.push_back(t);
        std::push_heap(heap.begin(), heap.end(), std::greater<Timer>{});
    }
}

void RoutineScheduler::RunFrameWaits(uint64_t frame, double scaledTime, double realTime) {
    SetNow(frame, scaledTime, realTime);

    // Drop stopped routines' timers once they are the larger part of the heaps.
    if (staleTimers_ > 64 && staleTimers_ * 2 > scaledTimers_.size() + realTimers_.size()) {
        auto stale = [this](const Timer& t) {
            return !slots_[t.slot].used || slots_[t.slot].generation != t.generation;
        };
        for (auto* heap : {&scaledTimers_, &realTimers_}) {
            std::erase_if(*heap, stale);
            // Erasing from the middle breaks the heap order, so it is rebuilt.
            std::make_heap(heap->begin(), heap->end(), std::greater<Timer>{});
        }
        staleTimers_ = 0;
    }

    scratch_.clear();
    // Swapping lets resumed routines queue new waits in frameWaits_ without disturbing the list
    // being walked.
    scratch_.swap(frameWaits_);
    for (const Entry& e : scratch_) {
        if (!Valid(e)) continue;
        if (e.frame >= frame_)
            frameWaits_.push_back(e);
        else
            Resume(e.slot);
    }
    scratch_.clear();

    RunTimers(scaledTimers_, scaledNow_);
    RunTimers(realTimers_, realNow_);

    scratch_.swap(predicateWaits_);
    for (const Entry& e : scratch_) {
        if (!Valid(e)) continue;
        Slot& s = slots_[e.slot];
        // PeekConditions already saw this predicate hold, so the routine resumes without a second
        // test, even if the condition has changed since.
        if (s.conditionHeld) {
            Resume(e.slot);
            continue;
        }
        if (e.frame >= frame_ || !s.thunk) {
            predicateWaits_.push_back(e);
            continue;
        }
        if (s.thunk(s.context)) {
            // The predicate is arbitrary code and may have stopped its own routine, so the entry
            // is checked again.
            if (Valid(e)) Resume(e.slot);
        } else if (Valid(e)) {
            predicateWaits_.push_back(e);
        }
    }
    scratch_.clear();
}

// Tests waiting predicates without resuming anything and remembers those that hold for the next
// RunFrameWaits. It works on a fixed count and a copy of each entry because a predicate may start
// routines that add to the list.
bool RoutineScheduler::PeekConditions() {
    bool held = false;
    const size_t count = predicateWaits_.size();
    for (size_t i = 0; i < count; ++i) {
        const Entry e = predicateWaits_[i];
        if (!Valid(e)) continue;
        Slot& s = slots_[e.slot];
        if (!s.conditionHeld && s.thunk) s.conditionHeld = s.thunk(s.context);
        held = held || s.conditionHeld;
    }
    return held;
}

void RoutineScheduler::RunEndOfFrame(uint64_t frame) {
    frame_ = frame;
    // Routines that wait for the end of the frame again go to the next frame.
    endOfFrameScratch_.clear();
    endOfFrameScratch_.swap(endOfFrameWaits_);
    // The entry's frame is not compared here, so a wait begun earlier in this frame ends in this
    // call.
    for (const Entry& e : endOfFrameScratch_)
        if (Valid(e)) Resume(e.slot);
    endOfFrameScratch_.clear();
}

}  // namespace engine
