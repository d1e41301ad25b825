#pragma once
// Self-running motion of mission content and menu panels: the slow-motion action camera, the
// two ride movers and the zone that starts the second one, looping prop tweens, spinners and
// the slide-in of screen panels. None of them reports to the mission manager.

#include <string>
#include <vector>

#include "game/mission/motion_refs.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/per_world.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/tween/ease.hpp"
#include "platform/tween/tweener.hpp"

namespace game {

// Slow motion while the player walks into its zone: game time at half speed and the action
// camera on, for 5 seconds of real time however slow the game runs.
class ActionCamera : public engine::Component {
  public:
    engine::GameObject* action_camera = nullptr;

    static void describe(engine::Describer<ActionCamera>& d);
    void start() override;
    void on_trigger_enter(const engine::Contact& contact) override;
    engine::Routine run_action();

  private:
    MissingRefLog refs_;
};

// Shared body of the two ride movers. The ride moves the mover's object straight toward
// `UpperPoint` by at most `speed` per frame, for ever; changing `UpperPoint` sends it on.
class RideMover : public engine::Component {
  public:
    engine::GameObject* destination = nullptr;  // current destination
    engine::GameObject* nextpoint = nullptr;
    engine::GameObject* triggerpoint = nullptr;
    engine::GameObject* third_point = nullptr;
    engine::GameObject* fpscontrol = nullptr;   // the player's rig and controls
    engine::GameObject* camera2miss = nullptr;  // the ride camera
    engine::GameObject* helicop = nullptr;      // switched off on entry (first mover only)
    float speed = 0.0f;                         // distance per frame
    engine::GameObject* rider = nullptr;        // the object that rides, taken when it starts

    // Distance to the destination under which the first mover hands control back.
    static constexpr float kArrivalDistance = 20.0f;

    void start() override;
    void on_trigger_enter(const engine::Contact& contact) override;
    void on_collision_enter(const engine::Contact& contact) override;

    engine::Routine run_ride();
    void go_to_next_point();
    void go_to_third_point();

  protected:
    template <class T>
    static void describe_common(engine::Describer<T>& d) {
        d.field("UpperPoint", &RideMover::destination)
            .field("nextpoint", &RideMover::nextpoint)
            .field("triggerpoint", &RideMover::triggerpoint)
            .field("thrdpoint", &RideMover::third_point)
            .field("fpscontrol", &RideMover::fpscontrol)
            .field("camera2miss", &RideMover::camera2miss)
            .field("helicop", &RideMover::helicop)
            .field("speed", &RideMover::speed)
            .field("myTransform", &RideMover::rider);
        d.routine("Helicoptrmove", &RideMover::run_ride);
        d.method("chngpostion", &RideMover::go_to_next_point);
        d.method("chngtothrdpostion", &RideMover::go_to_third_point);
    }

    // The first mover hands the player's controls over to the ride; the second only moves.
    virtual bool hands_over_control() const = 0;

  private:
    void step_toward_destination();
    MissingRefLog refs_;
};

// The ride that takes the player's controls while it travels.
class MovingElevator1 final : public RideMover {
  public:
    inline static engine::LiveInstance<MovingElevator1> instance;

    static void describe(engine::Describer<MovingElevator1>& d) { describe_common(d); }
    void awake() override;
    void on_destroy() override;

  protected:
    bool hands_over_control() const override { return true; }
};

// The plain ride, started by its own zone or by a `movee` zone.
class MovingElevator2 final : public RideMover {
  public:
    inline static engine::LiveInstance<MovingElevator2> instance;

    static void describe(engine::Describer<MovingElevator2>& d) { describe_common(d); }
    void awake() override;
    void on_destroy() override;

  protected:
    bool hands_over_control() const override { return false; }
};

// A zone that switches `limt` on and sends the second mover on its ride.
class RideTrigger : public engine::Component {
  public:
    engine::GameObject* limt = nullptr;

    static void describe(engine::Describer<RideTrigger>& d);
    void on_trigger_enter(const engine::Contact& contact) override;

