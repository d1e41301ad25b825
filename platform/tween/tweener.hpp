#pragma once
// Animates transforms (and plain numbers) over time; one Tweener per world:
//
//     auto& tw = world.service<tween::Tweener>();
//     tw.move(panel, {0, 2, 0}, 0.5).ease(tween::Ease::OutBack).delay(0.2).on_complete([&] { ...
//     }); tw.rotate_local(coin, {0, 360, 0}, 1.0).loop(tween::LoopType::Loop);  // spins for ever
//
// Tweens advance in the Late phase of each frame, after updates and timed sequences. Rules:
//  - Time starts counting with the first frame after the tween is made, so one made inside a
//    frame does not move until the next frame.
//  - The start value is read when the delay is over, not when the tween is made, so a delayed
//    tween picks up where an earlier one left the object.
//  - Scaled time by default (halts at time scale 0); real_time() runs on while paused.
//  - Each leg ends exactly on its end value.
//  - Loop plays from start to target again and again; PingPong plays to the target and back,
//    the way back being the way there played in reverse. A loop count of n plays n times
//    (PingPong: n round trips); 0 or less loops for ever.
//  - on_complete runs once, in the frame the whole tween ends: never for endless loops, never
//    for a cancelled tween or one whose object was destroyed.
//  - An object that is deactivated keeps tweening; a destroyed one drops its tweens.
//  - Rotations interpolate Euler angles, so 0 -> 360 about y is a full turn.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/weak.hpp"
#include "platform/tween/ease.hpp"

namespace engine {
class World;
}

namespace tween {

enum class LoopType { None, Loop, PingPong };

struct TweenId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const TweenId&) const = default;
};

struct TweenOptions {
    Ease ease = Ease::Linear;
    LoopType loop = LoopType::None;
    int loop_count = 0;  // with Loop or PingPong; 0 or less: for ever
    double delay = 0;    // seconds before the tween starts, on the tween's own clock
    bool real_time = false;
    std::function<void()> on_complete = nullptr;
};

class Tweener;

// Refines a tween just made; every call is ignored once the tween has ended.
class Tween {
  public:
    Tween() = default;
    Tween(Tweener* owner, TweenId id) : owner_(owner), id_(id) {}

    Tween& ease(Ease e);
    Tween& delay(double seconds);
    Tween& loop(LoopType type, int count = 0);
    Tween& real_time(bool on = true);
    Tween& on_complete(std::function<void()> fn);

    TweenId id() const { return id_; }
    operator TweenId() const { return id_; }  // NOLINT: a tween reads as its id

  private:
    TweenOptions* options() const;
    Tweener* owner_ = nullptr;
    TweenId id_;
};

class Tweener {
  public:
    explicit Tweener(engine::World& world);
    ~Tweener();
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    // A null object gives an empty Tween (id 0) that does nothing.
    Tween move(engine::GameObject* obj, engine::Vec3 target, double time,
               TweenOptions options = {});
    Tween move_local(engine::GameObject* obj, engine::Vec3 target, double time,
                     TweenOptions options = {});
    // Target Euler angles in degrees.
    Tween rotate(engine::GameObject* obj, engine::Vec3 target, double time,
                 TweenOptions options = {});
    Tween rotate_local(engine::GameObject* obj, engine::Vec3 target, double time,
                       TweenOptions options = {});
    // Turns by `degrees` about `axis` in the object's own frame, from wherever it is then.
    Tween rotate_around(engine::GameObject* obj, engine::Vec3 axis, float degrees, double time,
                        TweenOptions options = {});
    Tween scale(engine::GameObject* obj, engine::Vec3 target, double time,
                TweenOptions options = {});
    // Calls on_value with the eased number each frame. With an owner, it ends when the owner is
    // destroyed; with none, it runs to its end.
    Tween value(engine::GameObject* owner, float from, float to, double time,
                std::function<void(float)> on_value, TweenOptions options = {});

    // Stops the tween where it is; no completion call. False when it was not running.
    bool cancel(TweenId id);
    void cancel_all(const engine::GameObject* obj);
    void cancel_all();

    bool is_tweening(const engine::GameObject* obj) const;  // delayed tweens count
    bool is_running(TweenId id) const;
    std::size_t count() const;

    // Options of a running tween, for Tween's setters; null once it has ended.
    TweenOptions* options(TweenId id);

  private:
    enum class Kind { Move, MoveLocal, Rotate, RotateLocal, RotateAround, Scale, Value };
    struct Entry {
        TweenId id;
        Kind kind;
        engine::Weak<engine::GameObject> object;
        bool owned = true;  // false for a value tween without owner
        engine::Vec3 from, to;
        engine::Quat base;  // RotateAround: the rotation it started from
        engine::Vec3 axis;
        float degrees = 0;
        double duration = 0;
        TweenOptions options;
        std::function<void(float)> on_value;
        std::uint64_t first_frame = 0;  // first frame whose time counts
        double waited = 0;              // of the delay
        bool begun = false;
        bool backwards = false;  // on the way back of a PingPong
        int rounds_done = 0;
        double elapsed = 0;  // in the current leg
        bool ended = false;
    };

    Tween add(Kind kind, engine::GameObject* obj, engine::Vec3 target, double time,
              TweenOptions options);
    void step(engine::World& world);
    // Advances one tween; true when it ended this frame and its completion call is due.
    bool advance(Entry& e, double dt);
    void begin(Entry& e);
    void apply(Entry& e, float progress);
    Entry* find(TweenId id);
    const Entry* find(TweenId id) const;

    engine::World& world_;
    int hook_ = 0;
    std::uint64_t next_id_ = 1;
    std::vector<std::unique_ptr<Entry>> entries_;
    bool stepping_ = false;
};

}  // namespace tween
