#pragma once
// The one source of player input in a mission scene: reads the touch controls' named buttons
// and axes once per frame into the flags the shooter kit's rig reads, and adds assisted fire
// (the weapon fires by itself while the view rests on an enemy) unless the player turned it
// off. Look sensitivity and inverted look come from the player's settings.

#include <string>

#include "platform/device/log.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/vec2.hpp"
#include "platform/engine/weak.hpp"
#include "platform/shooter/shooter.hpp"

namespace input {
class Controls;
}

namespace game {

using engine::Vec2;

class InputControl : public engine::Component {
  public:
    // The first one created.
    inline static engine::LiveInstance<InputControl> instance;

    shooter::FPSPlayer* player_rig = nullptr;
    bool fire_hold = false;
    bool fire_press = false;
    bool reload_press = false;
    bool fire_mode_press = false;
    bool jump_hold = false;
    bool jump_press = false;
    bool crouch_hold = false;
    bool prone_hold = false;
    bool sprint_hold = false;
    bool zoom_hold = false;
    bool zoom_press = false;
    bool lean_left_hold = false;
    bool lean_right_hold = false;
    bool use_hold = false;
    bool use_press = false;
    bool use_released = false;
    bool toggle_camera_hold = false;
    bool toggle_camera_press = false;
    bool grenade_hold = false;
    bool deadzone_press = false;
    bool melee_press = false;
    bool flashlight_press = false;
    bool holster_press = false;
    bool drop_press = false;
    bool bullet_time_press = false;
    bool move_hold = false;
    bool move_press = false;
    bool throw_hold = false;
    bool help_press = false;
    bool menu_press = false;
    bool pause_press = false;
    bool next_weapon_press = false;
    bool previous_weapon_press = false;
    bool grenade_select_press = false;
    bool weapon_key1_press = false;
    bool weapon_key2_press = false;
    bool weapon_key3_press = false;
    bool weapon_key4_press = false;
    bool weapon_key5_press = false;
    bool weapon_key6_press = false;
    bool weapon_key7_press = false;
    bool weapon_key8_press = false;
    bool weapon_key9_press = false;
    bool weapon_key0_press = false;
    float mouse_wheel = 0;
    bool left_hold = false;
    bool right_hold = false;
    bool forward_hold = false;
    bool back_hold = false;
    float move_x_buttons = 0;
    float move_y_buttons = 0;
    bool aiming_at_enemy = false;
    float deadzone = 0.2f;
    Vec2 move_input;
    Vec2 look_input;
    float move_x = 0;
    float move_y = 0;
    float look_x = 0;
    float look_y = 0;
    bool dpad_left_hold = false;
    bool dpad_right_hold = false;
    bool dpad_up_hold = false;
    bool dpad_down_hold = false;
    bool dpad_left_press = false;
    bool dpad_right_press = false;
    bool dpad_up_press = false;
    bool dpad_down_press = false;
    bool dpad_left_was_down = false;
    bool dpad_right_was_down = false;
    bool dpad_up_was_down = false;
    bool dpad_down_was_down = false;

    static void describe(engine::Describer<InputControl>& d);

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    // Look acceleration: grows with the square of the deflection, normalised to 60 frames per
    // second through the smoothed frame time.
    float accelerate_input(float input) const;
    // A press shorter than this is a tap: it toggles crouching instead of holding it.
    static constexpr double kCrouchTapSeconds = 0.3;
    void stop_assisted_fire();

    // The rig's weapon choice from this frame's number presses: 1..9 give 0..8, 0 gives 9,
    // none gives -1.
    int selected_weapon() const;

  private:
    Vec2 apply_deadzone(Vec2 v);
    void assisted_fire(bool fire_pressed);
    void update_crouch(const input::Controls& in);
    void copy_to_player();
    void refresh_player();
    // player_rig is a plain field for scene data; these notice when its target is
    // destroyed, so the field reads null instead of dangling.
    engine::Weak<shooter::FPSPlayer> player_;
    shooter::FPSPlayer* bound_ = nullptr;
    device::LogOnce warned_deadzone_;
    // Readings the kit needs beyond the mapping's public flags: the Fire button held (automatic
    // weapons), the reload, grenade and use buttons pressed.
    bool fire_down_ = false;
    bool reload_down_ = false;
    bool grenade_down_ = false;
    // Crouch: a tap toggles it, a long press holds it for as long as the button is down.
    bool crouch_toggled_ = false;
    engine::Weak<engine::GameObject> assisted_target_;  // what assisted fire last found
    bool target_known_ = false;
    double crouch_pressed_at_ = 0;
};

}  // namespace game