  private:
    MissingRefLog refs_;
};

// Shared body of the looping prop tweens: one ping-pong tween of one axis, started when first
// run. Only the named axis goes to `value`; the other two stay where they were.
class PropTween : public engine::Component {
  public:
    std::string axis = "y";  // "x", "y" or "z"
    float value = 0.0f;
    float time = 1.0f;  // seconds per leg
    float delay = 0.0f;
    tween::Ease ease_type = tween::Ease::Linear;

    void start() override;
    tween::TweenId tween_id() const { return tween_; }

  protected:
    template <class T>
    static void describe_common(engine::Describer<T>& d) {
        d.field("axis", &PropTween::axis)
            .field("value", &PropTween::value)
            .field("time", &PropTween::time)
            .field("delay", &PropTween::delay)
            .field("easeType", &PropTween::ease_type, tween::ease_names());
    }
    virtual bool rotates() const = 0;

  private:
    tween::TweenId tween_;
    MissingRefLog refs_;
};

class VerticalMovement final : public PropTween {
  public:
    static void describe(engine::Describer<VerticalMovement>& d) { describe_common(d); }

  protected:
    bool rotates() const override { return false; }
};

// Despite its name it moves, like the other movement props.
class VerticalRotation final : public PropTween {
  public:
    static void describe(engine::Describer<VerticalRotation>& d) { describe_common(d); }

  protected:
    bool rotates() const override { return false; }
};

class HorizontalMovement final : public PropTween {
  public:
    HorizontalMovement() { axis = "x"; }
    static void describe(engine::Describer<HorizontalMovement>& d) { describe_common(d); }

  protected:
    bool rotates() const override { return false; }
};

// Turns about the named axis; `value` is an angle in degrees.
class HorizontalRotation final : public PropTween {
  public:
    static void describe(engine::Describer<HorizontalRotation>& d) { describe_common(d); }

  protected:
    bool rotates() const override { return true; }
};

// Turns by `rotationSpeed` degrees about its local axes every frame, whatever the frame time.
class AutoRotate : public engine::Component {
  public:
    engine::Vec3 degrees_per_frame;

    static void describe(engine::Describer<AutoRotate>& d) {
        d.field("rotationSpeed", &AutoRotate::degrees_per_frame);
    }
    void update() override;
};

// Turntable for displayed weapons: `speed` degrees per second of game time about local up.
class WeaponTurntable : public engine::Component {
  public:
    float speed = 0.0f;

    static void describe(engine::Describer<WeaponTurntable>& d) {
        d.field("speed", &WeaponTurntable::speed);
    }
    void update() override;
};

// Where a sliding panel comes from.
enum class SlideFrom {
    NoOffset = 0,  // no offset
    Left = 1,      // from -x
    Right = 2,     // from +x
    Top = 3,       // from +y
    Bottom = 4,    // from -y
};

const engine::EnumNames& tweenbuttons_names();

// Slide-in of a screen panel: each time it is enabled it jumps `startpos_anim` away along its
// own x or y axis and slides back to where it was, in unscaled time so paused screens animate.
class PanelSlideIn : public engine::Component {
  public:
    SlideFrom slide_from = SlideFrom::NoOffset;
    float startpos_anim = 1000.0f;
    tween::Ease easetype = tween::Ease::InOutBack;
    float delaytime = 0.0f;
    bool ignoretimescale = true;  // kept for scene data; the slide always runs unscaled
    float complete_animtime = 1.0f;
    bool disable_when_done = false;
    bool onchild_obj = false;
    std::vector<engine::GameObject*> child_objects;
    engine::Vec3 rest_position;  // resting place: the local position when last enabled

    static void describe(engine::Describer<PanelSlideIn>& d);
    void on_enable() override;
    void on_disable() override;

    void on_slide_done();
    void disable_after_slide();

    tween::TweenId tween_id() const { return tween_; }

  private:
    void switch_children(bool on);
    tween::TweenId tween_;
    MissingRefLog refs_;
};

// Registers every type above under its class name. Safe to call repeatedly.
void register_motion_types();

}  // namespace game
