/*
 * Keeps tweens and sequences as records in reusable slots and plays them. Update passes frame time
 * to Advance, which uses up the delay and calls GotoPosition; that starts the record when needed,
 * then applies a tween's value or moves a sequence's children, which come back through
 * GotoPosition. Callbacks can kill or create tweens at almost any point, so the code checks
 * generations after firing them and frees slots only at the end of the outermost Update.
 * References to records are held across callbacks, so records_ must not move its elements when it
 * grows.
 */
#include "engine/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"

namespace engine {

namespace {
// Marks a sequence item that holds a callback instead of a child tween.
constexpr uint32_t kNone = ~0u;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}  // namespace

// ---- records ------------------------------------------------------------------

TweenManager::Record* TweenManager::Find(Tween t) {
    // A default handle has the index ~0u and fails this range check. A stale one fails the
    // generation check: after slot 3 is killed at generation 5 it moves to 6, so the handle (3, 5)
    // no longer matches, even once the slot is reused.
    if (t.index_ >= records_.size()) return nullptr;
    Record& r = records_[t.index_];
    return r.alive && r.generation == t.generation_ ? &r : nullptr;
}

const TweenManager::Record* TweenManager::Find(Tween t) const {
    if (t.index_ >= records_.size()) return nullptr;
    const Record& r = records_[t.index_];
    return r.alive && r.generation == t.generation_ ? &r : nullptr;
}

uint32_t TweenManager::Allocate() {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[index];
    // The generation survives the reset, otherwise old handles to this slot would match its new
    // tween.
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.alive = true;
    active_.push_back(index);
    return index;
}

// Resetting the record also lets go of its value object and callbacks. Call this only for slots
// that have left active_, since Allocate lists the index there again.
void TweenManager::Release(uint32_t index) {
    Record& r = records_[index];
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    free_.push_back(index);
}

Tween TweenManager::Create(std::unique_ptr<TweenValue> value, float duration) {
    const uint32_t index = Allocate();
    Record& r = records_[index];
    r.value = std::move(value);
    // Negative, infinite and NaN durations become 0, and such a tween reaches its end on its first
    // step.
    r.duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    return HandleOf(index);
}

Sequence TweenManager::CreateSequence() {
    const uint32_t index = Allocate();
    Record& r = records_[index];
    r.isSequence = true;
    // Linear leaves the sequence's own time unwarped; another ease bends the time at which its
    // children play.
    r.ease = Ease::Linear;
    return Sequence(index, r.generation);
}

bool TweenManager::TargetsAlive(const Record& r) const {
    // The flag tells a target that was destroyed from one that was never set. Children are checked
    // too, so one lost target ends the whole sequence.
    if (r.hasTarget && !r.target) return false;
    if (r.hasLink && !r.link) return false;
    for (const Item& item : r.items)
        if (item.index != kNone && !TargetsAlive(records_[item.index])) return false;
    return true;
}

// The time a child occupies in a sequence: a delay of 0.5 and three cycles of 2 seconds take 6.5.
// Endless loops count as one cycle, because a sequence needs a finite length.
double TweenManager::FullDuration(const Record& r) const {
    const int cycles = r.loops < 0 ? 1 : std::max(r.loops, 1);
    return static_cast<double>(r.delay) + static_cast<double>(r.duration) * cycles;
}

// The play time without the delay, and the upper limit for positions. Infinity lets a top-level
// endless tween run on without being clamped.
double TweenManager::TotalPlay(const Record& r) const {
    if (r.loops < 0) return r.nested ? static_cast<double>(r.duration) : kInfinity;
    return static_cast<double>(r.duration) * std::max(r.loops, 1);
}

void TweenManager::Fire(uint32_t index, std::function<void()> Record::*which) {
    Record& r = records_[index];
    if (r.*which) (r.*which)();
}

void TweenManager::KillRecord(uint32_t index, bool callOnKill) {
    Record& r = records_[index];
    if (!r.alive) return;
    // Marked dead and given a new generation before onKill runs, so a Kill on the same handle from
    // inside that callback finds nothing. Children die with their sequence, without their own
    // onKill.
    r.alive = false;
    ++r.generation;
    for (const Item& item : r.items)
        if (item.index != kNone) KillRecord(item.index, false);
    if (callOnKill && r.onKill) r.onKill();
    released_.push_back(index);
}

// ---- playing ------------------------------------------------------------------

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    ++updating_;
    // The count is fixed up front, so tweens created by callbacks during this pass wait for the
    // next Update.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = active_[i];
        Record& r = records_[index];
        if (!r.alive || r.nested || r.paused || r.manual) continue;
        if (!TargetsAlive(r)) {
            KillRecord(index, false);
            continue;
        }
        Advance(index, r.unscaled ? unscaledDelta : scaledDelta);
    }
    --updating_;
    // Only the outermost Update cleans up, because an outer loop may still be using these indices.
    // Dead entries leave active_ before their slots are freed, so a reused slot is not listed
    // twice. Nested ones leave as well, since their sequence drives them.
    if (updating_ == 0) {
        std::erase_if(active_, [this](uint32_t index) {
            const Record& r = records_[index];
            return !r.alive || r.nested;
        });
        for (uint32_t index : released_) Release(index);
        released_.clear();
    }
}

