/*
 * Drives the tweener through a world on a virtual 60 Hz clock, so elapsed time is a known number
 * of frames and positions can be worked out in advance. A test starts tweens, advances the world,
 * then reads the transform, the callbacks and is_tweening. Points along the way are compared with
 * a tolerance, but most end positions are compared exactly, because a finished tween must land on
 * its target without rounding drift.
 */
#include "platform/tween/tweener.hpp"

#include <gtest/gtest.h>

#include "platform/engine/world.hpp"

using engine::Vec3;
using tween::Ease;
using tween::LoopType;

namespace {

// The world must stay declared first: the initialisers of tw and obj both use it, and members are
// initialised in declaration order.
struct Tweens : ::testing::Test {
    engine::World world;  // 60 Hz virtual clock
    tween::Tweener& tw = world.service<tween::Tweener>();
    engine::GameObject* obj = world.create_object("obj");

    Vec3 pos() const { return obj->transform().position(); }
};

// The first argument is evaluated four times, once for the check and three times for the message,
// so pass an expression without side effects.
#define EXPECT_VEC_NEAR(a, b) \
    EXPECT_TRUE(engine::near((a), (b), 1e-3f)) << (a).x << "," << (a).y << "," << (a).z

TEST_F(Tweens, DelayedMoveStartsFromWhereTheObjectIsWhenTheDelayEnds) {
    // The start point is read when the delay ends, not when move is called. The object is put at x
    // = 2 during the delay, so halfway through the move it is at 2 + (10 - 2) / 2 = 6; a start
    // captured early would give 5.
    tw.move(obj, {10, 0, 0}, 1.0).delay(0.5);
    world.run_for(0.25);
    EXPECT_EQ(pos(), Vec3::zero());
    obj->transform().set_position({2, 0, 0});
    world.run_for(0.25);
    EXPECT_VEC_NEAR(pos(), Vec3(2, 0, 0));
    EXPECT_TRUE(tw.is_tweening(obj));
    world.run_for(0.5);
    EXPECT_VEC_NEAR(pos(), Vec3(6, 0, 0));
    world.run_for(0.5);
    EXPECT_EQ(pos(), Vec3(10, 0, 0));
    EXPECT_FALSE(tw.is_tweening(obj));
}

TEST_F(Tweens, EaseShapesTheWayNotTheEnd) {
    // InQuad squares the progress, so at half time the object has covered 0.5 * 0.5 = 0.25 of the
    // way, which is 2 of 8.
    tw.move(obj, {8, 0, 0}, 1.0, {.ease = Ease::InQuad});
    world.run_for(0.5);
    EXPECT_VEC_NEAR(pos(), Vec3(2, 0, 0));
    world.run_for(0.5);
    EXPECT_EQ(pos(), Vec3(8, 0, 0));
}

TEST_F(Tweens, WorldAndLocalSpaces) {
    auto* parent = world.create_object("parent");
    parent->transform().set_local_position({5, 0, 0});
    parent->transform().set_local_scale({2, 2, 2});
    obj->set_parent(parent, false);
    auto* other = world.create_object("other", parent);
    // The target is in world space while the parent sits at x = 5 with scale 2, so the local
    // result is (9 - 5) / 2 = 2. The two tweens on the other child write local values, which the
    // parent does not alter.
    tw.move(obj, {9, 0, 0}, 0.5);
    tw.move_local(other, {1, 0, 0}, 0.5);
    tw.scale(other, {3, 3, 3}, 0.5);
    world.run_for(0.5);
    EXPECT_VEC_NEAR(obj->transform().position(), Vec3(9, 0, 0));
    EXPECT_VEC_NEAR(obj->transform().local_position(), Vec3(2, 0, 0));
    EXPECT_EQ(other->transform().local_position(), Vec3(1, 0, 0));
    EXPECT_EQ(other->transform().local_scale(), Vec3(3, 3, 3));
}

TEST_F(Tweens, PingPongComesBackToTheStartAfterTwoLegs) {
    int completions = 0;
    obj->transform().set_position({1, 0, 0});
    // A ping-pong round is two legs of the given duration, so a count of 1 lasts 2 seconds. At 1.5
    // seconds the object is halfway back, at (11 + 1) / 2 = 6, and completion waits for the end of
    // the second leg.
    tw.move(obj, {11, 0, 0}, 1.0).loop(LoopType::PingPong, 1).on_complete([&] { ++completions; });
    world.run_for(1.0);
    EXPECT_EQ(pos(), Vec3(11, 0, 0));
    world.run_for(0.5);
    EXPECT_VEC_NEAR(pos(), Vec3(6, 0, 0));
    EXPECT_EQ(completions, 0);
    world.run_for(0.5);
    EXPECT_EQ(pos(), Vec3(1, 0, 0));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tw.is_tweening(obj));
}

