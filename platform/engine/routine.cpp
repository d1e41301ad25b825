/*
 * Runs coroutine sequences and delayed calls against clocks owned elsewhere. A sequence runs to
 * its first wait inside start; after that, step resumes the innermost frame of each one whose wait
 * is over, then makes the delayed calls that are due. Stopping or cancelling only sets a flag,
 * because the code asking for it may be running inside the very frame it stops. compact destroys
 * flagged entries, and is called only once busy_ is back to zero.
 */
#include "platform/engine/routine.hpp"

#include <algorithm>

#include "platform/device/log.hpp"

namespace engine {

namespace {
// Scaled and real waits compare accumulated floating-point clocks; a tolerance far below one
// frame keeps a 3-second wait from slipping a frame because 180 steps of 1/60 sum to 2.9999.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

Scheduler::~Scheduler() {
    for (auto& e : entries_) {
        // Destroying a root takes its nested sequences along, since each awaiter in a parent's
        // frame owns the child.
        if (e->root) e->root.destroy();
    }
}

RoutineHandle Scheduler::start(Routine routine, Component* owner, std::string name) {
    if (!routine.valid()) return {};
    auto entry = std::make_unique<detail::RoutineEntry>();
    entry->id = next_id_++;
    entry->scheduler = this;
    entry->owner = owner;
    entry->name = std::move(name);
    entry->root = routine.release();
    entry->leaf = entry->root;
    // Must be set before the first resume: the awaiters record their wait through this pointer.
    entry->root.promise().entry = entry.get();
    // The entry is on the heap, so this reference stays good when the sequence starts others and
    // entries_ grows.
    detail::RoutineEntry& e = *entry;
    entries_.push_back(std::move(entry));
    RoutineHandle h{e.id};
    resume(e);  // runs up to its first wait
    if (busy_ == 0) compact();
    return h;
}

void Scheduler::resume(detail::RoutineEntry& e) {
    e.wait = detail::WaitKind::None;
    e.ready = nullptr;
    ++busy_;
    // A nested sequence that ends passes control to its parent within this same call, so the root
    // may be done on return.
    e.leaf.resume();
    --busy_;
    if (e.root.done()) {
        // An error in a nested sequence reaches this point only if no awaiting parent caught it.
        // It is logged and ends this sequence alone.
        if (auto err = e.root.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& ex) {
                device::log(std::string("timed sequence ") +
                            (e.name.empty() ? "(unnamed)" : e.name) +
                            " ended with an error: " + ex.what());
            } catch (...) {
                device::log("timed sequence ended with an unknown error");
            }
        }
        e.stopped = true;
        dirty_ = true;
    }
}

bool Scheduler::ready(const detail::RoutineEntry& e) const {
    // A wait begun in frame 10 is not over before frame 11, even one of zero seconds.
    if (e.wait != detail::WaitKind::None && frame_now() <= e.frame) return false;
    switch (e.wait) {
        case detail::WaitKind::None:
            return true;
        case detail::WaitKind::Scaled:
            return scaled_now() + kTimeEpsilon >= e.until;
        case detail::WaitKind::Real:
            return real_now() + kTimeEpsilon >= e.until;
        case detail::WaitKind::Frame:
            return true;
        case detail::WaitKind::Until:
            // An empty condition counts as met, so such a wait ends on the next frame.
            return !e.ready || e.ready();
    }
    return true;
}

void Scheduler::step() {
    ++busy_;
    // Sequences started during this pass wait for the next one: index-based loop over the
    // count at entry.
    const std::size_t n = entries_.size();
    // Entries can be added during the pass but not removed, since busy_ holds compact back; the
    // indices stay valid.
    for (std::size_t i = 0; i < n; ++i) {
        detail::RoutineEntry& e = *entries_[i];
        if (e.stopped || !ready(e)) continue;
        resume(e);
    }
    // Delayed calls due now; calls added by a running call wait for the next pass.
    const std::size_t m = delayed_.size();
    const double now = scaled_now();
    for (std::size_t i = 0; i < m; ++i) {
        if (delayed_[i].cancelled || now + kTimeEpsilon < delayed_[i].at ||
            frame_now() <= delayed_[i].frame)
            continue;
        // Flagged before the call, so that fn sees itself as no longer pending and may schedule
        // the same name again.
        delayed_[i].cancelled = true;
        dirty_ = true;
        auto fn = std::move(delayed_[i].fn);  // the vector may grow inside fn
        fn();
    }
    --busy_;
    if (busy_ == 0) compact();
}

void Scheduler::compact() {
    if (!dirty_) return;
    dirty_ = false;
    auto it = std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) {
        if (!e->stopped) return false;
        if (e->root) e->root.destroy();
        return true;
    });
    entries_.erase(it, entries_.end());
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                  [](const Delayed& d) { return d.cancelled; }),
                   delayed_.end());
}

void Scheduler::stop(RoutineHandle h) {
    for (auto& e : entries_) {
        // Ids start at 1, so an empty handle matches nothing.
        if (e->id == h.id && !e->stopped) {
            e->stopped = true;
            dirty_ = true;
        }
    }
    if (busy_ == 0) compact();
}

void Scheduler::stop_named(const Component* owner, std::string_view name) {
    for (auto& e : entries_) {
        // Stops every match, not just the first. An empty name here matches only unnamed
        // sequences, unlike in cancel_invoke.
        if (e->owner == owner && e->name == name && !e->stopped) {
            e->stopped = true;
            dirty_ = true;
        }
    }
    if (busy_ == 0) compact();
}

void Scheduler::stop_owned_by(const Component* owner) {
    for (auto& e : entries_) {
        if (e->owner == owner && !e->stopped) {
            e->stopped = true;
            dirty_ = true;
        }
    }
    if (busy_ == 0) compact();
}

void Scheduler::stop_all() {
    for (auto& e : entries_) e->stopped = true;
    for (auto& d : delayed_) d.cancelled = true;
    dirty_ = true;
    if (busy_ == 0) compact();
}

bool Scheduler::running(RoutineHandle h) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return e->id == h.id && !e->stopped; });
}

std::size_t Scheduler::running_count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->stopped; }));
}

void Scheduler::invoke(Component* owner, std::string name, double delay, std::function<void()> fn) {
    // The current frame is stored too, so a delay of 0 still waits for a later frame.
    delayed_.push_back({owner, std::move(name), scaled_now() + delay, frame_now(), std::move(fn)});
}

void Scheduler::cancel_invoke(const Component* owner, std::string_view name) {
    for (auto& d : delayed_) {
        if (d.owner == owner && (name.empty() || d.name == name)) {
            d.cancelled = true;
            dirty_ = true;
        }
    }
    if (busy_ == 0) compact();
}

bool Scheduler::is_invoking(const Component* owner, std::string_view name) const {
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const Delayed& d) {
        return !d.cancelled && d.owner == owner && (name.empty() || d.name == name);
    });
}

}  // namespace engine
