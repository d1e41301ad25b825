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
        neg_hold = pos_hold = false;
        neg_press = pos_press = false;
        neg_mem = pos_mem = false;
    }
}

}  // namespace

void InputControl::describe(engine::Describer<InputControl>& d) {
    d.field("FPSPlayerComponent", &InputControl::FPSPlayerComponent)
        .field("fireHold", &InputControl::fireHold)
        .field("firePress", &InputControl::firePress)
        .field("reloadPress", &InputControl::reloadPress)
        .field("fireModePress", &InputControl::fireModePress)
        .field("jumpHold", &InputControl::jumpHold)
        .field("jumpPress", &InputControl::jumpPress)
        .field("crouchHold", &InputControl::crouchHold)
        .field("proneHold", &InputControl::proneHold)
        .field("sprintHold", &InputControl::sprintHold)
        .field("zoomHold", &InputControl::zoomHold)
        .field("zoomPress", &InputControl::zoomPress)
        .field("leanLeftHold", &InputControl::leanLeftHold)
        .field("leanRightHold", &InputControl::leanRightHold)
        .field("useHold", &InputControl::useHold)
        .field("usePress", &InputControl::usePress)
        .field("usePressUp", &InputControl::usePressUp)
        .field("toggleCameraHold", &InputControl::toggleCameraHold)
        .field("toggleCameraDown", &InputControl::toggleCameraDown)
        .field("grenadeHold", &InputControl::grenadeHold)
        .field("deadzonePress", &InputControl::deadzonePress)
        .field("meleePress", &InputControl::meleePress)
        .field("flashlightPress", &InputControl::flashlightPress)
        .field("holsterPress", &InputControl::holsterPress)
        .field("dropPress", &InputControl::dropPress)
        .field("bulletTimePress", &InputControl::bulletTimePress)
        .field("moveHold", &InputControl::moveHold)
        .field("movePress", &InputControl::movePress)
        .field("throwHold", &InputControl::throwHold)
        .field("helpPress", &InputControl::helpPress)
        .field("menuPress", &InputControl::menuPress)
        .field("pausePress", &InputControl::pausePress)
        .field("selectNextPress", &InputControl::selectNextPress)
        .field("selectPrevPress", &InputControl::selectPrevPress)
        .field("selectGrenPress", &InputControl::selectGrenPress)
        .field("selectWeap1Press", &InputControl::selectWeap1Press)
        .field("selectWeap2Press", &InputControl::selectWeap2Press)
        .field("selectWeap3Press", &InputControl::selectWeap3Press)
        .field("selectWeap4Press", &InputControl::selectWeap4Press)
        .field("selectWeap5Press", &InputControl::selectWeap5Press)
        .field("selectWeap6Press", &InputControl::selectWeap6Press)
        .field("selectWeap7Press", &InputControl::selectWeap7Press)
        .field("selectWeap8Press", &InputControl::selectWeap8Press)
        .field("selectWeap9Press", &InputControl::selectWeap9Press)
        .field("selectWeap0Press", &InputControl::selectWeap0Press)
        .field("mouseWheel", &InputControl::mouseWheel)
        .field("leftHold", &InputControl::leftHold)
        .field("rightHold", &InputControl::rightHold)
        .field("forwardHold", &InputControl::forwardHold)
        .field("backHold", &InputControl::backHold)
        .field("moveXButton", &InputControl::moveXButton)
        .field("moveYButton", &InputControl::moveYButton)
        .field("isEnemy", &InputControl::isEnemy)
        .field("deadzone", &InputControl::deadzone)
        .field("moveInput", &InputControl::moveInput)
        .field("lookInput", &InputControl::lookInput)
        .field("moveX", &InputControl::moveX)
        .field("moveY", &InputControl::moveY)
        .field("lookX", &InputControl::lookX)
        .field("lookY", &InputControl::lookY)
        .field("xboxDpadLeftHold", &InputControl::xboxDpadLeftHold)
        .field("xboxDpadRightHold", &InputControl::xboxDpadRightHold)
        .field("xboxDpadUpHold", &InputControl::xboxDpadUpHold)
        .field("xboxDpadDownHold", &InputControl::xboxDpadDownHold)
        .field("xboxDpadLeftPress", &InputControl::xboxDpadLeftPress)
        .field("xboxDpadRightPress", &InputControl::xboxDpadRightPress)
        .field("xboxDpadUpPress", &InputControl::xboxDpadUpPress)
        .field("xboxDpadDownPress", &InputControl::xboxDpadDownPress)
        .field("xbdpLstate", &InputControl::xbdpLstate)
        .field("xbdpRstate", &InputControl::xbdpRstate)
        .field("xbdpUstate", &InputControl::xbdpUstate)
        .field("xbdpDstate", &InputControl::xbdpDstate);
    d.method("offshoting", &InputControl::offshoting);
}