void TweenManager::Advance(uint32_t index, double delta) {
    Record& r = records_[index];
    const uint32_t generation = r.generation;
    if (r.delayElapsed < r.delay) {
        // Time beyond the delay is played and not lost: with a delay of 1, 0.9 elapsed and a step
        // of 0.3, the tween moves on by 0.2.
        r.delayElapsed += delta;
        if (r.delayElapsed < r.delay) return;
        delta = r.delayElapsed - r.delay;
        r.delayElapsed = r.delay;
    }
    GotoPosition(index, r.position + delta);
    if (r.alive && r.generation == generation && r.complete && r.autoKill) KillRecord(index, true);
}

void TweenManager::Startup(uint32_t index) {
    Record& r = records_[index];
    // Set before onStart fires, so a Goto or Step from that callback does not start the tween a
    // second time.
    r.started = true;
    if (r.value) r.value->Capture(r.relative);
    Fire(index, &Record::onStart);
}

void TweenManager::GotoPosition(uint32_t index, double position) {
    Record& r = records_[index];
    const uint32_t generation = r.generation;
    if (!r.started) {
        Startup(index);
        if (!r.alive || r.generation != generation) return;
    }
    position = std::clamp(position, 0.0, TotalPlay(r));
    // Stored before anything is applied, so callbacks that ask for the elapsed time see the new
    // position.
    r.position = position;
    if (r.isSequence)
        ApplySequence(index, position);
    else
        ApplyTween(index, position);
}

void TweenManager::ApplyTween(uint32_t index, double position) {
    Record& r = records_[index];
    const uint32_t generation = r.generation;
    auto gone = [&] { return !r.alive || r.generation != generation; };
    // Nested tweens count as finite even when endless, and play a single cycle.
    const bool finite = r.loops >= 0 || r.nested;
    const int loops = r.loops < 0 ? 1 : std::max(r.loops, 1);
    const double d = r.duration;
    const int before = r.completedLoops;

    int loop = 0;
    double progress = 1.0;
    int completed = finite ? loops : 1;
    if (d > 0.0) {
        // With three cycles of 1 second, position 2.5 is cycle 2 at progress 0.5. Position 3 would
        // be cycle 3, so it is held at the end of cycle 2 with three cycles completed. The cap of
        // 1e9 keeps the conversion to int in range.
        const double cycles = std::floor(position / d);
        loop = static_cast<int>(std::min(cycles, 1e9));
        double within = position - loop * d;
        if (finite && loop >= loops) {
            loop = loops - 1;
            within = d;
        }
        progress = within / d;
        completed = static_cast<int>(finite ? std::min(cycles, static_cast<double>(loops))
                                            : std::min(cycles, 1e9));
    }
    // Odd cycles run backwards, so a Yoyo tween with two cycles ends on its start value.
    const bool backwards = r.loopType == LoopType::Yoyo && (loop % 2 == 1);
    const float linear = static_cast<float>(backwards ? 1.0 - progress : progress);
    const float eased = EaseValue(r.ease, linear);
    if (r.value) r.value->Apply(eased, r.loopType == LoopType::Incremental ? loop : 0);
    r.completedLoops = completed;

    Fire(index, &Record::onUpdate);
    if (gone()) return;
    // Fires once per call, even when a long step passes several cycles. Moving backwards lowers
    // the count and fires nothing.
    if (completed > before) {
        Fire(index, &Record::onStepComplete);
        if (gone()) return;
    }
    const bool done = finite && position >= TotalPlay(r);
    // The flag is set before the callback, so onComplete runs once for each arrival at the end.
    // Moving back from the end clears it, and a later arrival fires again.
    if (done && !r.complete) {
        r.complete = true;
        Fire(index, &Record::onComplete);
    } else if (!done) {
        r.complete = false;
    }
}

