#pragma once
// Timed sequences as C++20 coroutines.
//
//     engine::Routine Door::open() {
//         co_await engine::wait_seconds(3);        // scaled game time: halts at time scale 0
//         co_await engine::wait_real_seconds(0.1); // real time: runs on while paused
//         co_await engine::next_frame();
//         co_await engine::wait_until([&] { return request->done(); });
//         co_await other_routine();                // runs a nested sequence to its end
//     }
//
// A sequence started from a component runs at once up to its first wait, then is resumed by
// the frame loop after the components' updates. It belongs to its component: it stops when
// that component's object is deactivated or destroyed.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Scheduler;

struct WaitSeconds {
    double seconds;
};
struct WaitRealSeconds {
    double seconds;
};
struct NextFrame {};
struct WaitUntil {
    std::function<bool()> ready;
};

inline WaitSeconds wait_seconds(double s) {
    return {s};
}
inline WaitRealSeconds wait_real_seconds(double s) {
    return {s};
}
inline NextFrame next_frame() {
    return {};
}
inline WaitUntil wait_until(std::function<bool()> ready) {
    return {std::move(ready)};
}
// Any handle with done(), such as a web request: resumes once it reports done.
template <class T>
WaitUntil wait_done(std::shared_ptr<T> op) {
    return {[op = std::move(op)] { return op->done(); }};
}

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
struct RoutineEntry;
}

class [[nodiscard]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        Handle parent{};
        detail::RoutineEntry* entry = nullptr;
        std::exception_ptr error;

        Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept;
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        auto await_transform(WaitSeconds w) noexcept;
        auto await_transform(WaitRealSeconds w) noexcept;
        auto await_transform(NextFrame w) noexcept;
        auto await_transform(WaitUntil w) noexcept;
        auto await_transform(Routine&& child) noexcept;
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle get() const { return handle_; }
    Handle release() { return std::exchange(handle_, {}); }

  private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

namespace detail {

enum class WaitKind : std::uint8_t { None, Scaled, Real, Frame, Until };

struct RoutineEntry {
    std::uint64_t id = 0;
    Scheduler* scheduler = nullptr;
    Component* owner = nullptr;  // null for free-standing sequences
    std::string name;            // empty when started by handle
    Routine::Handle root{};
    Routine::Handle leaf{};  // innermost running nested sequence
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::uint64_t frame = 0;  // frame of the suspension: a wait never ends in that same frame
    std::function<bool()> ready;
    bool stopped = false;
};

}  // namespace detail

// Drives every running sequence and every delayed call of one world.
class Scheduler {
  public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Clocks the scheduler reads; the world owns them.
    void bind_clock(const double* scaled_time, const double* real_time,
                    const std::uint64_t* frame) {
        scaled_time_ = scaled_time;
        real_time_ = real_time;
        frame_ = frame;
    }

    RoutineHandle start(Routine routine, Component* owner = nullptr, std::string name = {});
    void stop(RoutineHandle h);
    void stop_named(const Component* owner, std::string_view name);
    void stop_owned_by(const Component* owner);
    void stop_all();
    bool running(RoutineHandle h) const;
    std::size_t running_count() const;

    // Delayed call: fn runs once after `delay` seconds of scaled time. Keyed by owner and name
    // so it can be cancelled; it survives deactivation of the owner's object.
    void invoke(Component* owner, std::string name, double delay, std::function<void()> fn);
    void cancel_invoke(const Component* owner, std::string_view name);  // empty name: all
    bool is_invoking(const Component* owner, std::string_view name) const;

    // One pass: resume every sequence whose wait is over, run every delayed call that is due.
    void step();

    double scaled_now() const { return scaled_time_ ? *scaled_time_ : 0.0; }
    double real_now() const { return real_time_ ? *real_time_ : 0.0; }
    std::uint64_t frame_now() const { return frame_ ? *frame_ : 0; }

  private:
    struct Delayed {
        Component* owner;
        std::string name;
        double at;
        std::uint64_t frame;
        std::function<void()> fn;
        bool cancelled = false;
    };

    bool ready(const detail::RoutineEntry& e) const;
    void resume(detail::RoutineEntry& e);
    void compact();

    const double* scaled_time_ = nullptr;
    const double* real_time_ = nullptr;
    const std::uint64_t* frame_ = nullptr;
    std::vector<std::unique_ptr<detail::RoutineEntry>> entries_;
    std::vector<Delayed> delayed_;
    std::uint64_t next_id_ = 1;
    int busy_ = 0;  // inside step() or a resume: frames may be running, destroy later
    bool dirty_ = false;
};

// ---- awaiters -------------------------------------------------------------------------------

namespace detail {

template <class Fill>
struct WaitAwaiter {
    Fill fill;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { fill(*h.promise().entry); }
    void await_resume() const noexcept {}
};
template <class Fill>
WaitAwaiter(Fill) -> WaitAwaiter<Fill>;

struct ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.valid(); }
    std::coroutine_handle<> await_suspend(Routine::Handle parent) noexcept;
    void await_resume();
};

}  // namespace detail

inline auto Routine::promise_type::await_transform(WaitSeconds w) noexcept {
    return detail::WaitAwaiter{[w](detail::RoutineEntry& e) {
        e.wait = detail::WaitKind::Scaled;
        e.until = e.scheduler->scaled_now() + w.seconds;
        e.frame = e.scheduler->frame_now();
    }};
}
inline auto Routine::promise_type::await_transform(WaitRealSeconds w) noexcept {
    return detail::WaitAwaiter{[w](detail::RoutineEntry& e) {
        e.wait = detail::WaitKind::Real;
        e.until = e.scheduler->real_now() + w.seconds;
        e.frame = e.scheduler->frame_now();
    }};
}
inline auto Routine::promise_type::await_transform(NextFrame) noexcept {
    return detail::WaitAwaiter{[](detail::RoutineEntry& e) {
        e.wait = detail::WaitKind::Frame;
        e.frame = e.scheduler->frame_now();
    }};
}
inline auto Routine::promise_type::await_transform(WaitUntil w) noexcept {
    return detail::WaitAwaiter{[r = std::move(w.ready)](detail::RoutineEntry& e) mutable {
        e.wait = detail::WaitKind::Until;
        e.ready = std::move(r);
        e.frame = e.scheduler->frame_now();
    }};
}
inline auto Routine::promise_type::await_transform(Routine&& child) noexcept {
    return detail::ChildAwaiter{std::move(child)};
}

inline auto Routine::promise_type::final_suspend() noexcept {
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            auto& p = h.promise();
            if (p.parent) {
                p.entry->leaf = p.parent;
                p.entry->wait = detail::WaitKind::None;
                return p.parent;
            }
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    return FinalAwaiter{};
}

inline std::coroutine_handle<> detail::ChildAwaiter::await_suspend(
    Routine::Handle parent) noexcept {
    // The child frame stays owned by this awaiter, which lives in the parent's frame.
    Routine::Handle c = child.get();
    c.promise().parent = parent;
    c.promise().entry = parent.promise().entry;
    parent.promise().entry->leaf = c;
    return c;
}

inline void detail::ChildAwaiter::await_resume() {
    // Re-raise a failure of the nested sequence in the one that awaited it.
    Routine::Handle c = child.get();
    if (c && c.promise().error) std::rethrow_exception(c.promise().error);
}

}  // namespace engine
