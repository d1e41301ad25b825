/*
 * Moves props, rides, cameras and panels, either by a step each frame or by a tween. Zones start
 * coroutines by the names given in describe ("StartAction", "Helicoptrmove"), so both ends must
 * change together. A ride reads its destination pointer anew on each step, which is how the other
 * methods redirect it while it runs. Prop tweens and panel slides leave the motion to the world's
 * Tweener and keep the tween id. Unset references are logged once and the rest carries on.
 */
#include "game/mission/motion.hpp"

#include <cmath>

#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/tween/ease_names.hpp"

namespace game {

namespace {

constexpr const char* kPlayerTag = "Player";

// The other object may be unset or already destroyed when the contact arrives, so both are ruled
// out before its tag is read.
bool is_player(const engine::Contact& contact) {
    return contact.other && !contact.other->destroyed() && contact.other->compare_tag(kPlayerTag);
}

// Straight toward target by at most max_step, never past it.
engine::Vec3 move_towards(engine::Vec3 current, engine::Vec3 target, float max_step) {
    const engine::Vec3 d = target - current;
    const float length = d.length();
    // With max_step 3, a gap of 10 closes to 7, and a gap of 2 lands on target. The zero test
    // matters for a negative max_step, where the first test fails and the division would be by
    // zero.
    if (length <= max_step || length == 0.0f) return target;
    return current + d / length * max_step;
}

// Index of a tween axis name, -1 when it names none.
int axis_index(const std::string& axis) {
    if (axis == "x") return 0;
    if (axis == "y") return 1;
    if (axis == "z") return 2;
    return -1;
}

// Every index but 0 and 1 selects z, so a caller must turn away the -1 of axis_index first. The
// result refers into v, so assigning to it changes v.
float& axis_of(engine::Vec3& v, int index) {
    return index == 0 ? v.x : index == 1 ? v.y : v.z;
}

}  // namespace

// ---- ActionCamera -----------------------------------------------------------------------------

void ActionCamera::describe(engine::Describer<ActionCamera>& d) {
    d.field("ActionCam", &ActionCamera::action_camera);
    d.routine("StartAction", &ActionCamera::run_action);
}

void ActionCamera::start() {
    switch_ref(*this, refs_, action_camera, "ActionCam", false);
}

void ActionCamera::on_trigger_enter(const engine::Contact& contact) {
    if (is_player(contact)) start_coroutine("StartAction");
}

engine::Routine ActionCamera::run_action() {
    // At half speed the 5 real seconds of the shot cover 2.5 seconds of game time.
    world().set_time_scale(0.5f);
    switch_ref(*this, refs_, action_camera, "ActionCam", true);
    // Real time: half-speed game time would otherwise stretch the shot to ten seconds.
    co_await engine::wait_real_seconds(5.0);
    switch_ref(*this, refs_, action_camera, "ActionCam", false);
    world().set_time_scale(1.0f);
}

// ---- ride movers ------------------------------------------------------------------------------

void RideMover::start() {
    // This undoes a halt set earlier, which is why LevelObjective waits for its first update
    // before it opens its panel.
    world().set_time_scale(1.0f);
}

void RideMover::on_trigger_enter(const engine::Contact& contact) {
    if (!is_player(contact)) return;
    // Set before the ride starts, so the scene's UpperPoint is replaced when the player enters
    // this mover's own zone.
    destination = triggerpoint;
    if (hands_over_control()) switch_ref(*this, refs_, helicop, "helicop", false);
    start_coroutine("Helicoptrmove");
}

// Shell casings that land on the mover go back to the pool they came from, under the index they
// carry. Other objects are ignored.
void RideMover::on_collision_enter(const engine::Contact& contact) {
    engine::GameObject* other = contact.other;
    if (!other || other->destroyed() || other->layer() != shooter::kShellLayer) return;
    auto* shell = other->get_component<shooter::ShellEjection>();
    if (!shell) return;
    auto* pool = shooter::ObjectPool::instance.in(world());
    if (!pool) {
        refs_.once(*this, "ObjectPool", "no ObjectPool to return a shell to");
        return;
    }
    pool->recycle(other, shell->pool_index);
}

engine::Routine RideMover::run_ride() {
    co_await engine::wait_seconds(2.0);
    // Replaces whatever scene data put in myTransform; from here on the mover's own object rides.
    rider = &game_object();
    if (hands_over_control()) switch_ref(*this, refs_, fpscontrol, "fpscontrol", false);
    // The loop has no exit of its own. After arrival it keeps stepping, so a new destination sets
    // the ride moving again without another start.
    for (;;) {
        step_toward_destination();
        co_await engine::next_frame();
    }
}

void RideMover::step_toward_destination() {
    // Without a destination the step is skipped but the ride goes on, and it moves again once one
    // is set.
    if (!refs_.check(*this, destination, "UpperPoint")) return;
    engine::Transform& t = (rider ? rider : &game_object())->transform();
    const engine::Vec3 target = destination->transform().position();
    // Speed is not scaled by frame time: 0.1 covers 6 units a second at 60 frames and 3 at 30.
    t.set_position(move_towards(t.position(), target, speed));
    // Tested on every step, not once: a ride that begins 15 units from its target hands control
    // back on its first step.
    if (hands_over_control() && engine::distance(t.position(), target) <= kArrivalDistance) {
        switch_ref(*this, refs_, camera2miss, "camera2miss", false);
        switch_ref(*this, refs_, fpscontrol, "fpscontrol", true);
    }
}

// Changes only the pointer; the running ride picks it up on its next step. Cameras and controls
// stay as they are, unlike in go_to_third_point.
void RideMover::go_to_next_point() {
    destination = nextpoint;
}

void RideMover::go_to_third_point() {
    if (hands_over_control()) {
        // Takes the controls away again for the second leg; the arrival test in
        // step_toward_destination gives them back.
        switch_ref(*this, refs_, fpscontrol, "fpscontrol", false);
        switch_ref(*this, refs_, camera2miss, "camera2miss", true);
    }
    destination = third_point;
}

void MovingElevator1::awake() {
    if (!instance.in(world())) instance = this;
}

void MovingElevator1::on_destroy() {
    instance.withdraw(this);
}

// The first mover to wake holds the slot while it lives, and it is the one RideTrigger starts. A
// second one waking meanwhile does not replace it.
void MovingElevator2::awake() {
    if (!instance.in(world())) instance = this;
}

void MovingElevator2::on_destroy() {
    instance.withdraw(this);
}

// ---- RideTrigger ------------------------------------------------------------------------------

void RideTrigger::describe(engine::Describer<RideTrigger>& d) {
    d.field("limt", &RideTrigger::limt);
}

void RideTrigger::on_trigger_enter(const engine::Contact& contact) {
    if (!is_player(contact)) return;
    device::log("hhh");
    switch_ref(*this, refs_, limt, "limt", true);
    auto* elevator = MovingElevator2::instance.in(world());
    if (!elevator) {
        refs_.once(*this, "MovingElevator2", "no MovingElevator2 to start");
        return;
    }
    // Starts the ride without passing through on_trigger_enter, so the mover heads for its current
    // destination, not for triggerpoint.
    elevator->start_coroutine("Helicoptrmove");
}

// ---- prop tweens ------------------------------------------------------------------------------

void PropTween::start() {
    const int index = axis_index(axis);
    if (index < 0) {
        refs_.once(*this, "axis", "unknown axis \"" + axis + "\" (expected \"x\", \"y\" or \"z\")");
        return;
    }
    engine::Transform& t = transform();
    // Starts from the current pose so that only one axis differs: position (1, 2, 3) with axis "y"
    // and value 5 gives the target (1, 5, 3).
    engine::Vec3 target = rotates() ? t.local_euler_angles() : t.local_position();
    axis_of(target, index) = value;
    tween::TweenOptions options;
    options.ease = ease_type;
    options.loop = tween::LoopType::PingPong;
    options.delay = delay;
    auto& tweener = world().service<tween::Tweener>();
    tween_ = rotates() ? tweener.rotate_local(&game_object(), target, time, options)
                       : tweener.move_local(&game_object(), target, time, options);
}

// ---- spinners ---------------------------------------------------------------------------------

void AutoRotate::update() {
    transform().rotate(degrees_per_frame);
}

void WeaponTurntable::update() {
    // At 90 degrees a second, a frame of 0.02 s turns 1.8 degrees. The remainder keeps its sign,
    // so a negative speed turns the other way.
    const double step = world().time().delta_time * static_cast<double>(speed);
    // Within one turn, so hours on the shop screen cannot cost the angle its precision.
    transform().rotate({0.0f, static_cast<float>(std::fmod(step, 360.0)), 0.0f});
}

// ---- tweens (panel slide-in) ------------------------------------------------------------------

const engine::EnumNames& tweenbuttons_names() {
    // Static, so the returned reference stays valid after the call.
    static const engine::EnumNames names = {
        {"inGameEndScroller", static_cast<int>(SlideFrom::NoOffset)},
        {"slideToLeftSide", static_cast<int>(SlideFrom::Left)},
        {"slideToRightSide", static_cast<int>(SlideFrom::Right)},
        {"bringToTop", static_cast<int>(SlideFrom::Top)},
        {"bringToDown", static_cast<int>(SlideFrom::Bottom)},
    };
    return names;
}

void PanelSlideIn::describe(engine::Describer<PanelSlideIn>& d) {
    d.field("buttonTween", &PanelSlideIn::slide_from, tweenbuttons_names())
        .field("startpos_anim", &PanelSlideIn::startpos_anim)
        .field("easetype", &PanelSlideIn::easetype, tween::ease_names())
        .field("delaytime", &PanelSlideIn::delaytime)
        .field("ignoretimescale", &PanelSlideIn::ignoretimescale)
        .field("complete_animtime", &PanelSlideIn::complete_animtime)
        .field("canDisableOnComplete", &PanelSlideIn::disable_when_done)
        .field("onchild_obj", &PanelSlideIn::onchild_obj)
        .field("ChildObjs", &PanelSlideIn::child_objects)
        .field("startPos", &PanelSlideIn::rest_position);
    d.method("tweenComplete", &PanelSlideIn::on_slide_done);
    d.method("lateDisable", &PanelSlideIn::disable_after_slide);
}

void PanelSlideIn::on_enable() {
    engine::Transform& t = transform();
    // Read afresh on each enable, so the panel must stand at its resting place by then; on_disable
    // puts it back there.
    rest_position = t.local_position();
    engine::Vec3 offset;
    // With Left, a distance of 1000 and an untilted panel resting at x = 50, the slide starts at x
    // = -950. NoOffset still runs a tween in place, so on_slide_done follows after the usual delay
    // and duration.
    switch (slide_from) {
        case SlideFrom::NoOffset:
            break;
        case SlideFrom::Left:
            offset.x = -startpos_anim;
            break;
        case SlideFrom::Right:
            offset.x = startpos_anim;
            break;
        case SlideFrom::Top:
            offset.y = startpos_anim;
            break;
        case SlideFrom::Bottom:
            offset.y = -startpos_anim;
            break;
    }
    // Along the panel's own axes, so a tilted panel slides in along its tilt.
    t.set_local_position(rest_position + t.local_rotation() * offset);

    auto& tweener = world().service<tween::Tweener>();
    tweener.cancel(tween_);
    tween::TweenOptions options;
    options.ease = easetype;
    options.delay = delaytime;
    options.real_time = true;  // menus slide in while the game is halted
    // The callback is tied to this component's life, so a slide that outlasts the panel does not
    // call into a destroyed object.
    options.on_complete = engine::while_alive(this, [](PanelSlideIn& t) { t.on_slide_done(); });
    tween_ = tweener.move_local(&game_object(), rest_position, complete_animtime, options);
}

void PanelSlideIn::on_disable() {
    // A slide left running would drag the panel off its resting place while it is hidden, and
    // the next enable would take that spot for its resting place.
    if (auto* tweener = world().find_service<tween::Tweener>()) tweener->cancel(tween_);
    tween_ = {};
    transform().set_local_position(rest_position);
    if (onchild_obj) switch_children(false);
}

void PanelSlideIn::on_slide_done() {
    if (onchild_obj) switch_children(true);
    if (disable_when_done) {
        transform().set_local_position(rest_position);
        game_object().set_active(false);
    }
}

// Ends like on_slide_done with disable_when_done set, but ignores that flag and does not switch
// the children on.
void PanelSlideIn::disable_after_slide() {
    transform().set_local_position(rest_position);
    game_object().set_active(false);
}

void PanelSlideIn::switch_children(bool on) {
    // The index is part of the log key, so each unset entry is reported once on its own.
    for (std::size_t i = 0; i < child_objects.size(); ++i)
        switch_ref(*this, refs_, child_objects[i], "ChildObjs[" + std::to_string(i) + "]", on);
}

// ---- registration -----------------------------------------------------------------------------

void register_motion_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<ActionCamera>("ActionCamera");
    r.add<MovingElevator1>("MovingElevator1");
    r.add<MovingElevator2>("MovingElevator2");
    // Three types here go by strings unlike their class names: "movee", "Rotate_Guns" and
    // "tweens".
    r.add<RideTrigger>("movee");
    r.add<VerticalMovement>("VerticalMovement");
    r.add<VerticalRotation>("VerticalRotation");
    r.add<HorizontalMovement>("HorizontalMovement");
    r.add<HorizontalRotation>("HorizontalRotation");
    r.add<AutoRotate>("AutoRotate");
    r.add<WeaponTurntable>("Rotate_Guns");
    r.add<PanelSlideIn>("tweens");
}

}  // namespace game
