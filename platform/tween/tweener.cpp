/*
 * Runs timed changes of position, rotation, scale or a plain number, once per frame in the world's
 * Late phase. The Tweener owns the entries; a Tween is a light handle that finds its entry by id
 * to change the options. Each step lets advance() use up the delay, have begin() read the start
 * state, and pass eased progress to apply(). Ending a tween just sets a flag, which lookups
 * respect at once, and the entry is removed at the end of a step. That is what lets callbacks
 * start and cancel tweens while the list is being walked.
 */
#include "platform/tween/tweener.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/world.hpp"

namespace tween {

namespace {
// Summing 1/60 sixty times lands a hair short of 1; a leg that close to its end is over.
constexpr double kTimeSlack = 1e-9;
// A very short looping tween under a long frame: beyond this many legs the rest is skipped.
constexpr int kMaxLegsPerFrame = 1000;

// Returning the target itself at 1 avoids the rounding in from + (to - from). k is not clamped, so
// curves that overshoot carry past the target.
engine::Vec3 mix(engine::Vec3 from, engine::Vec3 to, float k) {
    if (k == 1.0f) return to;
    return from + (to - from) * k;
}
}  // namespace

// ---- Tween ----------------------------------------------------------------------------------

TweenOptions* Tween::options() const {
    // A handle without an owner, or whose tween has ended, gives null; the setters below then
    // change nothing and still return the handle for chaining.
    return owner_ ? owner_->options(id_) : nullptr;
}

Tween& Tween::ease(Ease e) {
    if (auto* o = options()) o->ease = e;
    return *this;
}
// Has an effect until the tween begins; advance() does not look at the delay after that.
Tween& Tween::delay(double seconds) {
    if (auto* o = options()) o->delay = seconds;
    return *this;
}
// A count of zero or less repeats without end. For PingPong one count is a full trip there and
// back.
Tween& Tween::loop(LoopType type, int count) {
    if (auto* o = options()) {
        o->loop = type;
        o->loop_count = count;
    }
    return *this;
}
Tween& Tween::real_time(bool on) {
    if (auto* o = options()) o->real_time = on;
    return *this;
}
Tween& Tween::on_complete(std::function<void()> fn) {
    if (auto* o = options()) o->on_complete = std::move(fn);
    return *this;
}

// ---- Tweener --------------------------------------------------------------------------------

Tweener::Tweener(engine::World& world) : world_(world) {
    // The hook captures this, so the destructor must remove it, and the world has to outlive the
    // Tweener.
    hook_ = world_.add_frame_hook(engine::FramePhase::Late, [this](engine::World& w) { step(w); });
}

Tweener::~Tweener() {
    world_.remove_frame_hook(hook_);
}

Tween Tweener::add(Kind kind, engine::GameObject* obj, engine::Vec3 target, double time,
                   TweenOptions options) {
    auto e = std::make_unique<Entry>();
    e->id = TweenId{next_id_++};
    e->kind = kind;
    e->object = obj;
    // Remembered apart from the object reference, so that a tween whose object has gone can be
    // told from a value tween that had no owner to begin with.
    e->owned = obj != nullptr;
    e->to = target;
    // A negative, infinite or NaN time becomes 0: the tween jumps to its end on its first step
    // after the delay.
    e->duration = std::isfinite(time) && time > 0 ? time : 0;
    e->options = std::move(options);
    // The tween waits for the next frame, so it is not charged with the frame time in which it was
    // made.
    e->first_frame = world_.time().frame_count + 1;
    TweenId id = e->id;
    entries_.push_back(std::move(e));
    return Tween(this, id);
}

Tween Tweener::move(engine::GameObject* obj, engine::Vec3 target, double time,
                    TweenOptions options) {
    return obj ? add(Kind::Move, obj, target, time, std::move(options)) : Tween();
}
Tween Tweener::move_local(engine::GameObject* obj, engine::Vec3 target, double time,
                          TweenOptions options) {
    return obj ? add(Kind::MoveLocal, obj, target, time, std::move(options)) : Tween();
}
Tween Tweener::rotate(engine::GameObject* obj, engine::Vec3 target, double time,
                      TweenOptions options) {
    return obj ? add(Kind::Rotate, obj, target, time, std::move(options)) : Tween();
}
Tween Tweener::rotate_local(engine::GameObject* obj, engine::Vec3 target, double time,
                            TweenOptions options) {
    return obj ? add(Kind::RotateLocal, obj, target, time, std::move(options)) : Tween();
}
Tween Tweener::rotate_around(engine::GameObject* obj, engine::Vec3 axis, float degrees, double time,
                             TweenOptions options) {
    if (!obj) return Tween();
    Tween t = add(Kind::RotateAround, obj, {}, time, std::move(options));
    // The entry was added just above and has not ended, so find() cannot return null here.
    Entry* e = find(t.id());
    e->axis = axis;
    e->degrees = degrees;
    return t;
}
Tween Tweener::scale(engine::GameObject* obj, engine::Vec3 target, double time,
                     TweenOptions options) {
    return obj ? add(Kind::Scale, obj, target, time, std::move(options)) : Tween();
}
// The owner may be null; the tween then runs until it completes or is cancelled. The start value
// is given here, so begin() has nothing to read.
Tween Tweener::value(engine::GameObject* owner, float from, float to, double time,
                     std::function<void(float)> on_value, TweenOptions options) {
    Tween t = add(Kind::Value, owner, {to, 0, 0}, time, std::move(options));
    Entry* e = find(t.id());
    e->from = {from, 0, 0};
    e->on_value = std::move(on_value);
    return t;
}

// Ended entries are skipped although they may still be in the list, so a cancelled id is gone at
// once for callers.
Tweener::Entry* Tweener::find(TweenId id) {
    for (auto& e : entries_)
        if (e->id == id && !e->ended) return e.get();
    return nullptr;
}

const Tweener::Entry* Tweener::find(TweenId id) const {
    for (auto& e : entries_)
        if (e->id == id && !e->ended) return e.get();
    return nullptr;
}

TweenOptions* Tweener::options(TweenId id) {
    Entry* e = find(id);
    return e ? &e->options : nullptr;
}

// Marks the entry and leaves removal to step(), so cancelling from a callback does not disturb the
// walk. on_complete is not called.
bool Tweener::cancel(TweenId id) {
    Entry* e = find(id);
    if (!e) return false;
    e->ended = true;
    return true;
}

void Tweener::cancel_all(const engine::GameObject* obj) {
    if (!obj) return;
    for (auto& e : entries_)
        if (e->owned && e->object.get() == obj) e->ended = true;
}

void Tweener::cancel_all() {
    for (auto& e : entries_) e->ended = true;
}

bool Tweener::is_tweening(const engine::GameObject* obj) const {
    if (!obj) return false;
    return std::any_of(entries_.begin(), entries_.end(), [obj](const auto& e) {
        return !e->ended && e->owned && e->object.get() == obj;
    });
}

bool Tweener::is_running(TweenId id) const {
    const Entry* e = find(id);
    // A tween whose object has gone counts as stopped even before the next step marks it.
    return e && (!e->owned || e->object);
}

std::size_t Tweener::count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const auto& e) { return !e->ended && (!e->owned || e->object); }));
}