void InputControl::awake() {
    if (!Instance.in(world())) Instance = this;
}

void InputControl::on_destroy() {
    Instance.withdraw(this);
}

void InputControl::start() {
    FPSPlayerComponent = game_object().get_component<shooter::FPSPlayer>();
    refresh_player();
    if (!FPSPlayerComponent)
        device::log("InputControl on \"" + game_object().name() + "\": no FPSPlayer on its object");
}

void InputControl::refresh_player() {
    if (FPSPlayerComponent != bound_) {
        bound_ = FPSPlayerComponent;  // set from outside since the last frame
        player_ = FPSPlayerComponent;
    } else if (!player_) {
        FPSPlayerComponent = bound_ = nullptr;
    }
}

float InputControl::AccelerateInput(float input) const {
    const float smooth_dt = static_cast<float>(world().time().smooth_delta_time);
    return (input * 0.125f) * (std::fabs(input) * 8.0f) * smooth_dt * 60.0f;
}

void InputControl::offshoting() {
    fireHold = false;
    isEnemy = false;
}

Vec2 InputControl::apply_deadzone(Vec2 v) {
    if (!(deadzone < 1.0f)) {
        // The rescale divides by 1 - deadzone: a zone this wide leaves no usable stick travel.
        warned_deadzone_("InputControl: deadzone " + std::to_string(deadzone) +
                         " must be below 1; stick ignored");
        return {};
    }
    const float len = length(v);
    if (len < deadzone || len <= 0) return {};
    const float scale = ((len - deadzone) / (1.0f - deadzone)) / len;
    return {v.x * scale, v.y * scale};
}

void InputControl::assisted_fire(bool fire_pressed) {
    auto hit = world().service<physics::PhysicsWorld>().raycast_from_main_camera();
    if (hit) {
        const int layer = hit->object ? hit->object->layer() : hit->layer;
        if (layer == physics::layer::kEnemy) {
            device::log("Find");
            isEnemy = true;
            fireHold = true;
            assisted_target_ = hit->object;
            target_known_ = hit->object != nullptr;
        } else {
            isEnemy = false;
            fireHold = fire_pressed;
        }
    } else {
        // Nothing under the view this frame: keep firing if the last hit was an enemy, for as
        // long as that enemy still fights (a kill with nothing behind it ends the burst).
        const engine::GameObject* target = assisted_target_.get();
        const auto* ai = target ? target->get_component_in_parent<shooter::EnemyAI>() : nullptr;
        if (isEnemy && ((target_known_ && !target) || (ai && ai->dead()))) isEnemy = false;
        fireHold = isEnemy || fire_pressed;
    }
}