TEST_F(Tweens, LoopCountsRoundsAndEndlessLoopsNeverComplete) {
    struct Case {
        LoopType type;
        int count;
        double run;
        float x;       // where the object is after `run` seconds
        bool running;  // still tweening then
        int completions;
    };
    // Each round of Loop restarts from 0, so 5.25 seconds is a quarter of the sixth round and x is
    // 2.5. With PingPong, 3.5 seconds is halfway through the fourth leg, and 9 seconds ends an odd
    // leg, at the far end. A count of zero or below means endless.
    const Case cases[] = {
        {LoopType::Loop, 3, 1.5, 5, true, 0},    // halfway through the second round
        {LoopType::Loop, 3, 3.0, 10, false, 1},  // ends on the target
        {LoopType::Loop, 3, 4.0, 10, false, 1},  // and stays there
        {LoopType::Loop, 0, 5.25, 2.5, true, 0},
        {LoopType::Loop, -1, 5.25, 2.5, true, 0},
        {LoopType::PingPong, 2, 3.5, 5, true, 0},
        {LoopType::PingPong, 2, 4.0, 0, false, 1},
        {LoopType::PingPong, 0, 9.0, 10, true, 0},
        {LoopType::None, 5, 2.0, 10, false, 1},  // a count without a loop type plays once
    };
    for (const auto& c : cases) {
        // A new world for each case starts the clock at zero and keeps endless tweens from running
        // on into the next case.
        engine::World w;
        auto& t = w.service<tween::Tweener>();
        auto* o = w.create_object("o");
        int completions = 0;
        t.move(o, {10, 0, 0}, 1.0,
               {.loop = c.type, .loop_count = c.count, .on_complete = [&] { ++completions; }});
        w.run_for(c.run);
        SCOPED_TRACE(testing::Message() << "loop " << static_cast<int>(c.type) << " x" << c.count
                                        << " after " << c.run << "s");
        EXPECT_NEAR(o->transform().position().x, c.x, 1e-3f);
        EXPECT_EQ(t.is_tweening(o), c.running);
        EXPECT_EQ(completions, c.completions);
    }
}

TEST_F(Tweens, RealTimeTweensRunWhilePausedScaledOnesWait) {
    auto* clock_hand = world.create_object("hand");
    tw.move(obj, {10, 0, 0}, 1.0);
    tw.move(clock_hand, {10, 0, 0}, 1.0).real_time();
    // A time scale of 0 freezes only the scaled tween. At scale 2, a quarter second of running
    // then advances it by 0.5 seconds, to x = 5, which also shows that the paused second was not
    // made up afterwards.
    world.set_time_scale(0);
    world.run_for(1.0);
    EXPECT_EQ(pos(), Vec3::zero());
    EXPECT_EQ(clock_hand->transform().position(), Vec3(10, 0, 0));
    world.set_time_scale(2);
    world.run_for(0.25);
    EXPECT_VEC_NEAR(pos(), Vec3(5, 0, 0));
}

TEST_F(Tweens, CancelStopsWhereItIsWithoutCompletion) {
    auto* bystander = world.create_object("bystander");
    bool completed = false;
    auto id = tw.move(obj, {10, 0, 0}, 1.0).on_complete([&] { completed = true; }).id();
    tw.scale(obj, {2, 2, 2}, 1.0);
    tw.move(bystander, {10, 0, 0}, 1.0);
    world.run_for(0.5);
    // An id works for one cancel; the second call returns false because the tween is already gone.
    // The scale tween on the same object is separate and needs cancel_all, which must leave the
    // bystander alone.
    EXPECT_TRUE(tw.cancel(id));
    EXPECT_FALSE(tw.cancel(id));
    EXPECT_TRUE(tw.is_tweening(obj)) << "the scale tween is still on";
    tw.cancel_all(obj);
    EXPECT_FALSE(tw.is_tweening(obj));
    Vec3 stopped = pos();
    world.run_for(1.0);
    EXPECT_VEC_NEAR(stopped, Vec3(5, 0, 0));
    EXPECT_EQ(pos(), stopped);
    EXPECT_FALSE(completed);
    EXPECT_EQ(bystander->transform().position(), Vec3(10, 0, 0));
}