void TweenManager::ApplySequence(uint32_t index, double position) {
    Record& r = records_[index];
    const uint32_t generation = r.generation;
    auto gone = [&] { return !r.alive || r.generation != generation; };
    const bool finite = r.loops >= 0 || r.nested;
    const int loops = r.loops < 0 ? 1 : std::max(r.loops, 1);
    const double d = r.duration;

    if (d <= 0.0) {
        SequenceTimeline(index, 0.0, true);
        if (gone()) return;
        r.completedLoops = loops;
    } else {
        int loop = static_cast<int>(std::min(std::floor(position / d), 1e9));
        double within = position - loop * d;
        if (finite && loop >= loops) {
            loop = loops - 1;
            within = d;
        }
        // After the rewind, the loop below plays the earlier cycles again up to the requested one,
        // callbacks included. Setting seqLocal to -1 puts it before time 0, so callbacks placed at
        // 0 fire too.
        if (loop < r.seqLoop) {  // jumped back (Goto): start over from the first cycle
            SequenceTimeline(index, 0.0, false);
            r.seqLocal = -1.0;
            r.seqLoop = 0;
        }
        // Plays each skipped cycle to its end so that no child or callback is missed. With cycles
        // of 2 seconds, going from 0 to 5 plays two full cycles and then 1 second of the third.
        while (r.seqLoop < loop) {
            const bool back = r.loopType == LoopType::Yoyo && (r.seqLoop % 2 == 1);
            SequenceTimeline(index, back ? 0.0 : d, true);
            if (gone()) return;
            ++r.seqLoop;
            r.completedLoops = r.seqLoop;
            Fire(index, &Record::onStepComplete);
            if (gone()) return;
            // A Yoyo cycle begins where the previous one ended and needs no rewind. For the other
            // loop types the children are put back without firing the sequence's timed callbacks.
            if (r.loopType != LoopType::Yoyo) {
                SequenceTimeline(index, 0.0, false);  // rewind
                r.seqLocal = -1.0;
            }
        }
        const bool back = r.loopType == LoopType::Yoyo && (loop % 2 == 1);
        // On a backwards cycle local time runs down: with 4-second cycles, position 5 is 1 second
        // into cycle 1, which is local time 3.
        const double local = back ? d - within : within;
        const double eased =
            static_cast<double>(EaseValue(r.ease, static_cast<float>(local / d))) * d;
        SequenceTimeline(index, eased, true);
        if (gone()) return;
    }
    Fire(index, &Record::onUpdate);
    if (gone()) return;
    const bool done = finite && position >= TotalPlay(r);
    if (done && !r.complete) {
        r.complete = true;
        r.completedLoops = loops;
        // The loop above reports each cycle but the last, which is reported here: three cycles
        // give two calls there and one here.
        Fire(index, &Record::onStepComplete);
        if (gone()) return;
        Fire(index, &Record::onComplete);
    } else if (!done) {
        r.complete = false;
    }
}

void TweenManager::SequenceTimeline(uint32_t index, double to, bool callbacks) {
    Record& r = records_[index];
    const uint32_t generation = r.generation;
    const double from = r.seqLocal;
    const bool forward = to >= from;
    const size_t n = r.items.size();
    for (size_t step = 0; step < n; ++step) {
        // Going backwards visits the items in reverse, so where children overlap, the one added
        // first is applied last and its value stands.
        const size_t k = forward ? step : n - 1 - step;
        const uint32_t child = r.items[k].index;
        const double start = r.items[k].start;
        if (child == kNone) {
            // The start of the interval is left out and the end included, so a callback at 1 fires
            // on the step from 0.9 to 1 and not again on the step from 1 to 1.1. Moving backwards
            // fires none.
            if (callbacks && forward && from < start && start <= to && r.items[k].callback) {
                r.items[k].callback();
                if (!r.alive || r.generation != generation) return;
            }
            continue;
        }
        Record& c = records_[child];
        const double end = start + FullDuration(c);
        if (forward) {
            // A child that starts and ends within one large step still passes this test and is
            // taken to its end, where GotoPosition clamps it.
            if (start > to || end < from) continue;
        } else {
            if (start > from || end < to || !c.started) continue;
        }
        // The delay is subtracted here because GotoPosition, unlike Advance, does not handle it.
        // Bypassing Advance also means a child is not auto-killed at its end, so it can be
        // rewound.
        double childPos = to - start - c.delay;
        if (childPos < 0.0) {
            // Still within the child's delay: one that has not started waits, and one that has is
            // held at its start value.
            if (!c.started) continue;
            childPos = 0.0;
        }
        GotoPosition(child, childPos);
        if (!r.alive || r.generation != generation) return;
    }
    r.seqLocal = to;
}

