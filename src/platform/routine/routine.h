#pragma once
// Timed sequences as C++20 coroutines owned by a component:
//   Routine Intro() { co_await NextFrame(); co_await Seconds(0.5f); co_await Until([&] { return ready; }); }
// Every wait resumes in a later frame, stepped once per frame after Update.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

#include "platform/core/object.h"

namespace apex {

class Component;
class GameObject;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    enum class WaitKind { None, NextFrame, Seconds, RealSeconds, Until, Child };
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;  // end time for Seconds / RealSeconds
        long frame = 0;    // frame of the suspension
        std::function<bool()> predicate;
        std::coroutine_handle<promise_type> child;
        std::coroutine_handle<promise_type> parent;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        ~promise_type() {
            if (child) child.destroy();
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

    // `co_await SubRoutine();` runs it to completion inside the caller.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle parent);
        void await_resume() {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

private:
    Handle h_;
};

namespace detail {
void MarkSuspended(Routine::promise_type& p, Routine::WaitKind kind);
double ScaledNow();
double RealNow();
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { detail::MarkSuspended(h.promise(), Routine::WaitKind::NextFrame); }
    void await_resume() {}
};
// Scaled game time: never ends while the time scale is 0.
struct Seconds {
    float seconds;
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::MarkSuspended(h.promise(), Routine::WaitKind::Seconds);
        h.promise().until = detail::ScaledNow() + seconds;
    }
    void await_resume() {}
};
// Real time, unaffected by the time scale.
struct RealSeconds {
    float seconds;
    explicit RealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::MarkSuspended(h.promise(), Routine::WaitKind::RealSeconds);
        h.promise().until = detail::RealNow() + seconds;
    }
    void await_resume() {}
};
struct Until {
    std::function<bool()> predicate;
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::MarkSuspended(h.promise(), Routine::WaitKind::Until);
        h.promise().predicate = std::move(predicate);
    }
    void await_resume() {}
};

class Routines {
public:
    // Runs the routine up to its first wait now. `target`, when given, ends the routine at its
    // next step once that object is gone, instead of letting it touch it.
    static RoutineHandle Start(Component* owner, Routine routine, GameObject* target = nullptr);
    static void Stop(RoutineHandle h);
    static void StopAll(Component* owner);
    static bool IsRunning(RoutineHandle h);
    static size_t Count();
    static void Step();  // once per frame, after Update
    static void Clear();
};

}  // namespace apex
