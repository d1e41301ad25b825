/*
 * Turns device readings into one consistent set of player input per frame. The update step gathers
 * buttons, sticks, mouse and settings into the public fields, leaves firing and crouching to
 * helpers that carry state between frames, and ends by handing the rig the subset its input struct
 * takes. Sticks pass through a shared dead zone, and look values are then scaled by the player's
 * sensitivity. The rig pointer is refreshed before anything else, and with no rig, or one that is
 * restarting, the frame ends early with firing switched off.
 */
#include "game/mission/input_control.hpp"

#include <algorithm>
#include <cmath>

#include "game/mission/play_settings.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/device/settings_store.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"
#include "platform/input/controls.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/physics_world.hpp"

namespace game {

namespace {

float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// One d-pad axis: held flags follow the sign, pressed flags are true only on the first frame
// of a direction. The pressed flag of the opposite direction is deliberately left alone.
void dpad_axis(float d, bool& neg_hold, bool& pos_hold, bool& neg_press, bool& pos_press,
               bool& neg_mem, bool& pos_mem) {
    // Pushing this way for two frames gives pos_press true and then false, because pos_mem
    // remembers the first. Swinging straight to the other side clears pos_mem, so a later return
    // counts as a new press.
    if (d > 0) {
        neg_hold = false;
        pos_hold = true;
        neg_mem = false;
        pos_press = !pos_mem;
        pos_mem = true;
    } else if (d < 0) {
        pos_hold = false;
        neg_hold = true;
        pos_mem = false;
        neg_press = !neg_mem;
        neg_mem = true;
    } else {
        // Centring clears the memories as well, so the next push in either direction is a fresh
        // press.
        neg_hold = pos_hold = false;
        neg_press = pos_press = false;
        neg_mem = pos_mem = false;
    }
}

}  // namespace

void InputControl::describe(engine::Describer<InputControl>& d) {
    // These strings are the registered names and often differ from the member, as "usePressUp"
    // does for use_released. Keep them unchanged when a member is renamed.
    d.field("FPSPlayerComponent", &InputControl::player_rig)
        .field("fireHold", &InputControl::fire_hold)
        .field("firePress", &InputControl::fire_press)
        .field("reloadPress", &InputControl::reload_press)
        .field("fireModePress", &InputControl::fire_mode_press)
        .field("jumpHold", &InputControl::jump_hold)
        .field("jumpPress", &InputControl::jump_press)
        .field("crouchHold", &InputControl::crouch_hold)
        .field("proneHold", &InputControl::prone_hold)
        .field("sprintHold", &InputControl::sprint_hold)
        .field("zoomHold", &InputControl::zoom_hold)
        .field("zoomPress", &InputControl::zoom_press)
        .field("leanLeftHold", &InputControl::lean_left_hold)
        .field("leanRightHold", &InputControl::lean_right_hold)
        .field("useHold", &InputControl::use_hold)
        .field("usePress", &InputControl::use_press)
        .field("usePressUp", &InputControl::use_released)
        .field("toggleCameraHold", &InputControl::toggle_camera_hold)
        .field("toggleCameraDown", &InputControl::toggle_camera_press)
        .field("grenadeHold", &InputControl::grenade_hold)
        .field("deadzonePress", &InputControl::deadzone_press)
        .field("meleePress", &InputControl::melee_press)
        .field("flashlightPress", &InputControl::flashlight_press)
        .field("holsterPress", &InputControl::holster_press)
        .field("dropPress", &InputControl::drop_press)
        .field("bulletTimePress", &InputControl::bullet_time_press)
        .field("moveHold", &InputControl::move_hold)
        .field("movePress", &InputControl::move_press)
        .field("throwHold", &InputControl::throw_hold)
        .field("helpPress", &InputControl::help_press)
        .field("menuPress", &InputControl::menu_press)
        .field("pausePress", &InputControl::pause_press)
        .field("selectNextPress", &InputControl::next_weapon_press)
        .field("selectPrevPress", &InputControl::previous_weapon_press)
        .field("selectGrenPress", &InputControl::grenade_select_press)
        .field("selectWeap1Press", &InputControl::weapon_key1_press)
        .field("selectWeap2Press", &InputControl::weapon_key2_press)
        .field("selectWeap3Press", &InputControl::weapon_key3_press)
        .field("selectWeap4Press", &InputControl::weapon_key4_press)
        .field("selectWeap5Press", &InputControl::weapon_key5_press)
        .field("selectWeap6Press", &InputControl::weapon_key6_press)
        .field("selectWeap7Press", &InputControl::weapon_key7_press)
        .field("selectWeap8Press", &InputControl::weapon_key8_press)
        .field("selectWeap9Press", &InputControl::weapon_key9_press)
        .field("selectWeap0Press", &InputControl::weapon_key0_press)
        .field("mouseWheel", &InputControl::mouse_wheel)
        .field("leftHold", &InputControl::left_hold)
        .field("rightHold", &InputControl::right_hold)
        .field("forwardHold", &InputControl::forward_hold)
        .field("backHold", &InputControl::back_hold)
        .field("moveXButton", &InputControl::move_x_buttons)
        .field("moveYButton", &InputControl::move_y_buttons)
        .field("isEnemy", &InputControl::aiming_at_enemy)
        .field("deadzone", &InputControl::deadzone)
        .field("moveInput", &InputControl::move_input)
        .field("lookInput", &InputControl::look_input)
        .field("moveX", &InputControl::move_x)
        .field("moveY", &InputControl::move_y)
        .field("lookX", &InputControl::look_x)
        .field("lookY", &InputControl::look_y)
        .field("xboxDpadLeftHold", &InputControl::dpad_left_hold)
        .field("xboxDpadRightHold", &InputControl::dpad_right_hold)
        .field("xboxDpadUpHold", &InputControl::dpad_up_hold)
        .field("xboxDpadDownHold", &InputControl::dpad_down_hold)
        .field("xboxDpadLeftPress", &InputControl::dpad_left_press)
        .field("xboxDpadRightPress", &InputControl::dpad_right_press)
        .field("xboxDpadUpPress", &InputControl::dpad_up_press)
        .field("xboxDpadDownPress", &InputControl::dpad_down_press)
        .field("xbdpLstate", &InputControl::dpad_left_was_down)
        .field("xbdpRstate", &InputControl::dpad_right_was_down)
        .field("xbdpUstate", &InputControl::dpad_up_was_down)
        .field("xbdpDstate", &InputControl::dpad_down_was_down);
    d.method("offshoting", &InputControl::stop_assisted_fire);
}

void InputControl::awake() {
    if (!instance.in(world())) instance = this;
}

void InputControl::on_destroy() {
    instance.withdraw(this);
}

void InputControl::start() {
    // The lookup replaces whatever player_rig held before; refresh_player then ties the weak
    // reference to the result, so the first update finds both in step.
    player_rig = game_object().get_component<shooter::FPSPlayer>();
    refresh_player();
    if (!player_rig)
        device::log("InputControl on \"" + game_object().name() + "\": no FPSPlayer on its object");
}

void InputControl::refresh_player() {
    // The raw pointers are compared without being dereferenced, as the target may already be
    // destroyed. A difference means another rig was assigned, and it is adopted. Equal pointers
    // with an empty weak reference mean the rig is gone, so both are cleared. This has to run
    // before player_rig is used in a frame.
    if (player_rig != bound_) {
        bound_ = player_rig;  // set from outside since the last frame
        player_ = player_rig;
    } else if (!player_) {
        player_rig = bound_ = nullptr;
    }
}

float InputControl::accelerate_input(float input) const {
    const float smooth_dt = static_cast<float>(world().time().smooth_delta_time);
    // The factors 0.125 and 8 cancel, leaving the input times its absolute value, which squares
    // the deflection but keeps its sign. At a smoothed frame time of 1/60 second, 0.5 gives 0.25,
    // -0.5 gives -0.25 and 1 stays 1, so small movements are damped while full tilt keeps its
    // pace.
    return (input * 0.125f) * (std::fabs(input) * 8.0f) * smooth_dt * 60.0f;
}

// Clearing aiming_at_enemy matters as much as clearing fire_hold: left set, it could start the
// fire again on the next frame with nothing under the view. With aim assist on, an enemy still in
// view sets both again at the next update.
void InputControl::stop_assisted_fire() {
    fire_hold = false;
    aiming_at_enemy = false;
}

Vec2 InputControl::apply_deadzone(Vec2 v) {
    // Written as a negated comparison so that a NaN dead zone is rejected too.
    if (!(deadzone < 1.0f)) {
        // The rescale divides by 1 - deadzone: a zone this wide leaves no usable stick travel.
        warned_deadzone_("InputControl: deadzone " + std::to_string(deadzone) +
                         " must be below 1; stick ignored");
        return {};
    }
    const float len = length(v);
    // The second test covers a dead zone of 0 with the stick at rest, where the division by len
    // below would be 0 / 0.
    if (len < deadzone || len <= 0) return {};
    // Both axes share one factor, so the direction is kept, and the output rises from 0 at the
    // zone's edge instead of jumping. With a dead zone of 0.2, a deflection of 0.6 becomes (0.6 -
    // 0.2) / 0.8 = 0.5, and 1 stays 1.
    const float scale = ((len - deadzone) / (1.0f - deadzone)) / len;
    return {v.x * scale, v.y * scale};
}

// Sets fire_hold from what the camera ray meets: an enemy starts or continues the fire, another
// hit ends the assistance at once, and an empty ray falls back on the remembered target. Sweeping
// from an enemy on to a wall stops the burst, while sweeping on to open sky does not. The argument
// is true only on the frame of the press, so without an enemy it raises fire_hold for that frame
// alone.
void InputControl::assisted_fire(bool fire_pressed) {
    auto hit = world().service<physics::PhysicsWorld>().raycast_from_main_camera();
    if (hit) {
        // A hit may carry no object; the layer stored in the hit itself is used then.
        const int layer = hit->object ? hit->object->layer() : hit->layer;
        if (layer == physics::layer::kEnemy) {
            device::log("Find");
            aiming_at_enemy = true;
            fire_hold = true;
            assisted_target_ = hit->object;
            // Records whether there was an object at all. An empty weak reference can later be
            // read as a destroyed enemy only if this is true; otherwise the hit had no object to
            // begin with.
            target_known_ = hit->object != nullptr;
        } else {
            aiming_at_enemy = false;
            fire_hold = fire_pressed;
        }
    } else {
        // Nothing under the view this frame: keep firing if the last hit was an enemy, for as
        // long as that enemy still fights (a kill with nothing behind it ends the burst).
        const engine::GameObject* target = assisted_target_.get();
        const auto* ai = target ? target->get_component_in_parent<shooter::EnemyAI>() : nullptr;
        // Either sign ends the burst: a known target that has vanished, or an EnemyAI on it or a
        // parent that reports dead. A target that still exists but has no such component keeps the
        // fire going.
        if (aiming_at_enemy && ((target_known_ && !target) || (ai && ai->dead())))
            aiming_at_enemy = false;
        fire_hold = aiming_at_enemy || fire_pressed;
    }
}

void InputControl::update() {
    refresh_player();
    if (!player_rig || player_rig->restarting()) {
        fire_hold = false;
        // This path returns before copy_to_player, so the rig's own copy must be cleared here or
        // it would keep the last frame's value.
        if (player_rig) player_rig->input.fire_hold = false;
        return;
    }
    auto& in = world().service<input::Controls>();

    left_hold = in.get_button("Left");
    right_hold = in.get_button("Right");
    forward_hold = in.get_button("Forward");
    back_hold = in.get_button("Back");
    // Opposite buttons held together cancel to 0 instead of one side winning.
    move_x_buttons = left_hold && !right_hold ? -1.0f : right_hold && !left_hold ? 1.0f : 0.0f;
    move_y_buttons = forward_hold && !back_hold ? 1.0f : back_hold && !forward_hold ? -1.0f : 0.0f;

    // Read anew in each full update, so a changed setting applies without a restart. Without a
    // device the defaults of PlaySettings apply.
    const PlaySettings prefs =
        world().has_device() ? PlaySettings::read(world().device().settings()) : PlaySettings{};
    move_input = apply_deadzone({in.get_axis("Joystick Move X"), in.get_axis("Joystick Move Y")});
    // Without the speed-up a stick turns in proportion to its tilt, at the same pace a second.
    auto stick_look = [&](float v) {
        return prefs.stick_acceleration
                   ? accelerate_input(v)
                   : v * static_cast<float>(world().time().smooth_delta_time) * 60.0f;
    };
    look_input = apply_deadzone(
        {stick_look(in.get_axis("Joystick Look X")), stick_look(in.get_axis("Joystick Look Y"))});
    // The setting is a percentage: 100 leaves the look values unchanged and 50 halves them.
    // Inversion only flips the sign of the vertical one.
    const float sensitivity = static_cast<float>(prefs.sensitivity) / 100.0f;
    const float vertical = prefs.invert_y ? -sensitivity : sensitivity;
    // Buttons and stick add up, which is why the clamp is needed: Right held with the stick at 0.5
    // makes 1.5, limited to 1.
    move_x = std::clamp(move_x_buttons + move_input.x, -1.0f, 1.0f);
    move_y = std::clamp(move_y_buttons + move_input.y, -1.0f, 1.0f);
    // The mouse reports how far it went this frame, uncapped; sticks are positions, capped at
    // full tilt and accelerated above.
    look_x = (in.get_axis_raw("Mouse X") + look_input.x) * sensitivity;
    look_y = (in.get_axis_raw("Mouse Y") + look_input.y) * vertical;

    // The trigger is an axis rather than a button, so a pull beyond 0.1 counts as held.
    zoom_hold = in.get_axis_raw("Xbox L Trigger") > 0.1f || in.get_button("Zoom");

    dpad_axis(in.get_axis("Xbox Dpad X"), dpad_left_hold, dpad_right_hold, dpad_left_press,
              dpad_right_press, dpad_left_was_down, dpad_right_was_down);
    // The helper takes the negative direction first, which on this axis is down.
    dpad_axis(in.get_axis("Xbox Dpad Y"), dpad_down_hold, dpad_up_hold, dpad_down_press,
              dpad_up_press, dpad_down_was_down, dpad_up_was_down);

    // Read ahead of the other buttons because assisted_fire needs it; the same reading becomes
    // fire_press below.
    const bool fire_pressed = in.get_button_down("Fire");
    if (prefs.aim_assist) {
        assisted_fire(fire_pressed);
    } else {
        aiming_at_enemy = false;
        fire_hold = false;  // the player's own presses, and an automatic's held trigger, fire
    }
    fire_down_ = in.get_button("Fire");
    reload_down_ = in.get_button_down("Reload");
    grenade_down_ = in.get_button_down("Grenade");

    mouse_wheel = in.get_axis("Mouse Scroll Wheel");
    fire_press = fire_pressed;
    fire_mode_press = in.get_button_down("Fire Mode");
    jump_hold = in.get_button("Jump");
    jump_press = in.get_button_down("Jump");
    update_crouch(in);
    prone_hold = in.get_button("Prone");
    sprint_hold = in.get_button("Sprint");
    zoom_press = in.get_button_down("Zoom");
    lean_left_hold = in.get_button("Lean Left");
    lean_right_hold = in.get_button("Lean Right");
    use_hold = in.get_button("Use");
    use_press = in.get_button_down("Use");
    use_released = in.get_button_up("Use");
    toggle_camera_hold = in.get_button("Toggle Camera");
    toggle_camera_press = in.get_button_down("Toggle Camera");
    grenade_hold = in.get_button("Grenade");
    deadzone_press = in.get_button_down("Toggle Deadzone Aiming");
    melee_press = in.get_button_down("Melee Attack");
    flashlight_press = in.get_button_down("Toggle Flashlight");
    holster_press = in.get_button_down("Holster Weapon");
    drop_press = in.get_button_down("Drop Weapon");
    bullet_time_press = in.get_button_down("Bullet Time");
    help_press = in.get_button_down("Help");
    menu_press = in.get_button_down("Main Menu");
    pause_press = in.get_button_down("Pause");
    next_weapon_press = in.get_button_down("Select Next Weapon");
    previous_weapon_press = in.get_button_down("Select Previous Weapon");
    grenade_select_press = in.get_button_down("Select Next Grenade");
    weapon_key1_press = in.get_button_down("Select Weapon 1");
    weapon_key2_press = in.get_button_down("Select Weapon 2");
    weapon_key3_press = in.get_button_down("Select Weapon 3");
    weapon_key4_press = in.get_button_down("Select Weapon 4");
    weapon_key5_press = in.get_button_down("Select Weapon 5");
    weapon_key6_press = in.get_button_down("Select Weapon 6");
    weapon_key7_press = in.get_button_down("Select Weapon 7");
    weapon_key8_press = in.get_button_down("Select Weapon 8");
    weapon_key9_press = in.get_button_down("Select Weapon 9");
    weapon_key0_press = in.get_button_down("Select Weapon 0");

    // Has to stay last: it copies the fields set above, and moved earlier it would hand the rig
    // values from the previous frame.
    copy_to_player();
}

void InputControl::update_crouch(const input::Controls& in) {
    // Unscaled time keeps the tap limit the same while the game is slowed or halted.
    const double now = world().time().unscaled_time;
    if (in.get_button_down("Crouch")) {
        crouch_toggled_ = !crouch_toggled_;
        crouch_pressed_at_ = now;
    }
    // Checked after the press, so a press and release reported in one frame measure 0 seconds and
    // count as a tap.
    if (in.get_button_up("Crouch") && now - crouch_pressed_at_ >= kCrouchTapSeconds)
        crouch_toggled_ = false;
    crouch_hold = crouch_toggled_ || in.get_button("Crouch");
}

int InputControl::selected_weapon() const {
    const bool presses[] = {weapon_key1_press, weapon_key2_press, weapon_key3_press,
                            weapon_key4_press, weapon_key5_press, weapon_key6_press,
                            weapon_key7_press, weapon_key8_press, weapon_key9_press,
                            weapon_key0_press};
    // Keys pressed in the same frame resolve to the earliest in the array: 3 and 5 together give
    // 2, and key 0, being last, yields to the others.
    for (int i = 0; i < 10; ++i)
        if (presses[i]) return i;
    return -1;
}

// Needs a non-null player_rig, which update has checked by then. Flags without a counterpart here,
// such as prone_hold or melee_press, stay on this component for others to read.
void InputControl::copy_to_player() {
    shooter::PlayerInput& p = player_rig->input;
    p.move_x = move_x;
    p.move_y = move_y;
    p.look_x = look_x;
    p.look_y = look_y;
    p.fire_hold = fire_hold;
    p.fire_press = fire_press;
    p.fire_down = fire_down_;
    // The update step writes reload_down_ but not reload_press, so a value set from outside in
    // that public field is combined with the button and lasts until it is cleared from outside.
    p.reload_press = reload_press || reload_down_;
    p.jump_press = jump_press;
    p.grenade_press = grenade_down_;
    p.use_press = use_press;
    p.crouch_hold = crouch_hold;
    p.sprint_hold = sprint_hold;
    p.zoom_hold = zoom_hold;
    p.select_next = next_weapon_press;
    p.select_prev = previous_weapon_press;
    p.select_weapon = selected_weapon();
}

}  // namespace game
