// Timed routines as C++20 coroutines. A function returning Routine may `co_await NextFrame{}` or
// `co_await WaitSeconds{s}`. Starting one (Component::StartRoutine) runs it at once up to its first
// wait; the scene resumes it on a later frame. When its object is deactivated or destroyed the
// coroutine frame is destroyed: nothing after the current wait runs, and RAII releases what it held.
// This is the only header that names the standard coroutine types.
#pragma once

#include <cstddef>
#include <exception>
#include <utility>

// The browser build's compiler (clang 14 with its libc++) offers the coroutine types only under
// std::experimental; every other compiler here has the standard header.
#if __has_include(<coroutine>)
#include <coroutine>
namespace platform::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace platform::coro
#else
#include <experimental/coroutine>
namespace platform::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace platform::coro
#endif

namespace platform {

class Routine {
  public:
    struct promise_type {
        long resumeFrame = 0;   // resume on the first frame with this index or later...
        double resumeTime = 0;  // ...and once the game clock has reached this time...
        // ...and, when set, once readyCheck(readyArg) is true (asked once a frame; see WaitUntilReady)
        bool (*readyCheck)(const void*) = nullptr;
        const void* readyArg = nullptr;
        Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
        coro::suspend_never initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // An exception that escapes a routine is logged as an error and ends that routine.
        void unhandled_exception() noexcept;
        // Coroutine frames come from recycled blocks, so starting a routine allocates nothing once
        // routines of its size have run before.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    // Makes free frames up front until every size class up to largestFrame bytes has made at least
    // each, so the first routines of their sizes are not made on the heap either.
    static void ReserveFrames(std::size_t largestFrame, int each);
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    // Whether the routine has run to its end (or holds nothing).
    bool Done() const { return !handle || handle.done(); }
    // Hands the coroutine frame over to the caller (the scheduler).
    Handle Release() { return std::exchange(handle, {}); }

  private:
    explicit Routine(Handle h) : handle(h) {}
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

namespace detail {
long CurrentFrame();
double CurrentTime();
}  // namespace detail

// Suspends until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().resumeFrame = detail::CurrentFrame() + 1;
        h.promise().resumeTime = 0;
        h.promise().readyCheck = nullptr;
    }
    void await_resume() const noexcept {}
};

// Suspends until the game clock has advanced by at least the given seconds (and at least one frame).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().resumeFrame = detail::CurrentFrame() + 1;
        h.promise().resumeTime = detail::CurrentTime() + static_cast<double>(seconds);
        h.promise().readyCheck = nullptr;
    }
    void await_resume() const noexcept {}
};

// For the awaiters of things that complete across frames (an HTTP request): suspends h until
// ready(arg) gives true, asked once a frame from the next frame on, when routines are resumed. arg
// must stay valid while h waits (an awaiter passes itself: it lives in the coroutine frame).
inline void WaitUntilReady(Routine::Handle h, bool (*ready)(const void*), const void* arg) noexcept {
    h.promise().resumeFrame = detail::CurrentFrame() + 1;
    h.promise().resumeTime = 0;
    h.promise().readyCheck = ready;
    h.promise().readyArg = arg;
}

}  // namespace platform