// ---- handle operations ----------------------------------------------------------

bool TweenManager::IsPlaying(Tween t) const {
    const Record* r = Find(t);
    // Also true while the delay is running and for manual tweens.
    return r && !r->paused && !r->complete;
}

bool TweenManager::IsComplete(Tween t) const {
    const Record* r = Find(t);
    return r && r->complete;
}

float TweenManager::Duration(Tween t, bool includeLoops) const {
    const Record* r = Find(t);
    if (!r) return 0.0f;
    if (!includeLoops) return r->duration;
    if (r->loops < 0) return -1.0f;
    return r->duration * static_cast<float>(std::max(r->loops, 1));
}

float TweenManager::Elapsed(Tween t, bool includeLoops) const {
    const Record* r = Find(t);
    if (!r) return 0.0f;
    // A zero duration would divide by zero below, so the position is returned as it is. With
    // cycles of 2 seconds, position 5 gives 1 and position 4 gives 0.
    if (includeLoops || r->duration <= 0.0f) return static_cast<float>(r->position);
    return static_cast<float>(r->position - r->duration * std::floor(r->position / r->duration));
}

int TweenManager::CompletedLoops(Tween t) const {
    const Record* r = Find(t);
    return r ? r->completedLoops : 0;
}

void TweenManager::SetEase(Tween t, Ease ease) {
    if (Record* r = Find(t)) r->ease = ease;
}

void TweenManager::SetLoops(Tween t, int loops, LoopType type) {
    if (Record* r = Find(t)) {
        // Zero cycles become one, and any negative count means endless.
        r->loops = loops < 0 ? -1 : std::max(loops, 1);
        r->loopType = type;
    }
}

