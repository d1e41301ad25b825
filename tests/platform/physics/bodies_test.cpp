/*
 * Checks how rigid bodies move under gravity, forces, drag, scaled time and kinematic pushing, by
 * comparing them with values worked out by hand. A typical test sets up objects, runs the world
 * for a number of frames, then reads velocity, position and the contacts noted by a Recorder. The
 * expected values rest on a fixed step of 1/60 s, in which velocity changes before position.
 * Forces added from an update come after that frame's step and so act in the next one. The frame
 * rate test plays one scene on several clocks and compares the outcomes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support.hpp"

using namespace physicstest;
using physics::ForceMode;
using physics::Rigidbody;

namespace {

using Bodies = PhysicsTest;
// The expected values count on one tick making one physics step of this length, so it has to match
// both the frame and the step rate.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kG = 9.81f;

// Adds a force on every update, as game code pushing a body would.
struct Pusher : engine::Component {
    Vec3 force;
    // Needs a Rigidbody on the same object, as the result is used unchecked. The force is added
    // anew on each update because it lasts for one step only.
    void update() override { game_object().get_component<Rigidbody>()->add_force(force); }
};

TEST_F(Bodies, GravityAcceleratesFreeBodies) {
    GameObject* o = object("Ball", {0, 10, 0});
    auto* rb = body(o);
    const int n = 30;
    world.run_frames(n);
    // Velocity first, then position, on every frame.
    EXPECT_NEAR(rb->velocity.y, -kG * kDt * n, 1e-4f);
    // The fall is g * dt * dt * (1 + 2 + ... + n): for 30 steps 9.81 / 3600 * 465 = 1.267, which
    // leaves the ball at 8.733. Moving by the old velocity would fall about 0.08 less and fail.
    EXPECT_NEAR(o->transform().position().y, 10 - kG * kDt * kDt * n * (n + 1) / 2, 1e-4f);
}

TEST_F(Bodies, ForceModesChangeVelocityByTheirRule) {
    struct Case {
        ForceMode mode;
        bool kinematic;
        float expected_dv;  // for 4 N on 2 kg
    };
    // Force gives 4 / 2 * dt, Impulse 4 / 2 = 2 at once, and VelocityChange the full 4 because it
    // ignores mass. A kinematic body takes no push at all.
    const Case cases[] = {
        {ForceMode::Force, false, 2 * kDt},
        {ForceMode::Impulse, false, 2},
        {ForceMode::VelocityChange, false, 4},
        {ForceMode::Impulse, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << static_cast<int>(c.mode) << (c.kinematic ? " kinematic" : ""));
        engine::World w;
        GameObject* o = w.create_object("Crate");
        auto* rb = o->add_component<Rigidbody>();
        rb->use_gravity = false;
        rb->mass = 2;
        rb->is_kinematic = c.kinematic;
        rb->add_force({4, 0, 0}, c.mode);
        w.tick();
        EXPECT_NEAR(rb->velocity.x, c.expected_dv, 1e-5f);
        // The new velocity already moves the body in the same step, so the impulse of 2 shows as 2
        // / 60 = 0.033 after one tick.
        EXPECT_NEAR(o->transform().position().x, c.kinematic ? 0 : c.expected_dv * kDt, 1e-5f);
        w.tick();
        EXPECT_NEAR(rb->velocity.x, c.expected_dv, 1e-5f) << "a force acts for one step only";
    }
}

TEST_F(Bodies, ForceEqualToWeightHoldsABodyUp) {
    GameObject* o = object("Drone", {0, 5, 0});
    auto* rb = body(o);
    rb->mass = 3;
    o->add_component<Pusher>()->force = {1.5f, 3 * kG, 0};
    world.run_for(1.0);
    // The first step falls before any update has pushed; afterwards gravity is cancelled.
    EXPECT_NEAR(rb->velocity.y, -kG * kDt, 1e-3f);
    // Of the 60 steps 59 follow a push, each adding 1.5 / 3 = 0.5 times dt: 0.5 * 59 / 60 = 0.492.
    EXPECT_NEAR(rb->velocity.x, 0.5f * 59 * kDt, 1e-3f);
}

TEST_F(Bodies, DragDecaysSpeedExponentially) {
    GameObject* o = object("Puck", {0, 0, 0});
    auto* rb = body(o, false);
    rb->drag = 1;
    rb->velocity = {10, 0, 0};
    world.run_for(1.0);
    // The exact decay gives 3.679. The tolerance leaves room for drag applied step by step: a
    // factor of 1 - dt, for example, would end near 3.648.
    EXPECT_NEAR(rb->velocity.x, 10 * std::exp(-1.0f), 0.05f);
}

TEST_F(Bodies, BodiesFollowScaledTimeAndHaltAtTimeScaleZero) {
    GameObject* o = object("Ball", {0, 100, 0});
    auto* rb = body(o);
    GameObject* zone = box("Zone", {0, 0, 20}, {2, 2, 2});
    zone->get_component<physics::BoxCollider>()->is_trigger = true;
    GameObject* visitor = sphere("Visitor", {0, 0, 30}, 0.5f);
    Recorder* zr = recorder(zone);

    world.set_time_scale(0.5f);
    // One second at half scale is half a second of motion, so the speed gained is 9.81 * 0.5 =
    // 4.905.
    world.run_for(1.0);
    EXPECT_NEAR(rb->velocity.y, -kG * 0.5f, 1e-3f);

    world.set_time_scale(0);
    const Vec3 held = o->transform().position();
    const Vec3 speed = rb->velocity;
    rb->add_force({100, 0, 0});
    // The visitor is put inside the zone while paused. The overlap must go unreported now and turn
    // up in the first tick after time resumes.
    visitor->transform().set_position({0, 0, 20});
    world.run_frames(30);
    EXPECT_EQ(o->transform().position(), held);
    EXPECT_EQ(rb->velocity, speed);
    EXPECT_TRUE(zr->entries.empty()) << "no contacts while time stands still";

    world.set_time_scale(1);
    world.tick();
    EXPECT_NEAR(rb->velocity.x, 0, 1e-6f) << "a force added while paused lapses";
    EXPECT_LT(o->transform().position().y, held.y);
    EXPECT_EQ(zr->others(), std::vector<std::string>{"Visitor"});
}

// The same throw at 30, 60 and 144 frames a second: the bodies step at a fixed rate, so the
// flight, the landing and the contacts come out the same; only when the frame rate drops
// below a quarter of the step rate does the game slow down instead.
TEST(FixedStep, MotionDoesNotDependOnTheFrameRate) {
    // Holds plain values rather than pointers to objects, since the world of a run is gone once
    // play returns.
    struct Outcome {
        Vec3 ball, crate;
        Vec3 velocity;
        std::vector<std::string> zone_saw, floor_saw;
    };
    auto play = [](double frame_seconds, double seconds) {
        engine::WorldConfig config;
        config.clock = std::make_unique<engine::VirtualClock>(frame_seconds);
        engine::World world(std::move(config));
        world.service<physics::PhysicsWorld>();
        auto object = [&](const char* name, Vec3 at) {
            GameObject* o = world.create_object(name);
            o->transform().set_position(at);
            return o;
        };
        GameObject* floor = object("Floor", {0, -0.5f, 0});
        floor->add_component<physics::BoxCollider>()->size = {40, 1, 40};
        // The zone spans 0.2 to 4.0 in height, clear of the floor's top at 0, so the floor does
        // not appear among its contacts. The ball crosses it in flight, at x from 1.75 to 2.25.
        GameObject* zone = object("Zone", {2, 2.1f, 0});
        auto* trigger = zone->add_component<physics::BoxCollider>();
        trigger->size = {0.5f, 3.8f, 4};
        trigger->is_trigger = true;
        GameObject* ball = object("Ball", {0, 3, 0});
        ball->add_component<physics::SphereCollider>()->radius = 0.25f;
        auto* rb = ball->add_component<Rigidbody>();
        rb->velocity = {3, 2, 0};
        rb->drag = 0.3f;
        GameObject* crate = object("Crate", {-2, 1, 0});
        crate->add_component<physics::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        crate->add_component<Rigidbody>()->add_force({0, 0, 4}, ForceMode::Impulse);
        Recorder* zone_seen = Stage::recorder(zone);
        Recorder* floor_seen = Stage::recorder(floor);
        world.run_for(seconds);
        return Outcome{ball->transform().position(), crate->transform().position(), rb->velocity,
                       zone_seen->others(), floor_seen->others()};
    };
    const Outcome at60 = play(1.0 / 60, 2.0);
    EXPECT_EQ(at60.zone_saw, std::vector<std::string>{"Ball"});
    // Order matters here: the crate has 0.75 to fall and lands first, while the ball starts higher
    // and is thrown upwards.
    EXPECT_EQ(at60.floor_saw, (std::vector<std::string>{"Crate", "Ball"}));
    for (double fps : {30.0, 144.0, 59.0, 61.0}) {
        SCOPED_TRACE(testing::Message() << fps << " fps");
        // Whole frames only: at 59 and 61 fps two seconds end between steps.
        const double frames = std::round(2.0 * fps);
        const Outcome o = play(1.0 / fps, frames / fps);
        // At these rates two seconds hold exactly 120 steps, as at 60 fps, so the results must be
        // equal to the last bit and not just close.
        if (fps == 30.0 || fps == 144.0) {
            EXPECT_EQ(o.ball, at60.ball);
            EXPECT_EQ(o.crate, at60.crate);
            EXPECT_EQ(o.velocity, at60.velocity);
        } else {
            // The ball moves sideways at 3 or less, at most 0.05 a step, so this tolerance covers
            // an end that is one step off.
            EXPECT_NEAR(o.ball.x, at60.ball.x, 0.1f);
        }
        EXPECT_EQ(o.zone_saw, at60.zone_saw);
        EXPECT_EQ(o.floor_saw, at60.floor_saw);
    }
    // At 10 fps a frame is worth six steps but takes four: the game runs at two thirds speed.
    const Outcome slow = play(0.1, 3.0);
    EXPECT_EQ(slow.ball, at60.ball);
}

TEST_F(Bodies, KinematicBodyPushesOthersAndIsNeverPushed) {
    GameObject* pusher = box("Pusher", {-3, 0, 0}, {1, 1, 1});
    auto* kin = body(pusher, false);
    kin->is_kinematic = true;
    GameObject* ball = sphere("Ball", {0, 0, 0}, 0.5f);
    body(ball, false);
    Recorder* pr = recorder(pusher);
    Recorder* br = recorder(ball);
    for (int i = 1; i <= 100; ++i) {
        pusher->transform().set_position({-3 + 0.05f * i, 0, 0});
        world.tick();
        // Checked after every tick, so that a shove back from the ball shows at once and is not
        // hidden by the next set_position.
        ASSERT_NEAR(pusher->transform().position().x, -3 + 0.05f * i, 1e-5f);
    }
    // The pusher ends at -3 + 0.05 * 100 = 2. Adding its half width and the ball's radius, both
    // 0.5, the ball must be at 3 or beyond, less a small allowance for overlap.
    EXPECT_GE(ball->transform().position().x, 2 + 0.5f + 0.5f - 1e-3f);
    EXPECT_EQ(pr->others(), std::vector<std::string>{"Ball"});
    EXPECT_EQ(br->others(), std::vector<std::string>{"Pusher"});
}

}  // namespace