void Tweener::step(engine::World& world) {
    const engine::Time& time = world.time();
    // Tweens made by a completion or value call join from the next frame, so only the ones
    // present now run; entries are held by pointer, so growing the list moves none of them.
    const std::size_t n = entries_.size();
    // Indexed rather than iterated, because a callback that adds a tween may reallocate the vector
    // and would invalidate iterators.
    for (std::size_t i = 0; i < n; ++i) {
        Entry* e = entries_[i].get();
        if (e->ended) continue;
        // When the object goes away the tween ends quietly, without its completion call.
        if (e->owned && !e->object) {
            e->ended = true;
            continue;
        }
        if (time.frame_count < e->first_frame) continue;
        double dt = e->options.real_time ? time.unscaled_delta_time : time.delta_time;
        if (advance(*e, dt)) {
            // The entry is already marked ended here, so the callback sees its own tween as over
            // and can start a new one on the same object.
            auto done = std::move(e->options.on_complete);
            e->options.on_complete = nullptr;
            if (done) done();
        }
    }
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->ended; }),
        entries_.end());
}

// The start state is read when the delay runs out, not when the tween is made, so a delayed tween
// starts from wherever the object is by then. t is null for a value tween without an owner, whose
// case does not touch it.
void Tweener::begin(Entry& e) {
    engine::Transform* t = e.owned ? &e.object->transform() : nullptr;
    switch (e.kind) {
        case Kind::Move:
            e.from = t->position();
            break;
        case Kind::MoveLocal:
            e.from = t->local_position();
            break;
        case Kind::Rotate:
            e.from = t->euler_angles();
            break;
        case Kind::RotateLocal:
            e.from = t->local_euler_angles();
            break;
        case Kind::RotateAround:
            e.base = t->local_rotation();
            break;
        case Kind::Scale:
            e.from = t->local_scale();
            break;
        case Kind::Value:
            break;
    }
}

