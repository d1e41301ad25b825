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
    inline static engine::LiveInstance<InputControl> Instance;

    shooter::FPSPlayer* FPSPlayerComponent = nullptr;
    bool fireHold = false;
    bool firePress = false;
    bool reloadPress = false;
    bool fireModePress = false;
    bool jumpHold = false;
    bool jumpPress = false;
    bool crouchHold = false;
    bool proneHold = false;
    bool sprintHold = false;
    bool zoomHold = false;
    bool zoomPress = false;
    bool leanLeftHold = false;
    bool leanRightHold = false;
    bool useHold = false;
    bool usePress = false;
    bool usePressUp = false;
    bool toggleCameraHold = false;
    bool toggleCameraDown = false;
    bool grenadeHold = false;
    bool deadzonePress = false;
    bool meleePress = false;
    bool flashlightPress = false;
    bool holsterPress = false;
    bool dropPress = false;
    bool bulletTimePress = false;
    bool moveHold = false;
    bool movePress = false;
    bool throwHold = false;
    bool helpPress = false;
    bool menuPress = false;
    bool pausePress = false;
    bool selectNextPress = false;
    bool selectPrevPress = false;
    bool selectGrenPress = false;
    bool selectWeap1Press = false;
    bool selectWeap2Press = false;
    bool selectWeap3Press = false;
    bool selectWeap4Press = false;
    bool selectWeap5Press = false;
    bool selectWeap6Press = false;
    bool selectWeap7Press = false;
    bool selectWeap8Press = false;
    bool selectWeap9Press = false;
    bool selectWeap0Press = false;
    float mouseWheel = 0;
    bool leftHold = false;
    bool rightHold = false;
    bool forwardHold = false;
    bool backHold = false;
    float moveXButton = 0;
    float moveYButton = 0;
    bool isEnemy = false;
    float deadzone = 0.2f;
    Vec2 moveInput;
    Vec2 lookInput;
    float moveX = 0;
    float moveY = 0;
    float lookX = 0;
    float lookY = 0;
    bool xboxDpadLeftHold = false;
    bool xboxDpadRightHold = false;
    bool xboxDpadUpHold = false;
    bool xboxDpadDownHold = false;
    bool xboxDpadLeftPress = false;
    bool xboxDpadRightPress = false;
    bool xboxDpadUpPress = false;
    bool xboxDpadDownPress = false;
    bool xbdpLstate = false;
    bool xbdpRstate = false;
    bool xbdpUstate = false;
    bool xbdpDstate = false;

    static void describe(engine::Describer<InputControl>& d);

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    // Look acceleration: grows with the square of the deflection, normalised to 60 frames per
    // second through the smoothed frame time.
    float AccelerateInput(float input) const;
    // A press shorter than this is a tap: it toggles crouching instead of holding it.
    static constexpr double kCrouchTapSeconds = 0.3;
    void offshoting();

    // The rig's weapon choice from this frame's number presses: 1..9 give 0..8, 0 gives 9,
    // none gives -1.
    int selected_weapon() const;

  private:
    Vec2 apply_deadzone(Vec2 v);
    void assisted_fire(bool fire_pressed);
    void update_crouch(const input::Controls& in);
    void copy_to_player();
    void refresh_player();
    // FPSPlayerComponent is a plain field for scene data; these notice when its target is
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
