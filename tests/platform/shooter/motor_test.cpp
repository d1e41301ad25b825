// The character controller through the player rig: walls stop and deflect it, low steps are
// climbed and high ones are not, steep ramps are refused, jumps land, a crouch is lower and
// slower, and ground that moves carries whoever stands on it.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "range.hpp"

using namespace shootertest;

namespace {

// A case has either a box or a ramp: a ramp angle above zero wins and the obstacle fields are then
// ignored. `lo` and `hi` are opposite corners of the box the rig must end in, limits included.
struct CourseCase {
    std::string name{};
    Vec3 obstacle_at{};
    Vec3 obstacle_size{};
    float ramp_degrees = 0;  // instead: a 12 m ramp rising toward +z from the floor at z = 2
    float move_x = 0, move_y = 1;
    bool sprint = false;
    // Where the rig must end up after two seconds, and how close.
    Vec3 lo{}, hi{};
};

// The step and the ledge both begin at z = 3 and differ only in height, so the result shows the
// climbing limit lies between 0.3 m and 0.5 m. The thin wall is only 0.05 m deep, to catch a fast
// move that would jump from one side to the other within a frame.
TEST(CharacterMotor, WallsStepsAndSlopes) {
    const CourseCase cases[] = {
        {.name = "thin wall at sprint speed",
         .obstacle_at = {0, 1, 3},
         .obstacle_size = {10, 2, 0.05f},
         .sprint = true,
         .lo = {-0.1f, -0.01f, 2.4f},
         .hi = {0.1f, 0.01f, 2.6f}},
        {.name = "slides along a wall it walks into at an angle",
         .obstacle_at = {0, 1, 3},
         .obstacle_size = {40, 2, 1},
         .move_x = 1,
         .lo = {2.5f, -0.01f, 2.0f},
         .hi = {6, 0.01f, 2.1f}},
        {.name = "climbs a 0.3 m step",
         .obstacle_at = {0, 0.15f, 6},
         .obstacle_size = {10, 0.3f, 6},
         .lo = {-0.1f, 0.29f, 7.5f},
         .hi = {0.1f, 0.32f, 8.5f}},
        {.name = "stopped by a 0.5 m ledge",
         .obstacle_at = {0, 0.25f, 6},
         .obstacle_size = {10, 0.5f, 6},
         .lo = {-0.1f, -0.01f, 2.5f},
         .hi = {0.1f, 0.01f, 2.7f}},
        {.name = "walks up a 20 degree ramp",
         .ramp_degrees = 20,
         .lo = {-0.1f, 1.5f, 7},
         .hi = {0.1f, 3, 8.5f}},
        {.name = "refuses a 60 degree ramp",
         .ramp_degrees = 60,
         .lo = {-0.1f, -0.01f, 1},
         .hi = {0.1f, 0.4f, 2.2f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        Rig rig = s.rig();
        if (c.ramp_degrees > 0) {
            const float a = c.ramp_degrees * 3.14159265f / 180;
            // The box is placed by its centre, 6 m up the slope from the foot at z = 2. For 20
            // degrees that is y = 2.05 and z = 7.64. The rotation is negative so that the far end
            // rises.
            GameObject* o =
                s.box("Ramp", {0, 6 * std::sin(a), 2 + 6 * std::cos(a)}, {10, 0.2f, 12});
            o->transform().set_rotation(Quat::euler(-c.ramp_degrees, 0, 0));
        } else {
            s.box("Obstacle", c.obstacle_at, c.obstacle_size);
        }
        rig.player->input.move_x = c.move_x;
        rig.player->input.move_y = c.move_y;
        rig.player->input.sprint_hold = c.sprint;
        s.frames(120);
        const Vec3 at = rig.root->transform().position();
        EXPECT_TRUE(at.x >= c.lo.x && at.x <= c.hi.x) << "x " << at.x;
        EXPECT_TRUE(at.y >= c.lo.y && at.y <= c.hi.y) << "y " << at.y;
        EXPECT_TRUE(at.z >= c.lo.z && at.z <= c.hi.z) << "z " << at.z;
    }
}

TEST_F(KitRange, JumpLandsAndCrouchIsLowerAndSlower) {
    Rig r = rig();
    // Lets the rig settle on the floor before the jump is asked for.
    frames(2);
    r.player->input.jump_press = true;
    frames(15);
    EXPECT_GT(r.root->transform().position().y, 0.5f);
    EXPECT_FALSE(r.player->grounded());
    frames(60);
    EXPECT_NEAR(r.root->transform().position().y, 0, 0.01f);
    EXPECT_TRUE(r.player->grounded());

    // Taken after the landing, or the height of the jump would be counted in the standing eye
    // level.
    const float standing_eye = r.camera->transform().position().y;
    r.player->input.crouch_hold = true;
    r.player->input.move_y = 1;
    const float z0 = r.root->transform().position().z;
    frames(60);
    EXPECT_TRUE(r.player->crouched());
    EXPECT_LT(r.camera->transform().position().y, standing_eye - 0.5f);
    // 60 frames are one second, so the distance covered equals the crouching speed.
    EXPECT_NEAR(r.root->transform().position().z - z0,
                r.player->walk_speed * r.player->crouch_factor, 0.05f);

    // No standing up under a low roof.
    box("Roof", r.root->transform().position() + Vec3(0, 1.5f, 0), {4, 0.2f, 4});
    // The roof's underside is 1.4 m above the feet: its centre at 1.5 less half of its 0.2
    // thickness. Releasing the crouch button below must therefore leave the player crouched.
    r.player->input.move_y = 0;
    r.player->input.crouch_hold = false;
    frames(5);
    EXPECT_TRUE(r.player->crouched());
}

// Stepping up is for walking: a character falling against a low step's side with its feet
// below the top is not lifted onto it (its round bottom may come to rest on the edge).
TEST_F(KitRange, AirborneWithTheFeetBelowAStepsTopThereIsNoSnapOntoIt) {
    box("Step", {0, 0.15f, 6}, {10, 0.3f, 6});  // top at 0.3, within the step height
    Rig r = rig({0, 0.2f, 2.0f});  // reaches the step's side with its feet near the floor
    r.player->input.move_y = 1;
    float highest = 0;
    int frame = 0;
    for (; frame < 60 && !r.player->grounded(); ++frame) {
        frames(1);
        highest = std::max(highest, r.root->transform().position().y);
    }
    ASSERT_TRUE(r.player->grounded());
    EXPECT_LE(highest, 0.2f + 1e-4f) << "lifted while in the air";
    EXPECT_LT(r.root->transform().position().y, 0.29f) << "snapped onto the step's top";
}

// A head that meets a ceiling ends the rise at once: the fall starts within a frame or two,
// not after the jump's speed has run out against the roof.
TEST_F(KitRange, AJumpUnderALowCeilingStartsFallingWithinAFrameOrTwo) {
    Rig r = rig();
    box("Ceiling", {0, 2.4f, 0}, {4, 0.2f, 4});  // underside 0.3 above the head
    frames(2);
    r.player->input.jump_press = true;
    std::vector<float> heights;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        heights.push_back(r.root->transform().position().y);
    }
    const auto peak = std::max_element(heights.begin(), heights.end());
    EXPECT_LE(*peak, 0.31f);
    ASSERT_LT(peak - heights.begin() + 2, static_cast<long>(heights.size()));
    const float two_later = *(peak + 2);
    EXPECT_LT(two_later, *peak - 0.005f) << "stuck against the ceiling";
    EXPECT_LT(peak - heights.begin(), 8) << "the rise ends at the ceiling";
}

TEST_F(KitRange, ALiftCarriesThePlayerStandingOnIt) {
    GameObject* lift = box("Lift", {0, 2, 0}, {4, 0.5f, 4});
    // The lift's centre is at 2 and it is 0.5 thick, so its top, where the feet are placed, is at
    // 2.25.
    Rig r = rig({0, 2.25f, 0});
    frames(10);
    ASSERT_NEAR(r.root->transform().position().y, 2.25f, 0.01f);
    for (int i = 0; i < 120; ++i) {
        // 120 steps of 0.1 raise the lift by 12, from 2.25 to 14.25, and 120 of 0.05 move it 6
        // sideways. No movement input is given, so the rig can only get there by being carried.
        lift->transform().translate({0.05f, 0.1f, 0});
        frames(1);
    }
    EXPECT_NEAR(r.root->transform().position().y, 14.25f, 0.05f);
    EXPECT_NEAR(r.root->transform().position().x, 6, 0.05f);
}

}  // namespace