void Tweener::apply(Entry& e, float k) {
    if (e.kind == Kind::Value) {
        // A value tween may cancel itself or others from its call; e outlives the call.
        float v = k == 1.0f ? e.to.x : e.from.x + (e.to.x - e.from.x) * k;
        if (e.on_value) {
            // Calls a copy, so the callable stays alive for the length of the call.
            auto fn = e.on_value;
            fn(v);
        }
        return;
    }
    engine::Transform& t = e.object->transform();
    switch (e.kind) {
        case Kind::Move:
            t.set_position(mix(e.from, e.to, k));
            break;
        case Kind::MoveLocal:
            t.set_local_position(mix(e.from, e.to, k));
            break;
        case Kind::Rotate:
            // The angles are mixed as plain numbers, not along the shortest arc: from 350 to 10
            // turns back through 340 degrees, and from 0 to 720 makes two full turns.
            t.set_rotation(engine::Quat::euler(mix(e.from, e.to, k)));
            break;
        case Kind::RotateLocal:
            t.set_local_rotation(engine::Quat::euler(mix(e.from, e.to, k)));
            break;
        case Kind::RotateAround:
            // Worked out from the starting rotation with the whole angle so far, so rounding does
            // not build up over frames and turns beyond 180 degrees work.
            t.set_local_rotation(e.base * engine::Quat::angle_axis(e.degrees * k, e.axis));
            break;
        case Kind::Scale:
            t.set_local_scale(mix(e.from, e.to, k));
            break;
        case Kind::Value:
            break;
    }
}

// Returns true when the tween has run its course and on_complete is due; waiting, running and
// cancelled tweens give false.
bool Tweener::advance(Entry& e, double dt) {
    if (!e.begun) {
        const double need = e.options.delay - e.waited;
        if (dt + kTimeSlack < need) {
            e.waited += dt;
            return false;
        }
        // Time left after the delay goes into the first leg: with 0.01 s still to wait and a frame
        // of 0.016 s, the tween starts 0.006 s in. The inner max stops a negative delay from
        // adding time.
        dt = std::max(0.0, dt - std::max(0.0, need));
        e.waited = e.options.delay;
        e.begun = true;
        begin(e);
    }
    e.elapsed += dt;
    // One long frame may finish several legs: a loop of 0.1 s given 0.25 s completes two and
    // stands halfway through the third.
    for (int legs = 0; legs < kMaxLegsPerFrame; ++legs) {
        if (e.elapsed + kTimeSlack < e.duration) {
            float p = static_cast<float>(e.elapsed / e.duration);
            // The way back feeds falling progress to the same curve, so it retraces the way out.
            apply(e, ease(e.options.ease, e.backwards ? 1.0f - p : p));
            return false;
        }
        apply(e, e.backwards ? 0.0f : 1.0f);
        if (e.ended) return false;  // cancelled by its own value call
        // The overrun carries into the next leg, which keeps loops in time. A leg ended early by
        // the slack would leave a tiny negative, hence the max.
        e.elapsed = e.duration > 0 ? std::max(0.0, e.elapsed - e.duration) : 0.0;
        const int count = e.options.loop_count;
        switch (e.options.loop) {
            case LoopType::None:
                e.ended = true;
                return true;
            case LoopType::PingPong:
                if (!e.backwards) {
                    e.backwards = true;
                    break;
                }
                // The return leg is done, so the round is complete and is counted by the Loop case
                // below; a count of 2 makes four legs.
                e.backwards = false;
                [[fallthrough]];
            case LoopType::Loop:
                ++e.rounds_done;
                if (count > 0 && e.rounds_done >= count) {
                    e.ended = true;
                    return true;
                }
                break;
        }
        // With no length to use up, elapsed would satisfy the end test again at once and spin to
        // the leg limit.
        if (e.duration <= 0) return false;  // a zero-length loop takes one leg per frame
    }
    // Past the leg limit whole legs are dropped and just the position within a leg is kept. The
    // duration is above zero here, since zero-length loops returned earlier.
    e.elapsed = std::fmod(e.elapsed, e.duration);
    return false;
}

}  // namespace tween
