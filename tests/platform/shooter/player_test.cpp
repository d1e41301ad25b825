#include <string>

#include "range.hpp"

using namespace shootertest;

namespace {

// Health starts at 100, so the first 60 leaves 40 and the second would reach -20. Health has to
// stop at 0, and the failure is reported on the hit that gets there.
TEST_F(KitRange, DeathReportsOnceThenTheRigIgnoresInput) {
    Rig r = rig();
    frames(1);
    r.player->apply_damage(60, nullptr);
    EXPECT_FALSE(r.player->dead());
    EXPECT_EQ(receiver.fails, 0);
    r.player->apply_damage(60, nullptr);
    EXPECT_TRUE(r.player->dead());
    EXPECT_TRUE(r.player->restarting());
    EXPECT_EQ(r.player->health, 0);
    EXPECT_EQ(receiver.fails, 1);
    // The receiver stores the time scale during the call. A 1 here and a 0 in the world afterwards
    // fix the order: report first, then halt.
    EXPECT_EQ(receiver.time_scale_at_call, 1);
    EXPECT_EQ(world.time_scale(), 0);

    // Damage to a dead rig must not report a second failure, or one death would count as several.
    r.player->apply_damage(10, nullptr);
    EXPECT_EQ(receiver.fails, 1);

    // Even with the game running again (a receiver that resumes), a dead rig stays put.
    world.set_time_scale(1);
    r.player->input.move_y = 1;
    r.player->input.look_x = 5;
    r.player->input.fire_hold = true;
    frames(30);
    expect_near(r.root->transform().position(), {}, 1e-5f);
    EXPECT_EQ(r.root->transform().rotation(), Quat::identity());
    EXPECT_EQ(r.gun()->shots_fired(), 0u);
}

TEST_F(KitRange, FailureWithoutAReceiverStillHaltsTheGame) {
    // The Stage constructor registered this receiver, so it has to be removed to leave the mission
    // link with nobody to tell. The halt must not depend on someone listening.
    world.service<shooter::MissionLink>().clear_receiver(&receiver);
    Rig r = rig();
    r.player->apply_damage(500, nullptr);
    EXPECT_TRUE(r.player->restarting());
    EXPECT_EQ(world.time_scale(), 0);
    EXPECT_EQ(receiver.fails, 0);
}

TEST_F(KitRange, HealthComesBackOnlyAfterTheDelayWithoutAHitAndNeverPastTheMaximum) {
    Rig r = rig();
    r.player->regen_rate = 10;
    r.player->regen_delay = 2;
    frames(1);
    r.player->apply_damage(50, nullptr);
    frames(60);  // one second: still inside the delay
    EXPECT_EQ(r.player->health, 50);
    r.player->apply_damage(10, nullptr);  // a new hit starts the delay again
    // 119 frames is one short of the two-second delay. Had the second hit not restarted the delay,
    // it would have run out halfway through and health would be near 50, not 40.
    frames(119);
    EXPECT_EQ(r.player->health, 40);
    // One frame finishes the delay and 60 frames at 10 points a second bring back about 10, from
    // 40 to 50. The tolerance of 0.5 allows for about three frames of regeneration.
    frames(61);  // the delay is over: about one second of regeneration
    EXPECT_NEAR(r.player->health, 50, 0.5f);
    world.set_time_scale(0);  // halted: nothing comes back
    frames(120);
    EXPECT_NEAR(r.player->health, 50, 0.5f);
    world.set_time_scale(1);
    // Ten seconds at 10 a second would add 100 points with only about 50 missing, so the result
    // shows the cap.
    frames(600);
    EXPECT_EQ(r.player->health, 100);
}

struct MoveCase {
    std::string name{};
    float yaw = 0;
    float move_x = 0, move_y = 0;
    bool sprint = false;
    float time_scale = 1;
    // Left at zero, this expects the rig not to move, which is what the halted row relies on.
    Vec3 moved{};  // after one second of real time
};

// Walking covers 4 units a second and sprinting 6.4. Input longer than 1 is cut to length 1, so a
// diagonal gives 4 / sqrt(2) = 2.828 on each axis, while shorter input keeps its size: -0.5 moves
// 2 units back.
TEST_F(KitRange, MovementFollowsTheRigsHeadingAtWalkSpeed) {
    const MoveCase cases[] = {
        {.name = "forward", .move_y = 1, .moved = {0, 0, 4}},
        {.name = "strafe right", .move_x = 1, .moved = {4, 0, 0}},
        {.name = "back", .move_y = -0.5f, .moved = {0, 0, -2}},
        {.name = "forward when turned right", .yaw = 90, .move_y = 1, .moved = {4, 0, 0}},
        {.name = "diagonal is no faster",
         .move_x = 1,
         .move_y = 1,
         .moved = {2.828427f, 0, 2.828427f}},
        {.name = "sprint", .move_y = 1, .sprint = true, .moved = {0, 0, 6.4f}},
        {.name = "half speed", .move_y = 1, .time_scale = 0.5f, .moved = {0, 0, 2}},
        {.name = "halted", .move_y = 1, .time_scale = 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world puts each rig at the origin, so its final position is also the distance it
        // moved.
        Stage r;
        Rig rig = r.rig();
        rig.root->transform().set_rotation(Quat::euler(0, c.yaw, 0));
        // Pitching the camera down must not drive the rig into the ground.
        rig.camera->transform().set_local_euler_angles({40, 0, 0});
        r.world.set_time_scale(c.time_scale);
        rig.player->input.move_x = c.move_x;
        rig.player->input.move_y = c.move_y;
        rig.player->input.sprint_hold = c.sprint;
        r.frames(60);
        expect_near(rig.root->transform().position(), c.moved, 1e-3f);
    }
}

TEST_F(KitRange, LookTurnsTheRigAndPitchesTheCameraWithinLimits) {
    Rig r = rig();
    r.player->look_speed = 3;
    r.player->min_pitch = -60;
    r.player->max_pitch = 60;
    // Look input is multiplied by look_speed once a frame: 10 * 3 = 30 degrees, so three frames
    // turn the rig from +z to +x.
    r.player->input.look_x = 10;  // 30 degrees a frame
    frames(3);
    EXPECT_NEAR(r.root->transform().euler_angles().y, 90, 1e-3f);
    expect_near(r.camera->transform().forward(), {1, 0, 0}, 1e-4f, "the camera turns with the rig");

    r.player->input.look_x = 0;
    // Positive look_y lowers the pitch, and negative pitch looks up. At -30 degrees the forward
    // vector's y is sin 30 = 0.5, just over the bound checked below.
    r.player->input.look_y = 5;  // up: pitch -15 a frame
    frames(2);
    EXPECT_NEAR(r.player->pitch(), -30, 1e-4f);
    EXPECT_GT(r.camera->transform().forward().y, 0.49f) << "looking up";
    frames(10);
    EXPECT_NEAR(r.player->pitch(), -60, 1e-4f) << "clamped";
    // One frame asks for +300 degrees from -60. The clamp must catch the whole jump and stop at
    // 60.
    r.player->input.look_y = -100;
    frames(1);
    EXPECT_NEAR(r.player->pitch(), 60, 1e-4f);
    expect_near(r.root->transform().up(), {0, 1, 0}, 1e-5f, "the rig itself never pitches");
}

// ---- the weapon rack --------------------------------------------------------------------------

bool drawn_only(const Rig& r, int index) {
    // An index of -1 matches no slot, so every weapon must then be inactive and the rack must
    // report none drawn.
    for (std::size_t i = 0; i < r.guns.size(); ++i)
        if (r.guns[i]->game_object().active_self() != (static_cast<int>(i) == index)) return false;
    return r.rack->drawn() == (index < 0 ? nullptr : r.guns[static_cast<std::size_t>(index)]);
}

TEST_F(KitRange, OnlyOwnedWeaponsCanBeDrawnAndOnlyTheDrawnOneIsOut) {
    Rig r = rig({}, {false, true, false, true});
    frames(1);
    EXPECT_TRUE(drawn_only(r, 1)) << "start draws the first owned one";
    EXPECT_FALSE(r.rack->select(0));
    EXPECT_FALSE(r.rack->select(2));
    EXPECT_FALSE(r.rack->select(7));
    EXPECT_FALSE(r.rack->select(-1));
    EXPECT_TRUE(drawn_only(r, 1));

    // Stepping skips slots that are not owned: from 1 past 2 to 3, then around past 0 to 1, and
    // backwards from 1 past 0 to 3.
    EXPECT_TRUE(r.rack->select_next(+1));
    EXPECT_TRUE(drawn_only(r, 3));
    EXPECT_TRUE(r.rack->select_next(+1)) << "wraps";
    EXPECT_TRUE(drawn_only(r, 1));
    EXPECT_TRUE(r.rack->select_next(-1));
    EXPECT_TRUE(drawn_only(r, 3));

    // Through the rig's input, as the input mapping drives it.
    r.player->input.select_weapon = 1;
    frames(1);
    EXPECT_TRUE(drawn_only(r, 1));
    r.player->input.select_weapon = 2;  // not owned
    frames(1);
    EXPECT_TRUE(drawn_only(r, 1));
    r.player->input.select_prev = true;
    frames(1);
    EXPECT_TRUE(drawn_only(r, 3));
    r.player->input.select_next = true;
    frames(1);
    EXPECT_TRUE(drawn_only(r, 1));
    frames(1);
    EXPECT_TRUE(drawn_only(r, 1)) << "a press is used once";

    // Firing uses the drawn weapon only.
    r.press();
    frames(1);
    EXPECT_EQ(r.guns[1]->shots_fired(), 1u);
    EXPECT_EQ(r.guns[3]->shots_fired(), 0u);
}

TEST_F(KitRange, ARackWithNothingOwnedDrawsAsSoonAsSomethingIs) {
    Rig r = rig({}, {false, false});
    frames(1);
    EXPECT_TRUE(drawn_only(r, -1));
    EXPECT_FALSE(r.rack->select_next(+1));
    r.press();
    frames(1);  // nothing to fire, nothing breaks

    // Ownership is read while the game runs, so a rack with nothing out draws the weapon on the
    // next frame without a select call.
    r.guns[1]->owned = true;  // bought after the rig started
    frames(1);
    EXPECT_TRUE(drawn_only(r, 1));
    EXPECT_FALSE(r.rack->select_next(+1)) << "the only owned weapon is already out";
    EXPECT_TRUE(drawn_only(r, 1));
}

}  // namespace

namespace {

struct StepCase {
    std::string name{};
    float move_y = 0;
    bool sprint = false, crouch = false;
    float height = 0;  // feet this high above the floor at the start: two seconds in the air
    int steps = 0;     // footsteps heard in two seconds
};

// Steps fall at 1 m, 3 m, 5 m and so on. Walking 8 m passes four of these marks, sprinting 12.8 m
// passes six (the last at 11 m) and crouching 4 m passes two.
TEST(FPSPlayerFootsteps, OneStepAStrideOnTheGroundOnly) {
    // Two seconds, a 2 m stride, the first step half a stride in.
    const StepCase cases[] = {
        {.name = "walking 8 m", .move_y = 1, .steps = 4},
        {.name = "sprinting 12.8 m", .move_y = 1, .sprint = true, .steps = 6},
        {.name = "crouch-walking 4 m", .move_y = 1, .crouch = true, .steps = 2},
        {.name = "crouched and still", .crouch = true, .steps = 0},
        {.name = "standing", .steps = 0},
        {.name = "walking through the air", .move_y = 1, .height = 40, .steps = 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        Rig r = s.rig({0, c.height, 0});
        s.frames(2);  // settled on the floor (or falling)
        // Sounds from settling are dropped here, so that the count covers only the 120 frames of
        // the case.
        s.dev.audio().clear_played();
        r.player->input.move_y = c.move_y;
        r.player->input.sprint_hold = c.sprint;
        r.player->input.crouch_hold = c.crouch;
        s.frames(120);
        int steps = 0;
        for (const auto& name : s.dev.audio().played()) steps += name == "footstep";
        EXPECT_EQ(steps, c.steps);
    }
}

}  // namespace

namespace {

// A shot and a turn in the same frame: the shot goes along the view as it was at the frame's
// start (where the assisted fire looked), and the view turns after it. Turned first, a shot
// meant for what was under the crosshair would hit whatever the turn swept onto.
TEST_F(KitRange, TheShotOfAFrameGoesWhereTheViewWasBeforeItsTurn) {
    Rig r = rig();
    auto* ahead = box("Ahead", {0, 1.6f, 10}, {1, 1, 1})->add_component<Target>();
    auto* right = box("Right", {10, 1.6f, 0}, {1, 1, 1})->add_component<Target>();
    frames(2);
    r.press();
    r.player->input.look_x = 90.0f / r.player->look_speed;  // a quarter turn to the right
    frames(1);
    EXPECT_EQ(ahead->hits, 1);
    EXPECT_EQ(right->hits, 0);
    expect_near(r.root->transform().forward(), {1, 0, 0}, 1e-3f, "turned after the shot");
}

}  // namespace