void InputControl::update() {
    refresh_player();
    if (!FPSPlayerComponent || FPSPlayerComponent->restarting()) {
        fireHold = false;
        if (FPSPlayerComponent) FPSPlayerComponent->input.fire_hold = false;
        return;
    }
    auto& in = world().service<input::Controls>();

    leftHold = in.get_button("Left");
    rightHold = in.get_button("Right");
    forwardHold = in.get_button("Forward");
    backHold = in.get_button("Back");
    moveXButton = leftHold && !rightHold ? -1.0f : rightHold && !leftHold ? 1.0f : 0.0f;
    moveYButton = forwardHold && !backHold ? 1.0f : backHold && !forwardHold ? -1.0f : 0.0f;

    const PlaySettings prefs =
        world().has_device() ? PlaySettings::read(world().device().settings()) : PlaySettings{};
    moveInput = apply_deadzone({in.get_axis("Joystick Move X"), in.get_axis("Joystick Move Y")});
    // Without the speed-up a stick turns in proportion to its tilt, at the same pace a second.
    auto stick_look = [&](float v) {
        return prefs.stick_acceleration
                   ? AccelerateInput(v)
                   : v * static_cast<float>(world().time().smooth_delta_time) * 60.0f;
    };
    lookInput = apply_deadzone(
        {stick_look(in.get_axis("Joystick Look X")), stick_look(in.get_axis("Joystick Look Y"))});
    const float sensitivity = static_cast<float>(prefs.sensitivity) / 100.0f;
    const float vertical = prefs.invert_y ? -sensitivity : sensitivity;
    moveX = std::clamp(moveXButton + moveInput.x, -1.0f, 1.0f);
    moveY = std::clamp(moveYButton + moveInput.y, -1.0f, 1.0f);
    // The mouse reports how far it went this frame, uncapped; sticks are positions, capped at
    // full tilt and accelerated above.
    lookX = (in.get_axis_raw("Mouse X") + lookInput.x) * sensitivity;
    lookY = (in.get_axis_raw("Mouse Y") + lookInput.y) * vertical;

    zoomHold = in.get_axis_raw("Xbox L Trigger") > 0.1f || in.get_button("Zoom");

    dpad_axis(in.get_axis("Xbox Dpad X"), xboxDpadLeftHold, xboxDpadRightHold, xboxDpadLeftPress,
              xboxDpadRightPress, xbdpLstate, xbdpRstate);
    dpad_axis(in.get_axis("Xbox Dpad Y"), xboxDpadDownHold, xboxDpadUpHold, xboxDpadDownPress,
              xboxDpadUpPress, xbdpDstate, xbdpUstate);

    const bool fire_pressed = in.get_button_down("Fire");
    if (prefs.aim_assist) {
        assisted_fire(fire_pressed);
    } else {
        isEnemy = false;
        fireHold = false;  // the player's own presses, and an automatic's held trigger, fire
    }
    fire_down_ = in.get_button("Fire");
    reload_down_ = in.get_button_down("Reload");
    grenade_down_ = in.get_button_down("Grenade");

    mouseWheel = in.get_axis("Mouse Scroll Wheel");
    firePress = fire_pressed;
    fireModePress = in.get_button_down("Fire Mode");
    jumpHold = in.get_button("Jump");
    jumpPress = in.get_button_down("Jump");
    update_crouch(in);
    proneHold = in.get_button("Prone");
    sprintHold = in.get_button("Sprint");
    zoomPress = in.get_button_down("Zoom");
    leanLeftHold = in.get_button("Lean Left");
    leanRightHold = in.get_button("Lean Right");
    useHold = in.get_button("Use");
    usePress = in.get_button_down("Use");
    usePressUp = in.get_button_up("Use");
    toggleCameraHold = in.get_button("Toggle Camera");
    toggleCameraDown = in.get_button_down("Toggle Camera");
    grenadeHold = in.get_button("Grenade");
    deadzonePress = in.get_button_down("Toggle Deadzone Aiming");
    meleePress = in.get_button_down("Melee Attack");
    flashlightPress = in.get_button_down("Toggle Flashlight");
    holsterPress = in.get_button_down("Holster Weapon");
    dropPress = in.get_button_down("Drop Weapon");
    bulletTimePress = in.get_button_down("Bullet Time");
    helpPress = in.get_button_down("Help");
    menuPress = in.get_button_down("Main Menu");
    pausePress = in.get_button_down("Pause");
    selectNextPress = in.get_button_down("Select Next Weapon");
    selectPrevPress = in.get_button_down("Select Previous Weapon");
    selectGrenPress = in.get_button_down("Select Next Grenade");
    selectWeap1Press = in.get_button_down("Select Weapon 1");
    selectWeap2Press = in.get_button_down("Select Weapon 2");
    selectWeap3Press = in.get_button_down("Select Weapon 3");
    selectWeap4Press = in.get_button_down("Select Weapon 4");
    selectWeap5Press = in.get_button_down("Select Weapon 5");
    selectWeap6Press = in.get_button_down("Select Weapon 6");
    selectWeap7Press = in.get_button_down("Select Weapon 7");
    selectWeap8Press = in.get_button_down("Select Weapon 8");
    selectWeap9Press = in.get_button_down("Select Weapon 9");
    selectWeap0Press = in.get_button_down("Select Weapon 0");

    copy_to_player();
}

void InputControl::update_crouch(const input::Controls& in) {
    const double now = world().time().unscaled_time;
    if (in.get_button_down("Crouch")) {
        crouch_toggled_ = !crouch_toggled_;
        crouch_pressed_at_ = now;
    }
    if (in.get_button_up("Crouch") && now - crouch_pressed_at_ >= kCrouchTapSeconds)
        crouch_toggled_ = false;
    crouchHold = crouch_toggled_ || in.get_button("Crouch");
}

int InputControl::selected_weapon() const {
    const bool presses[] = {selectWeap1Press, selectWeap2Press, selectWeap3Press, selectWeap4Press,
                            selectWeap5Press, selectWeap6Press, selectWeap7Press, selectWeap8Press,
                            selectWeap9Press, selectWeap0Press};
    for (int i = 0; i < 10; ++i)
        if (presses[i]) return i;
    return -1;
}

void InputControl::copy_to_player() {
    shooter::PlayerInput& p = FPSPlayerComponent->input;
    p.move_x = moveX;
    p.move_y = moveY;
    p.look_x = lookX;
    p.look_y = lookY;
    p.fire_hold = fireHold;
    p.fire_press = firePress;
    p.fire_down = fire_down_;
    p.reload_press = reloadPress || reload_down_;
    p.jump_press = jumpPress;
    p.grenade_press = grenade_down_;
    p.use_press = usePress;
    p.crouch_hold = crouchHold;
    p.sprint_hold = sprintHold;
    p.zoom_hold = zoomHold;
    p.select_next = selectNextPress;
    p.select_prev = selectPrevPress;
    p.select_weapon = selected_weapon();
}

}  // namespace game