void TweenManager::SetDelay(Tween t, float seconds) {
    if (Record* r = Find(t)) r->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

void TweenManager::SetUpdate(Tween t, UpdateType type, bool unscaled) {
    if (Record* r = Find(t)) {
        r->manual = type == UpdateType::Manual;
        r->unscaled = unscaled;
    }
}

void TweenManager::SetTarget(Tween t, Object* target) {
    if (Record* r = Find(t)) {
        // The plain pointer is only compared, to find tweens by target, while the Ref shows
        // whether the object still exists. Null removes the guard.
        r->targetKey = target;
        r->target = Ref<Object>(target);
        r->hasTarget = target != nullptr;
    }
}

void TweenManager::SetLink(Tween t, GameObject* link) {
    if (Record* r = Find(t)) {
        r->link = Ref<Object>(link);
        r->hasLink = link != nullptr;
    }
}

void TweenManager::SetAutoKill(Tween t, bool autoKill) {
    if (Record* r = Find(t)) r->autoKill = autoKill;
}

void TweenManager::SetRelative(Tween t, bool relative) {
    if (Record* r = Find(t)) r->relative = relative;
}

void TweenManager::SetCallback(Tween t, Callback which, std::function<void()> fn) {
    Record* r = Find(t);
    if (!r) return;
    switch (which) {
        case Callback::Start:
            r->onStart = std::move(fn);
            break;
        case Callback::Update:
            r->onUpdate = std::move(fn);
            break;
        case Callback::StepComplete:
            r->onStepComplete = std::move(fn);
            break;
        case Callback::Complete:
            r->onComplete = std::move(fn);
            break;
        case Callback::Kill:
            r->onKill = std::move(fn);
            break;
    }
}

void TweenManager::Kill(Tween t, bool complete) {
    Record* r = Find(t);
    if (!r || r->nested) return;
    // With a destroyed target the jump to the end is skipped, since applying a value could touch
    // the lost object.
    if (complete && TargetsAlive(*r)) {
        const bool autoKill = r->autoKill;
        // Forces Complete to kill the tween itself. If a callback switches auto-kill off again,
        // the tween survives that call and is killed below.
        r->autoKill = true;
        Complete(t);
        if (Record* still = Find(t)) still->autoKill = autoKill;
        if (!Find(t)) return;
    }
    KillRecord(t.index_, true);
}

void TweenManager::Complete(Tween t) {
    Record* r = Find(t);
    if (!r || r->nested) return;
    const uint32_t index = t.index_;
    if (!TargetsAlive(*r)) {
        KillRecord(index, false);
        return;
    }
    r->delayElapsed = r->delay;
    const double total = TotalPlay(*r);
    // An endless tween has no total, so it moves to the length of one cycle and is marked complete
    // by hand below.
    GotoPosition(index, std::isfinite(total) ? total : static_cast<double>(r->duration));
    if (!Find(t)) return;
    if (!r->complete) {
        r->complete = true;
        Fire(index, &Record::onComplete);
        if (!Find(t)) return;
    }
    if (r->autoKill) KillRecord(index, true);
}

void TweenManager::SetPaused(Tween t, bool paused) {
    if (Record* r = Find(t)) r->paused = paused;
}

void TweenManager::TogglePause(Tween t) {
    if (Record* r = Find(t)) r->paused = !r->paused;
}

void TweenManager::Restart(Tween t, bool includeDelay) {
    Record* r = Find(t);
    if (!r || r->nested) return;
    const uint32_t index = t.index_;
    if (!TargetsAlive(*r)) {
        KillRecord(index, false);
        return;
    }
    r->paused = false;
    r->complete = false;
    r->completedLoops = 0;
    r->position = 0.0;
    r->delayElapsed = includeDelay ? 0.0 : r->delay;
    // A tween that has not started has applied nothing, so there is nothing to undo. One that has
    // keeps its captured start value, and onStart does not run again.
    if (!r->started) return;
    if (r->isSequence) {
        SequenceTimeline(index, 0.0, false);
        if (!Find(t)) return;
        r->seqLocal = -1.0;
        r->seqLoop = 0;
    } else {
        ApplyTween(index, 0.0);
    }
}

void TweenManager::Goto(Tween t, float seconds, bool andPlay) {
    Record* r = Find(t);
    if (!r || r->nested) return;
    const uint32_t index = t.index_;
    if (!TargetsAlive(*r)) {
        KillRecord(index, false);
        return;
    }
    r->delayElapsed = r->delay;
    GotoPosition(index, std::max(0.0, static_cast<double>(seconds)));
    if (!Find(t)) return;
    // Set after the move, so it overrides a pause or play made by callbacks during the jump.
    r->paused = !andPlay;
    if (r->complete && r->autoKill) KillRecord(index, true);
}

void TweenManager::Step(Tween t, float seconds) {
    Record* r = Find(t);
    if (!r || r->nested) return;
    if (!TargetsAlive(*r)) {
        KillRecord(t.index_, false);
        return;
    }
    // Pausing is not checked here, so a paused tween can still be stepped by hand.
    Advance(t.index_, std::max(0.0f, seconds));
}

// ---- sequences ------------------------------------------------------------------

void TweenManager::AddItem(Sequence s, double at, Tween t, bool setLast) {
    Record* seq = Find(s);
    Record* child = Find(t);
    if (!seq || !child || s.index_ == t.index_) return;
    if (seq->started) {
        spdlog::error("a tween cannot join a sequence that has already started");
        return;
    }
    if (child->nested || child->started) {
        spdlog::error("a tween that is nested or already playing cannot join a sequence");
        return;
    }
    // A nested tween is skipped by Update and ignored by Kill, Complete, Restart, Goto and Step,
    // since the sequence controls it from now on.
    child->nested = true;
    at = std::max(0.0, at);
    seq->items.push_back(Item{t.index_, at, {}});
    // Appending a 1-second tween with a delay of 0.5 to a 2-second sequence gives 3.5 seconds. The
    // child is measured now, so set its delay and loops first: later changes do not lengthen the
    // sequence.
    seq->duration = std::max(seq->duration, static_cast<float>(at + FullDuration(*child)));
    if (setLast) seq->lastStart = at;
}

void TweenManager::Append(Sequence s, Tween t) {
    if (Record* seq = Find(s)) AddItem(s, seq->duration, t, true);
}

void TweenManager::Join(Sequence s, Tween t) {
    if (Record* seq = Find(s)) AddItem(s, seq->lastStart, t, true);
}

void TweenManager::Insert(Sequence s, float at, Tween t) {
    // Leaves lastStart alone, so a following Join still lines up with the last appended or joined
    // tween.
    AddItem(s, at, t, false);
}

void TweenManager::AppendInterval(Sequence s, float seconds) {
    Record* seq = Find(s);
    if (seq && !seq->started) seq->duration += std::max(0.0f, seconds);
}

void TweenManager::PrependInterval(Sequence s, float seconds) {
    Record* seq = Find(s);
    if (!seq || seq->started) return;
    seconds = std::max(0.0f, seconds);
    // Shifts everything already added: with an interval of 1, items at 0 and 2 move to 1 and 3.
    // Moving lastStart as well keeps a later Join aligned.
    for (Item& item : seq->items) item.start += seconds;
    seq->lastStart += seconds;
    seq->duration += seconds;
}

void TweenManager::InsertCallback(Sequence s, float at, std::function<void()> fn) {
    Record* seq = Find(s);
    if (!seq || seq->started) return;
    at = std::max(0.0f, at);
    // A callback takes no time itself, but one placed past the end extends the sequence so that it
    // is reached.
    seq->items.push_back(Item{kNone, at, std::move(fn)});
    seq->duration = std::max(seq->duration, at);
}

void TweenManager::AppendCallback(Sequence s, std::function<void()> fn) {
    if (Record* seq = Find(s)) InsertCallback(s, seq->duration, std::move(fn));
}

void TweenManager::PrependCallback(Sequence s, std::function<void()> fn) {
    InsertCallback(s, 0.0f, std::move(fn));
}

// ---- by target ------------------------------------------------------------------

int TweenManager::KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    // Works on a copy, because callbacks may create tweens and so change active_ during the loop.
    // Those new tweens are not killed. Entries that an earlier callback has killed fail the alive
    // check.
    const std::vector<uint32_t> snapshot = active_;
    for (uint32_t index : snapshot) {
        Record& r = records_[index];
        if (r.alive && !r.nested && r.hasTarget && r.targetKey == target) {
            Kill(HandleOf(index), complete);
            ++n;
        }
    }
    return n;
}

