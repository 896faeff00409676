/*
 * Connects coroutine frames to the engine's scheduler. Each promise carries the slot of the
 * routine it runs for, and the awaiters use it to queue their wait. A nested routine borrows its
 * parent's slot, so the scheduler treats the whole chain as one routine and resumes whichever
 * frame is innermost.
 */
#include "engine/Routine.h"

#include <exception>

#include <spdlog/spdlog.h>

#include "engine/Engine.h"
#include "engine/RoutineScheduler.h"

namespace engine {

namespace {
RoutineScheduler* Scheduler() {
    Engine* e = Engine::current();
    return e ? &e->routines() : nullptr;
}
}  // namespace

// Runs while the exception is being handled, so the bare throw rethrows it to find its type. A
// nested routine that fails this way still reaches its final suspend, and its parent continues.
void Routine::promise_type::unhandled_exception() const noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        spdlog::error("a routine ended with an exception: {}", e.what());
    } catch (...) {
        spdlog::error("a routine ended with an unknown exception");
    }
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(std::coroutine_handle<> h) noexcept {
    auto& promise = Handle::from_address(h.address()).promise();
    RoutineScheduler* scheduler = Scheduler();
    if (promise.continuation) {
        // The slot must point at the parent again, or the next resume would go to the ended child.
        if (scheduler && promise.slot != kNoSlot)
            scheduler->SetCurrent(promise.slot, promise.continuation);
        return promise.continuation;
    }
    // Only marked here; Resume frees the frame once control is back in it.
    if (scheduler && promise.slot != kNoSlot) scheduler->MarkFinished(promise.slot);
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    child.promise().continuation = parent;
    child.promise().slot = parent.promise().slot;
    if (RoutineScheduler* scheduler = Scheduler(); scheduler && child.promise().slot != kNoSlot)
        scheduler->SetCurrent(child.promise().slot, child);
    return child;
}

bool Coroutine::IsRunning() const {
    RoutineScheduler* scheduler = Scheduler();
    return scheduler && scheduler->IsRunning(*this);
}

void NextFrame::await_suspend(Routine::Handle h) const {
    Engine::Get().routines().WaitFrame(h.promise().slot);
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    Engine::Get().routines().WaitScaled(h.promise().slot, seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    Engine::Get().routines().WaitReal(h.promise().slot, seconds);
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
    Engine::Get().routines().WaitEndOfFrame(h.promise().slot);
}

namespace detail {
void SuspendOnPredicate(Routine::Handle h, PredicateThunk thunk, void* context) {
    Engine::Get().routines().WaitPredicate(h.promise().slot, thunk, context);
}
}  // namespace detail

}  // namespace engine
