/*
 * Feeds scripted sticks, buttons and a mouse into the input mapping and checks both its own fields
 * and the values it hands to the player's input. The fixture builds a rig that stands still, with
 * the camera as a child and the mapping added last; a test sets controls, runs frames and then
 * reads the result. Held buttons and set axes keep their state between frames, whereas taps and
 * mouse motion last for one. The view from the camera also matters, since an enemy in its centre
 * fires the weapon without a button.
 */
#include "game/mission/input_control.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "game/mission/play_settings.hpp"
#include "mission_world.hpp"
#include "phone.hpp"
#include "platform/device/settings_store.hpp"
#include "platform/engine/camera.hpp"
#include "platform/input/controls.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/layers.hpp"

using game::InputControl;
using game::Vec2;

namespace {

// A rig that does not move or turn, so whatever the mapping writes never changes what the
// camera looks at; the camera sits inside the rig's own capsule, as on a real rig.
class Mapping : public ::testing::Test, public testsupport::Phone {
  protected:
    testsupport::LogCapture log;
    input::Controls& controls = world.service<input::Controls>();
    input::ScriptedSource& script = controls.scripted();
    engine::GameObject* rig = nullptr;
    shooter::FPSPlayer* player = nullptr;
    InputControl* ic = nullptr;

    Mapping() {
        missiontest::register_all();
        for (const char* axis :
             {"Joystick Move X", "Joystick Move Y", "Joystick Look X", "Joystick Look Y",
              "Xbox Dpad X", "Xbox Dpad Y", "Mouse X", "Mouse Y"})
            controls.configure_axis(axis, {0.0f, true});  // raw values at once
        rig = world.create_object("Player");
        rig->set_layer(physics::layer::kPlayer);
        auto* capsule = rig->add_component<physics::CapsuleCollider>();
        capsule->center = {0, 1, 0};
        player = rig->add_component<shooter::FPSPlayer>();
        player->walk_speed = 0;
        player->look_speed = 0;
        auto* eye = world.create_object("Eye", rig);
        // The eye is at height 1.6 and target() puts its objects at the same height, straight
        // ahead, so their centres lie on the camera's view axis.
        eye->transform().set_local_position({0, 1.6f, 0});
        eye->set_tag("MainCamera");
        eye->add_component<engine::Camera>();
        player->camera = eye;
        ic = rig->add_component<InputControl>();
    }

