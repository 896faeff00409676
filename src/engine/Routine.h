#pragma once

#include <type_traits>

#include <coroutine>
#include <cstdint>
#include <utility>

namespace engine {

// The return type of a routine: a C++20 coroutine that runs on the engine's
// main loop and waits by co_awaiting NextFrame(), WaitForSeconds(s) (scaled
// time), WaitForSecondsRealtime(s) (real time), WaitUntil(pred), WaitWhile(pred),
// EndOfFrame() or another Routine (which then runs at once, nested, and the
// caller continues when it ends).
//
// A routine is started on a behaviour with Behaviour::StartCoroutine, which runs
// it at once up to its first wait. It belongs to that behaviour: it is stopped
// (its frame destroyed, never resumed again) when the behaviour is destroyed or
// its game object is deactivated, or by StopCoroutine/StopAllCoroutines.
// Disabling only the behaviour does not stop it.
//
// Write routines as member functions or free functions taking their inputs by
// value: a coroutine made from a capturing lambda refers to the lambda object,
// which is gone once the starting expression ends.
class Routine {
  public:
    static constexpr uint32_t kNoSlot = ~0u;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<>) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;
        uint32_t slot = kNoSlot;

        Routine get_return_object() noexcept {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        // Logs the exception; the routine ends there.
        void unhandled_exception() const noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a nested routine runs it at once; the awaiting routine resumes when
    // it has ended.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{handle_}; }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// What StartCoroutine returns: a handle for StopCoroutine. It goes stale once the
// routine has ended or been stopped; stopping a stale handle does nothing.
struct Coroutine {
    uint32_t slot = Routine::kNoSlot;
    uint32_t generation = 0;
    // True while the routine has not ended and has not been stopped.
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
};

// Resumes at the next frame's routine phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes at the first frame on which this many seconds of scaled game time have
// passed (never in the frame it started waiting). Frozen while the time scale is 0.
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// As WaitForSeconds, in real time: unaffected by the time scale.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes after everything of the frame has run and the platform has drawn it.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

namespace detail {
using PredicateThunk = bool (*)(void*);
void SuspendOnPredicate(Routine::Handle h, PredicateThunk thunk, void* context);
}  // namespace detail

// Tests the predicate once per frame (from the next frame on) and resumes when
// it holds. The predicate lives in the waiting routine's frame.
template <class F>
struct WaitUntil {
    // GCC 12 destroys the captures of a temporary awaited this way twice when
    // they have destructors (a shared_ptr, a string, a std::function), which
    // frees what the routine still uses. Capture pointers, references or plain
    // values only.
    static_assert(std::is_trivially_destructible_v<F>,
                  "WaitUntil: capture only pointers, references or trivially destructible values");
    explicit WaitUntil(F p) : pred(std::move(p)) {}
    F pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::SuspendOnPredicate(
            h, [](void* self) { return static_cast<bool>(static_cast<WaitUntil*>(self)->pred()); },
            this);
    }
    void await_resume() const noexcept {}
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;

// Resumes once the predicate no longer holds, tested as WaitUntil.
template <class F>
struct WaitWhile {
    // GCC 12 destroys the captures of a temporary awaited this way twice when
    // they have destructors (a shared_ptr, a string, a std::function), which
    // frees what the routine still uses. Capture pointers, references or plain
    // values only.
    static_assert(std::is_trivially_destructible_v<F>,
                  "WaitWhile: capture only pointers, references or trivially destructible values");
    explicit WaitWhile(F p) : pred(std::move(p)) {}
    F pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::SuspendOnPredicate(
            h, [](void* self) { return !static_cast<bool>(static_cast<WaitWhile*>(self)->pred()); },
            this);
    }
    void await_resume() const noexcept {}
};
template <class F>
WaitWhile(F) -> WaitWhile<F>;

}  // namespace engine