TEST_F(Tweens, CompletionRunsOnceAndMayChainTheNextTween) {
    int completions = 0;
    // The callback adds a tween while the tweener is still finishing another, so the update must
    // tolerate its set of tweens growing. The chained move has no callback of its own, hence the
    // count stays at 1.
    tw.move(obj, {4, 0, 0}, 0.5).on_complete([&] {
        ++completions;
        tw.move(obj, {4, 4, 0}, 0.5);
    });
    world.run_for(0.5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(pos(), Vec3(4, 0, 0));
    world.run_for(0.5);
    EXPECT_EQ(pos(), Vec3(4, 4, 0));
    world.run_for(1.0);
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweens, RotationInterpolatesEulerAnglesSoAFullTurnIsAFullTurn) {
    // As rotations, 0 and 360 degrees are the same, so interpolating between quaternions would not
    // turn the object at all. Interpolating the angles passes 90 and 270; the end is compared as a
    // rotation because the angle may read as 0 or 360.
    tw.rotate_local(obj, {0, 360, 0}, 1.0);
    world.run_for(0.25);
    EXPECT_NEAR(obj->transform().local_euler_angles().y, 90, 1e-2f);
    world.run_for(0.5);
    EXPECT_NEAR(obj->transform().local_euler_angles().y, 270, 1e-2f);
    world.run_for(0.25);
    EXPECT_LT(engine::angle_between(obj->transform().local_rotation(), engine::Quat::identity()),
              1e-2f);

    auto* wheel = world.create_object("wheel");
    tw.rotate_around(wheel, {1, 0, 0}, 90, 0.5);
    auto* head = world.create_object("head");
    tw.rotate(head, {0, -90, 0}, 0.5);
    world.run_for(0.5);
    EXPECT_VEC_NEAR(wheel->transform().forward(), Vec3(0, -1, 0));
    EXPECT_VEC_NEAR(head->transform().forward(), Vec3(-1, 0, 0));
}

TEST_F(Tweens, ValueTweenReportsEachFrameAndEndsOnTarget) {
    std::vector<float> seen;
    // Works without an owner object. 0.1 seconds is 6 frames, so the third report is 1 - 3/6 =
    // 0.5, and the other 6 frames of the run must add nothing.
    tw.value(nullptr, 1.0f, 0.0f, 0.1, [&](float v) { seen.push_back(v); });
    world.run_for(0.2);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_NEAR(seen[2], 0.5f, 1e-4f);
    EXPECT_EQ(seen.back(), 0.0f);
}

TEST_F(Tweens, InactiveObjectsKeepTweening) {
    tw.move(obj, {10, 0, 0}, 1.0);
    obj->set_active(false);
    world.run_for(1.0);
    EXPECT_EQ(pos(), Vec3(10, 0, 0));
}

TEST_F(Tweens, DestroyingTheObjectDropsItsTweensSafely) {
    bool completed = false;
    tw.move(obj, {10, 0, 0}, 1.0).on_complete([&] { completed = true; });
    int values = 0;
    tw.value(obj, 0, 1, 1.0, [&](float) { ++values; });
    world.run_for(0.5);
    int values_before = values;
    // The tweens die with their object: no completion, no further values, and the tweener's count
    // falls to zero.
    world.destroy(obj);
    world.flush();
    world.run_for(1.0);
    EXPECT_FALSE(completed);
    EXPECT_EQ(values, values_before);
    EXPECT_EQ(tw.count(), 0u);
}

// Starts a tween from its first update.
struct Starter : engine::Component {
    void update() override {
        // update runs again on later frames, so without this flag a fresh tween would be started
        // each time.
        if (started_tween) return;
        started_tween = true;
        world().service<tween::Tweener>().move(&game_object(), {6, 0, 0}, 0.1);
    }
    bool started_tween = false;
};

TEST_F(Tweens, ATweenMadeDuringAFrameCountsTimeFromTheNextFrame) {
    obj->add_component<Starter>();
    // The frame that creates the tween contributes no time to it. The 0.1 second move then takes
    // the next 6 frames, with x = 3 after three of them.
    world.tick();
    EXPECT_EQ(pos(), Vec3::zero());
    world.run_frames(3);
    EXPECT_VEC_NEAR(pos(), Vec3(3, 0, 0));
    world.run_frames(3);
    EXPECT_EQ(pos(), Vec3(6, 0, 0));
}

}  // namespace