int TweenManager::KillAll(bool complete) {
    int n = 0;
    const std::vector<uint32_t> snapshot = active_;
    for (uint32_t index : snapshot) {
        if (records_[index].alive && !records_[index].nested) {
            Kill(HandleOf(index), complete);
            ++n;
        }
    }
    return n;
}

// Drops everything without running callbacks. It must not be called during Update, which would go
// on using the cleared lists and records.
void TweenManager::Clear() {
    active_.clear();
    released_.clear();
    free_.clear();
    records_.clear();
}

int TweenManager::CompleteTarget(const Object* target) {
    if (!target) return 0;
    int n = 0;
    const std::vector<uint32_t> snapshot = active_;
    for (uint32_t index : snapshot) {
        Record& r = records_[index];
        if (r.alive && !r.nested && r.hasTarget && r.targetKey == target) {
            Complete(HandleOf(index));
            ++n;
        }
    }
    return n;
}

int TweenManager::PauseTarget(const Object* target, bool paused) {
    int n = 0;
    // Setting the flag runs no callbacks, so active_ can be walked directly without a copy.
    for (uint32_t index : active_) {
        Record& r = records_[index];
        if (r.alive && !r.nested && r.hasTarget && r.targetKey == target) {
            r.paused = paused;
            ++n;
        }
    }
    return n;
}

bool TweenManager::IsTweening(const Object* target) const {
    for (uint32_t index : active_) {
        const Record& r = records_[index];
        // Paused tweens do not count, but a completed one kept alive still does.
        if (r.alive && !r.nested && r.hasTarget && r.targetKey == target && !r.paused) return true;
    }
    return false;
}

int TweenManager::TotalActive() const {
    int n = 0;
    // Killed tweens stay listed until the next Update cleans up, so they are filtered out here. A
    // sequence counts as one, whatever it contains.
    for (uint32_t index : active_)
        if (records_[index].alive && !records_[index].nested) ++n;
    return n;
}

}  // namespace engine