    void frame() { world.run_frames(1); }
    engine::GameObject* target(const char* name, int layer, float z = 10) {
        auto* o = world.create_object(name);
        o->set_layer(layer);
        o->transform().set_position({0, 1.6f, z});
        o->add_component<physics::SphereCollider>();
        return o;
    }
};

TEST_F(Mapping, TakesThePlayerOnItsObjectAndTheFirstOneKeepsInstance) {
    frame();
    EXPECT_EQ(ic->player_rig, player);
    EXPECT_EQ(InputControl::instance, ic);

    // Spare carries no player, so its mapping is left without one and says so. It also outlives
    // the rig, yet instance ends up null and does not move on to it.
    auto* other = world.create_object("Spare")->add_component<InputControl>();
    frame();
    EXPECT_EQ(InputControl::instance, ic);
    EXPECT_EQ(other->player_rig, nullptr);
    EXPECT_TRUE(log->contains("InputControl on \"Spare\": no FPSPlayer"));

    world.destroy(rig);
    frame();
    EXPECT_EQ(InputControl::instance, nullptr);
}

// ---- sticks and direction buttons -----------------------------------------------------------

struct StickCase {
    friend void PrintTo(const StickCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }
    const char* name;
    Vec2 stick;
    Vec2 expected;
};

class DeadZone : public Mapping, public ::testing::WithParamInterface<StickCase> {};

TEST_P(DeadZone, RadialDeadZoneRescalesWhatIsLeft) {
    const auto& c = GetParam();
    script.set_axis("Joystick Move X", c.stick.x);
    script.set_axis("Joystick Move Y", c.stick.y);
    frame();
    // The same value is checked at three stages: the filtered stick, the sum with the direction
    // buttons, which are not pressed here, and what reaches the player.
    EXPECT_NEAR(ic->move_input.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(ic->move_input.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(ic->move_x, c.expected.x, 1e-5f);
    EXPECT_NEAR(ic->move_y, c.expected.y, 1e-5f);
    EXPECT_NEAR(player->input.move_x, c.expected.x, 1e-5f);
    EXPECT_NEAR(player->input.move_y, c.expected.y, 1e-5f);
}

// With a dead zone of 0.2 a deflection d becomes (d - 0.2) / 0.8, so 0.6 gives 0.5. The length of
// the vector counts: (0.12, 0.12) has length 0.17 and is dropped, while (0.36, 0.48) has length
// 0.6 and is scaled by 0.5 / 0.6 to (0.3, 0.4), keeping its direction.
INSTANTIATE_TEST_SUITE_P(
    Sticks, DeadZone,
    ::testing::Values(StickCase{"inside", {0.1f, 0}, {0, 0}},
                      StickCase{"inside_diagonal", {0.12f, 0.12f}, {0, 0}},
                      StickCase{"full", {1, 0}, {1, 0}},
                      StickCase{"part_way", {0.6f, 0}, {0.5f, 0}},
                      StickCase{"backwards", {0, -0.6f}, {0, -0.5f}},
                      StickCase{"diagonal_keeps_direction", {0.36f, 0.48f}, {0.3f, 0.4f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Mapping, DeadZoneThatLeavesNoTravelIgnoresTheStickAndSaysSo) {
    // Rescaling divides by 1 minus the dead zone, which would be 0 here. The stick is treated as
    // resting, and two frames log the message once.
    ic->deadzone = 1;
    script.set_axis("Joystick Move X", 1);
    frame();
    frame();
    EXPECT_EQ(ic->move_input, (Vec2{0, 0}));
    EXPECT_EQ(log->count("InputControl: deadzone 1.000000 must be below 1; stick ignored"), 1u);
}

struct ButtonsCase {
    friend void PrintTo(const ButtonsCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }
    const char* name;
    std::vector<const char*> held;
    // Deflection before the dead zone. Of the expected values after it, the two button sums are
    // taken before the stick is added, so they are -1, 0 or 1; move_x and move_y are the totals
    // after clamping.
    float stick_x;
    float move_x_button, move_y_button, move_x, move_y;
};

class DirectionButtons : public Mapping, public ::testing::WithParamInterface<ButtonsCase> {};

TEST_P(DirectionButtons, AddToTheStickAndClamp) {
    const auto& c = GetParam();
    for (auto* b : c.held) script.press(b);
    script.set_axis("Joystick Move X", c.stick_x);
    frame();
    EXPECT_EQ(ic->move_x_buttons, c.move_x_button);
    EXPECT_EQ(ic->move_y_buttons, c.move_y_button);
    EXPECT_NEAR(ic->move_x, c.move_x, 1e-5f);
    EXPECT_NEAR(ic->move_y, c.move_y, 1e-5f);
}

// Stick values pass the dead zone before they are added. Right with 0.5 gives 1 + 0.375 = 1.375,
// clamped to 1; Left against 0.6 gives -1 + 0.5 = -0.5, within range. Opposite buttons add up to
// 0.
INSTANTIATE_TEST_SUITE_P(
    Buttons, DirectionButtons,
    ::testing::Values(ButtonsCase{"left_and_right_cancel", {"Left", "Right"}, 0, 0, 0, 0, 0},
                      ButtonsCase{"left", {"Left"}, 0, -1, 0, -1, 0},
                      ButtonsCase{"right_with_stick_clamps", {"Right"}, 0.5f, 1, 0, 1, 0},
                      ButtonsCase{"left_against_stick", {"Left"}, 0.6f, -1, 0, -0.5f, 0},
                      ButtonsCase{"forward", {"Forward"}, 0, 0, 1, 0, 1},
                      ButtonsCase{"back", {"Back"}, 0, 0, -1, 0, -1},
                      ButtonsCase{"forward_and_back_cancel", {"Forward", "Back"}, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Mapping, LookAcceleratesWithTheSquareOfTheDeflectionAtSixtyFramesASecond) {
    struct Case {
        double smooth_dt;
        float input, expected;
    };
    // The rows fit input times its absolute value times 60 times the frame time, which keeps the
    // sign: 0.5 x 0.5 x 1 = 0.25 at sixty frames, and twice that at thirty, since a frame lasts
    // twice as long.
    for (const Case& c : std::vector<Case>{{1.0 / 60, 0.5f, 0.25f},
                                           {1.0 / 60, -0.5f, -0.25f},
                                           {1.0 / 60, 1, 1},
                                           {1.0 / 60, 0, 0},
                                           {1.0 / 30, 0.5f, 0.5f}}) {
        world.time().smooth_delta_time = c.smooth_dt;
        EXPECT_NEAR(ic->accelerate_input(c.input), c.expected, 1e-6f)
            << c.input << " at " << c.smooth_dt;
    }
}

TEST_F(Mapping, LookIsRawMousePlusTheAcceleratedStickAfterTheDeadZone) {
    script.set_axis("Joystick Look X", 1);      // accelerated to 1
    script.set_axis("Joystick Look Y", -0.5f);  // accelerated to -0.25
    script.set_axis("Mouse X", 0.25f);
    frame();
    frame();
    // The dead zone works on the accelerated vector (1, -0.25) as a whole, length 1.0308.
    const float len = std::sqrt(1.0f + 0.0625f);
    // This comes to about 1.0075, so look_input.x ends slightly above 1: the rescaled vector is
    // not clamped. The mouse value of 0.25 is added afterwards and skips the dead zone, giving
    // about 1.2575.
    const float scale = ((len - 0.2f) / 0.8f) / len;
    EXPECT_NEAR(ic->look_input.x, scale, 1e-5f);
    EXPECT_NEAR(ic->look_input.y, -0.25f * scale, 1e-5f);
    EXPECT_NEAR(ic->look_x, 0.25f + scale, 1e-5f);
    EXPECT_NEAR(ic->look_y, -0.25f * scale, 1e-5f);
    EXPECT_EQ(player->input.look_x, ic->look_x);
    EXPECT_EQ(player->input.look_y, ic->look_y);
}

TEST_F(Mapping, SensitivityScalesTheLookAndInvertTurnsItsVerticalAround) {
    struct Case {
        int sensitivity;
        int invert;
        float look_x, look_y;
    };
    // Mouse (2, 1) plus nothing from the sticks; out-of-range settings read as the defaults.
    for (const Case& c :
         std::vector<Case>{{100, 0, 2, 1}, {50, 0, 1, 0.5f}, {200, 1, 4, -2}, {100000, 7, 2, 1}}) {
        // The settings change between frames of one running mapping, so they have to take effect
        // at the next frame. The sensitivity is a percentage: 50 halves (2, 1) to (1, 0.5), and
        // 200 with inversion gives (4, -2). In the last row both values are out of range and act
        // as 100 and 0.
        dev.settings().set_int(game::PlaySettings::kSensitivity, c.sensitivity);
        dev.settings().set_int(game::PlaySettings::kInvertY, c.invert);
        // move_axis gives motion for a single frame, unlike set_axis, whose value stays until it
        // is changed.
        script.move_axis("Mouse X", 2);
        script.move_axis("Mouse Y", 1);
        frame();
        EXPECT_NEAR(ic->look_x, c.look_x, 1e-5f) << c.sensitivity << " " << c.invert;
        EXPECT_NEAR(ic->look_y, c.look_y, 1e-5f) << c.sensitivity << " " << c.invert;
        frame();  // a mouse at rest turns nothing
        EXPECT_EQ(ic->look_x, 0.0f);
    }
}

TEST_F(Mapping, WithoutTheSpeedUpAStickTurnsInProportionToItsTilt) {
    // With the speed-up left on, 0.25 would pass the dead zone as 0.0625 instead of 0.375, well
    // outside the tolerance.
    dev.settings().set_int(game::PlaySettings::kStickAcceleration, 0);
    script.set_axis("Joystick Look X", 0.5f);
    frame();
    frame();
    // 0.5 a frame at 60 frames a second (accelerated it would be 0.25), then the dead zone.
    EXPECT_NEAR(ic->look_input.x, (0.5f - 0.2f) / 0.8f, 1e-3f);
}

TEST_F(Mapping, ATapTogglesCrouchingAndALongPressHoldsIt) {
    // Holds the button for the given number of frames and returns the crouch state one frame after
    // the release. While the button is down the state is true, even in the tap that ends up
    // standing; the release decides between toggling and letting go.
    auto hold_for = [&](int frames) {
        script.press("Crouch");
        for (int i = 0; i < frames; ++i) {
            frame();
            EXPECT_TRUE(ic->crouch_hold) << "held, frame " << i;
        }
        script.release("Crouch");
        frame();
        return ic->crouch_hold;
    };
    EXPECT_TRUE(hold_for(2));  // a tap: crouched from now on
    frame();
    EXPECT_TRUE(player->input.crouch_hold);
    EXPECT_FALSE(hold_for(2));   // the next tap stands up
    // The long press begins standing and leaves the player standing, so the single-frame tap after
    // it crouches again.
    EXPECT_FALSE(hold_for(40));  // two thirds of a second: crouched only while held
    EXPECT_TRUE(hold_for(1));
}

TEST_F(Mapping, ZoomHoldsOnTheTriggerAxisOrTheZoomButton) {
    struct Step {
        float trigger;
        bool zoom_button;
        bool expected;
    };
    // At 0.1 the trigger is still ignored and at 0.15 it counts. The button alone is enough, with
    // the trigger at rest.
    for (const Step& s : std::vector<Step>{{0, false, false},
                                           {0.1f, false, false},
                                           {0.15f, false, true},
                                           {0, true, true},
                                           {0, false, false}}) {
        script.set_axis("Xbox L Trigger", s.trigger);
        if (s.zoom_button)
            script.press("Zoom");
        else
            script.release("Zoom");
        frame();
        EXPECT_EQ(ic->zoom_hold, s.expected)
            << "trigger " << s.trigger << " button " << s.zoom_button;
        EXPECT_EQ(player->input.zoom_hold, s.expected);
    }
}

// ---- d-pad ----------------------------------------------------------------------------------

struct DpadStep {
    // Axis value set for one frame, followed by the expected flags; pos stands for right or up and
    // neg for left or down, depending on the axis under test.
    float d;
    bool pos_hold, pos_press, neg_hold, neg_press;
};

TEST_F(Mapping, DpadPressesLastOneFrameAndHoldsFollowTheAxis) {
    // The rows form one sequence, in which a result depends on the row before. A press shows in
    // the frame the direction changes to it, the hold while it stays. The last row brings the axis
    // back to rest, which also clears a pressed flag left behind and lets the second axis start
    // afresh.
    const std::vector<DpadStep> steps = {
        {0, false, false, false, false},
        {1, true, true, false, false},
        {1, true, false, false, false},
        {-1, false, false, true, true},
        {-1, false, false, true, false},
        {0, false, false, false, false},
        {-1, false, false, true, true},
        // Straight across: the other direction's pressed flag is left as it was.
        {1, true, true, false, true},
        {1, true, false, false, true},
        {0, false, false, false, false},
    };
    for (const char* axis : {"Xbox Dpad X", "Xbox Dpad Y"}) {
        const bool x = axis == std::string("Xbox Dpad X");
        int n = 0;
        for (const auto& s : steps) {
            SCOPED_TRACE(std::string(axis) + " step " + std::to_string(n++));
            script.set_axis(axis, s.d);
            frame();
            EXPECT_EQ(x ? ic->dpad_right_hold : ic->dpad_up_hold, s.pos_hold);
            EXPECT_EQ(x ? ic->dpad_right_press : ic->dpad_up_press, s.pos_press);
            EXPECT_EQ(x ? ic->dpad_left_hold : ic->dpad_down_hold, s.neg_hold);
            EXPECT_EQ(x ? ic->dpad_left_press : ic->dpad_down_press, s.neg_press);
            // The other axis rests.
            EXPECT_FALSE(x ? ic->dpad_up_hold : ic->dpad_right_hold);
        }
    }
}

// ---- assisted fire --------------------------------------------------------------------------

TEST_F(Mapping, ViewOnAnEnemyFiresEveryFrameAndKeepsFiringThroughEmptyView) {
    auto* enemy = target("Enemy", physics::layer::kEnemy);
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_TRUE(ic->aiming_at_enemy);
        EXPECT_TRUE(ic->fire_hold) << "frame " << i;
        EXPECT_TRUE(player->input.fire_hold);
        EXPECT_FALSE(ic->fire_press);
    }
    // Find is logged once for each frame that has the enemy in view, so three frames give three.
    EXPECT_EQ(log->count("Find"), 3u);

    // Having found an enemy, the mapping keeps firing when the view hits nothing. What ends it
    // here is a hit on something else, the wall on the default layer.
    enemy->set_active(false);  // nothing under the view now
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_TRUE(ic->fire_hold) << "frame " << i;
    }

    target("Wall", physics::layer::kDefault, 5);
    frame();
    EXPECT_FALSE(ic->aiming_at_enemy);
    EXPECT_FALSE(ic->fire_hold);
    EXPECT_FALSE(player->input.fire_hold);

    script.tap("Fire");  // elsewhere a tap fires once
    frame();
    EXPECT_TRUE(ic->fire_hold);
    EXPECT_TRUE(ic->fire_press);
    frame();
    EXPECT_FALSE(ic->fire_hold);
    EXPECT_FALSE(ic->fire_press);
}

TEST_F(Mapping, WithAimAssistOffOnlyThePlayersOwnFireShoots) {
    dev.settings().set_int(game::PlaySettings::kAimAssist, 0);
    target("Enemy", physics::layer::kEnemy);
    frame();
    EXPECT_FALSE(ic->fire_hold);
    EXPECT_FALSE(player->input.fire_hold);
    script.press("Fire");
    frame();
    EXPECT_TRUE(ic->fire_press);
    frame();
    // Held: an automatic weapon reads fire_down and keeps its cadence; a single shot does not.
    EXPECT_TRUE(player->input.fire_down);
    EXPECT_FALSE(player->input.fire_hold);
}

TEST_F(Mapping, AssistedFireStopsWhenTheEnemyItFoundIsDeadOrGone) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "dead");
        auto* enemy = target("Enemy", physics::layer::kEnemy);
        // This enemy has an EnemyAI whose death the mapping can notice. Compare the earlier test,
        // where an enemy without one is hidden and the fire goes on.
        auto* ai = enemy->add_component<shooter::EnemyAI>();
        frame();
        ASSERT_TRUE(ic->fire_hold);
        // Killed, and nothing behind it: the view is empty from now on.
        if (destroy) {
            world.destroy(enemy);
        } else {
            ai->apply_damage(1e6f, nullptr);
            enemy->set_active(false);
        }
        frame();
        frame();
        EXPECT_FALSE(ic->fire_hold);
        EXPECT_FALSE(ic->aiming_at_enemy);
    }
}

TEST_F(Mapping, OffshotingStopsAssistedFireUntilTheViewFindsAnEnemyAgain) {
    auto* enemy = target("Enemy", physics::layer::kEnemy);
    frame();
    ASSERT_TRUE(ic->fire_hold);
    enemy->set_active(false);
    // The method is called by name and clears both flags at once, before a frame runs. The enemy
    // is hidden first, otherwise the next frame would find it and fire again.
    ASSERT_TRUE(ic->call_method("offshoting"));
    EXPECT_FALSE(ic->fire_hold);
    EXPECT_FALSE(ic->aiming_at_enemy);
    frame();
    EXPECT_FALSE(ic->fire_hold);

    enemy->set_active(true);
    frame();
    EXPECT_TRUE(ic->fire_hold);
}

// ---- player restarting or missing -----------------------------------------------------------

class NoPlayerInput : public Mapping, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoPlayerInput, ClearsOnlyFireHold) {
    target("Enemy", physics::layer::kEnemy);
    script.press("Right");
    script.press("Crouch");
    script.set_axis("Xbox Dpad X", 1);
    frame();
    ASSERT_TRUE(ic->fire_hold);
    ASSERT_TRUE(player->input.fire_hold);

    const std::string how = GetParam();
    if (how == "restarting") {
        player->apply_damage(player->health + 1, nullptr);
        ASSERT_TRUE(player->restarting());
    } else {
        // The player component alone is destroyed; the rig and the mapping stay. From here on the
        // player pointer must not be used, which is why the checks on its input are limited to the
        // restarting case.
        world.destroy(player);
        frame();
    }
    // The controls are let go, but the mapping no longer reads them: movement, crouch and d-pad
    // keep their last values, while fire_hold is cleared. The player's own input keeps its
    // movement and crouch too while it restarts.
    script.release("Right");
    script.release("Crouch");
    script.set_axis("Xbox Dpad X", 0);
    frame();
    frame();
    EXPECT_FALSE(ic->fire_hold);
    EXPECT_TRUE(ic->aiming_at_enemy);
    EXPECT_EQ(ic->move_x, 1.0f);
    EXPECT_TRUE(ic->right_hold);
    EXPECT_TRUE(ic->crouch_hold);
    EXPECT_TRUE(ic->dpad_right_hold);
    if (how == "restarting") {
        EXPECT_FALSE(player->input.fire_hold);
        EXPECT_EQ(player->input.move_x, 1.0f);
        EXPECT_TRUE(player->input.crouch_hold);
    } else {
        EXPECT_EQ(ic->player_rig, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NoPlayerInput, ::testing::Values("restarting", "missing"));

// ---- buttons --------------------------------------------------------------------------------

TEST_F(Mapping, UseFeedsItsThreeFieldsAndGrenadeIsItsOwnButton) {
    struct Step {
        const char* action;  // "press" / "release" / "none" on "Use"
        bool grenade;
        bool hold, press, up, grenade_hold;
    };
    // The steps follow on from one another: the first frame of a press has hold and press, the
    // next hold alone, and the frame of the release just the released flag. Grenade changes in
    // other steps than Use does, which shows that the two do not affect each other.
    for (const Step& s : std::vector<Step>{{"press", false, true, true, false, false},
                                           {"none", true, true, false, false, true},
                                           {"release", true, false, false, true, true},
                                           {"none", false, false, false, false, false}}) {
        SCOPED_TRACE(s.action);
        if (s.action == std::string("press")) script.press("Use");
        if (s.action == std::string("release")) script.release("Use");
        if (s.grenade)
            script.press("Grenade");
        else
            script.release("Grenade");
        frame();
        EXPECT_EQ(ic->use_hold, s.hold);
        EXPECT_EQ(ic->use_press, s.press);
        EXPECT_EQ(ic->use_released, s.up);
        EXPECT_EQ(ic->grenade_hold, s.grenade_hold);
    }
}

// Beyond the mapping's own flags the kit hears the Fire button held (automatic weapons) and
// the Reload button: a half-empty weapon starts reloading when it is pressed.
TEST_F(Mapping, TheKitHearsFireHeldAndTheReloadButton) {
    auto* rack =
        world.create_object("Rack", player->camera)->add_component<shooter::PlayerWeapons>();
    auto* gun = world.create_object("Gun", &rack->game_object())->add_component<shooter::Weapon>();
    gun->owned = true;
    // Five rounds of ten with twenty in reserve leave both room and supply for a reload, which the
    // last check needs.
    gun->magazine = 10;
    gun->ammo = 5;
    gun->reserve_ammo = 20;
    gun->shell_pool = -1;
    rack->weapons = {gun};
    frame();
    script.press("Fire");
    // The first frame carries the press, the second shows the button held on without it.
    frame();
    frame();
    EXPECT_TRUE(player->input.fire_down);
    EXPECT_FALSE(ic->fire_press) << "pressed only in its first frame";
    script.release("Fire");
    frame();
    EXPECT_FALSE(player->input.fire_down);
    EXPECT_FALSE(gun->reloading());
    script.tap("Reload");
    frame();
    EXPECT_TRUE(gun->reloading());
}

struct SelectCase {
    friend void PrintTo(const SelectCase& c, std::ostream* os) { *os << '"' << c.button << '"'; }
    const char* button;
    int weapon;
};

class WeaponSelect : public Mapping, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(WeaponSelect, NumberPressesBecomeTheRigsWeaponIndex) {
    const auto& c = GetParam();
    if (*c.button) script.tap(c.button);
    frame();
    EXPECT_EQ(ic->selected_weapon(), c.weapon);
    // The rig consumes its presses in its own late step; run the mapping once more on this
    // frame's latch to see what it hands over.
    ic->update();
    EXPECT_EQ(player->input.select_weapon, c.weapon);
}

// Button 1 maps to index 0 and so on up to 9, which gives 8, while 0 comes last as index 9.
// Without a press the index is -1.
INSTANTIATE_TEST_SUITE_P(Presses, WeaponSelect,
                         ::testing::Values(SelectCase{"Select Weapon 1", 0},
                                           SelectCase{"Select Weapon 5", 4},
                                           SelectCase{"Select Weapon 9", 8},
                                           SelectCase{"Select Weapon 0", 9}, SelectCase{"", -1}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // button name with its spaces cannot be used and its last character
                             // is taken, as in weapon_5. An empty name is handled first, because
                             // size() - 1 would wrap around.
                             std::string n = info.param.button;
                             return n.empty() ? std::string("none")
                                              : "weapon_" + n.substr(n.size() - 1);
                         });

TEST_F(Mapping, PressedAndHeldFlagsFollowTheirNamedButtons) {
    struct Flag {
        const char* button;
        bool InputControl::*field;
        bool held;  // held flag (true while down) or pressed flag (first frame only)
    };
    const std::vector<Flag> flags = {
        {"Fire Mode", &InputControl::fire_mode_press, false},
        {"Jump", &InputControl::jump_hold, true},
        {"Jump", &InputControl::jump_press, false},
        {"Prone", &InputControl::prone_hold, true},
        {"Sprint", &InputControl::sprint_hold, true},
        {"Zoom", &InputControl::zoom_press, false},
        {"Lean Left", &InputControl::lean_left_hold, true},
        {"Lean Right", &InputControl::lean_right_hold, true},
        {"Toggle Camera", &InputControl::toggle_camera_hold, true},
        {"Toggle Camera", &InputControl::toggle_camera_press, false},
        {"Toggle Deadzone Aiming", &InputControl::deadzone_press, false},
        {"Melee Attack", &InputControl::melee_press, false},
        {"Toggle Flashlight", &InputControl::flashlight_press, false},
        {"Holster Weapon", &InputControl::holster_press, false},
        {"Drop Weapon", &InputControl::drop_press, false},
        {"Bullet Time", &InputControl::bullet_time_press, false},
        {"Help", &InputControl::help_press, false},
        {"Main Menu", &InputControl::menu_press, false},
        {"Pause", &InputControl::pause_press, false},
        {"Select Next Weapon", &InputControl::next_weapon_press, false},
        {"Select Previous Weapon", &InputControl::previous_weapon_press, false},
        {"Select Next Grenade", &InputControl::grenade_select_press, false},
    };
    // In the first frame a held and a pressed flag look alike; the second frame, with the button
    // still down, tells them apart. Releasing at the end of a row keeps the button from reaching
    // the next.
    for (const auto& f : flags) {
        SCOPED_TRACE(f.button);
        script.press(f.button);
        frame();
        EXPECT_TRUE(ic->*f.field);
        frame();
        EXPECT_EQ(ic->*f.field, f.held);
        script.release(f.button);
        frame();
        EXPECT_FALSE(ic->*f.field);
    }
    // Never fed by any control.
    for (bool InputControl::*unset : {&InputControl::reload_press, &InputControl::move_hold,
                                      &InputControl::move_press, &InputControl::throw_hold})
        EXPECT_FALSE(ic->*unset);
}

}  // namespace
