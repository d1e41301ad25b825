/*
 * Checks the motion components by running them in a simulated world. A test builds objects from
 * scene JSON, usually calls a trigger or collision handler directly with a hand-made contact,
 * advances the clock by frames or seconds, and then reads positions, active flags, the time scale
 * and the captured log. Component types are registered in the base fixture's set-up, because
 * building a scene looks them up by name. Durations given to run_for are real seconds, so a slowed
 * or halted game still gets its full number of frames. Ride movers and prop tweens extend the base
 * fixture with helpers and parameters of their own.
 */
#include "game/mission/motion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/physics.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/tween/tweener.hpp"
#include "platform/ui/ui.hpp"
#include "scene_phone.hpp"
#include "scratch.hpp"

namespace {

using engine::GameObject;
using engine::Json;
using engine::Vec3;

// gtest makes a new fixture for each test, so the world, its clock and the log start fresh. The
// component types' static instance pointers live outside it.
struct Motion : testsupport::ScenePhone, ::testing::Test {
    testsupport::LogCapture log;

    void SetUp() override {
        game::register_motion_types();
        physics::register_physics_types();
        shooter::register_shooter_types();
    }

    // Builds scene-data objects; every test's set-up goes through the names scene files use.
    void build(const std::string& text) { ScenePhone::build(text, "motion_test.json"); }

    // Creates another object on each call; a test that enters a zone twice with the same player
    // must keep the pointer.
    GameObject* player() {
        GameObject* p = world.create_object("Player");
        p->set_tag("Player");
        return p;
    }
    // Fills in just the other object and leaves the rest of the contact at its defaults, so a
    // handler that starts reading more fields needs more set here.
    static engine::Contact contact_with(GameObject* other) {
        engine::Contact c;
        c.other = other;
        return c;
    }
};

// ---- action camera ----------------------------------------------------------------------------

TEST_F(Motion, ActionCameraHalvesGameSpeedForFiveRealSecondsThenRestoresFullSpeed) {
    // The camera has no active flag in the data, so finding it off after the first tick shows that
    // the component switched it off.
    build(R"([
        {"id": "cam", "name": "ActionCam"},
        {"id": "zone", "name": "Zone", "components": [{"type": "ActionCamera", "ActionCam": "cam"}]}
    ])");
    auto* action = comp<game::ActionCamera>("zone");
    world.tick();
    EXPECT_FALSE(obj("cam")->active_self()) << "the camera waits off until the zone is entered";

    GameObject* stranger = world.create_object("Crate");
    action->on_trigger_enter(contact_with(stranger));
    EXPECT_FLOAT_EQ(world.time_scale(), 1.0f) << "only the player starts the shot";
    EXPECT_FALSE(obj("cam")->active_self());

    action->on_trigger_enter(contact_with(player()));
    EXPECT_FLOAT_EQ(world.time_scale(), 0.5f);
    EXPECT_TRUE(obj("cam")->active_self());

    // At half speed, 4.9 real seconds are about 2.45 game seconds. A timer on game time would need
    // ten real seconds and would still be running at the 5.1 second check below.
    world.run_for(4.9);
    EXPECT_FLOAT_EQ(world.time_scale(), 0.5f)
        << "five seconds of real time, not of slowed game time";
    EXPECT_TRUE(obj("cam")->active_self());
    world.run_for(0.2);
    EXPECT_FLOAT_EQ(world.time_scale(), 1.0f);
    EXPECT_FALSE(obj("cam")->active_self());
}

TEST_F(Motion, ActionCameraEachEntryRunsItsOwnShotSoTheFirstEndsOnTime) {
    build(R"([
        {"id": "cam", "name": "ActionCam"},
        {"id": "zone", "name": "Zone", "components": [{"type": "ActionCamera", "ActionCam": "cam"}]}
    ])");
    auto* action = comp<game::ActionCamera>("zone");
    GameObject* p = player();
    world.tick();
    // Timeline in real seconds: the first entry at 0 ends at 5, the second at 3 ends at 8. The
    // check at 5.1 expects full speed although the second shot is still running, so a new entry
    // neither extends nor cancels the earlier one.
    action->on_trigger_enter(contact_with(p));
    world.run_for(3.0);
    action->on_trigger_enter(contact_with(p));
    world.run_for(2.1);  // the first shot is over, the second still runs
    EXPECT_FLOAT_EQ(world.time_scale(), 1.0f);
    EXPECT_FALSE(obj("cam")->active_self());
    // Set at 5.1 seconds. The second shot ends at 8 and puts the scale back to 1, even over a halt
    // that something else set in the meantime.
    world.set_time_scale(0.0f);  // halted game: the shot still ends in real time
    world.run_for(3.0);
    EXPECT_FLOAT_EQ(world.time_scale(), 1.0f);
    EXPECT_FALSE(obj("cam")->active_self());
}

TEST_F(Motion, ActionCameraEnteredThroughThePhysicsZone) {
    build(R"([
        {"id": "cam", "name": "ActionCam"},
        {"id": "zone", "name": "Zone", "components": [
            {"type": "BoxCollider", "size": [4, 4, 4], "is_trigger": true},
            {"type": "ActionCamera", "ActionCam": "cam"}]},
        {"id": "player", "name": "Player", "tag": "Player", "position": [20, 0, 0],
         "components": [{"type": "SphereCollider", "radius": 0.5}]}
    ])");
    // The player's sphere starts 20 units out while the box reaches 2 units from its centre, so
    // these frames must produce no entry.
    world.run_frames(3);
    EXPECT_FLOAT_EQ(world.time_scale(), 1.0f);
    // Moves the transform straight into the box; the following frames let physics find the overlap
    // and call the handler, which the other camera tests call by hand.
    obj("player")->transform().set_position({0, 0, 0});
    world.run_frames(2);
    EXPECT_FLOAT_EQ(world.time_scale(), 0.5f);
    EXPECT_TRUE(obj("cam")->active_self());
}

TEST_F(Motion, ActionCameraWithoutItsCameraLogsAndStillSlowsTheGame) {
    build(R"([{"id": "zone", "name": "Zone", "components": [{"type": "ActionCamera"}]}])");
    world.tick();
    comp<game::ActionCamera>("zone")->on_trigger_enter(contact_with(player()));
    EXPECT_FLOAT_EQ(world.time_scale(), 0.5f);
    // Runs past the end of the shot, so the single log entry covers switching the camera on as
    // well as off.
    world.run_for(5.2);
    EXPECT_FLOAT_EQ(world.time_scale(), 1.0f);
    EXPECT_EQ(log->count("ActionCamera on \"Zone\": no ActionCam set"), 1u);
}

// ---- ride movers ------------------------------------------------------------------------------

constexpr const char* kRideScene = R"([
    {"id": "rig", "name": "Rig"},
    {"id": "ridecam", "name": "RideCam", "active": false},
    {"id": "heli", "name": "Heli"},
    {"id": "trigger", "name": "TriggerPoint", "position": [100, 0, 0]},
    {"id": "next", "name": "NextPoint", "position": [0, 0, 0]},
    {"id": "third", "name": "ThirdPoint", "position": [100, 100, 0]},
    {"id": "mover", "name": "Mover", "components": [{"type": "TYPE",
        "triggerpoint": "trigger", "nextpoint": "next", "thrdpoint": "third",
        "fpscontrol": "rig", "camera2miss": "ridecam", "helicop": "heli", "speed": 0.5}]}
])";

// Swaps the placeholder for a mover class. The search is case-sensitive and takes the first match,
// so the lower-case "type" key is left alone, and the placeholder must stay unique in the scene
// text.
std::string ride_scene(const std::string& type) {
    std::string s = kRideScene;
    s.replace(s.find("TYPE"), 4, type);
    return s;
}

struct Ride : Motion {
    Vec3 mover_pos() { return obj("mover")->transform().position(); }
    float to_destination(const char* id) {
        return engine::distance(mover_pos(), obj(id)->transform().position());
    }
    // Looks the component up by the shared base type, so the same helper serves both mover
    // classes.
    game::RideMover* mover() { return comp<game::RideMover>("mover"); }

    // Ticks until the rig is on again; the distance to `dest` then and one frame before.
    std::pair<float, float> run_until_rig_back(const char* dest) {
        // Starts from the current distance, so if the rig is already on, both returned values are
        // equal and no tick is run.
        float before = to_destination(dest);
        // The cap turns a ride that never arrives into a failed expectation instead of a hang. At
        // 0.5 units a frame, 2000 ticks cover 1000 units, far more than any leg in the ride scene.
        for (int i = 0; i < 2000 && !obj("rig")->active_self(); ++i) {
            before = to_destination(dest);
            world.tick();
        }
        return {before, to_destination(dest)};
    }
};

TEST_F(Ride, FirstMoverTakesTheRigFromTwoSecondsAfterEntryUntilWithinTwentyUnits) {
    build(ride_scene("MovingElevator1"));
    // Halted on purpose, so the first tick has to be what brings the scale back to 1.
    world.set_time_scale(0.0f);
    world.tick();
    EXPECT_FLOAT_EQ(world.time_scale(), 1.0f) << "a ride level starts unhalted";

    mover()->on_trigger_enter(contact_with(player()));
    EXPECT_EQ(mover()->destination, obj("trigger"));
    EXPECT_FALSE(obj("heli")->active_self());

    // 1.9 seconds stay short of the two-second wait; the further 0.15 reach 2.05, just past it.
    world.run_for(1.9);
    EXPECT_TRUE(obj("rig")->active_self());
    EXPECT_TRUE(near(mover_pos(), Vec3{0, 0, 0})) << "it waits two seconds before moving";
    world.run_for(0.15);
    EXPECT_FALSE(obj("rig")->active_self());
    EXPECT_EQ(mover()->rider, obj("mover"));
    EXPECT_GT(mover_pos().x, 0.0f);

    // 0.5 units a frame, straight at the destination.
    const float x0 = mover_pos().x;
    // A single tick is compared, which pins the speed as units per frame rather than per second.
    world.tick();
    EXPECT_NEAR(mover_pos().x - x0, 0.5f, 1e-4f);
    EXPECT_NEAR(mover_pos().y, 0.0f, 1e-5f);

    // One frame before the rig returns the mover must still be more than 20 units away, and at
    // most 20 on that frame. This pins the threshold to one 0.5 unit step: from 100 units out it
    // takes 160 moving frames.
    auto [before, at] = run_until_rig_back("trigger");
    EXPECT_TRUE(obj("rig")->active_self());
    EXPECT_GT(before, 20.0f);
    EXPECT_LE(at, 20.0f);
    EXPECT_FALSE(obj("ridecam")->active_self());

    // The last 20 units need 40 frames and five seconds give about 300, so this also shows that
    // the mover does not overshoot or drift after arriving.
    world.run_for(5.0);
    EXPECT_TRUE(near(mover_pos(), obj("trigger")->transform().position()))
        << "holds at the destination";
    EXPECT_TRUE(obj("rig")->active_self());
}

TEST_F(Ride, ThirdDestinationHandsControlToTheRideCameraUntilTheNextArrival) {
    build(ride_scene("MovingElevator1"));
    // The player enters before the first tick here, so the ride has to work without an earlier
    // frame.
    mover()->on_trigger_enter(contact_with(player()));
    world.run_for(2.1);
    run_until_rig_back("trigger");
    // Sixty frames at 0.5 units cover 30 units, enough for the remaining 20. The mover therefore
    // sits on the trigger point, exactly 100 units below the third point.
    world.run_for(1.0);

    mover()->go_to_third_point();
    EXPECT_EQ(mover()->destination, obj("third"));
    EXPECT_FALSE(obj("rig")->active_self());
    EXPECT_TRUE(obj("ridecam")->active_self());
    // One tick leaves 99.5 units to go. The rig must stay off, so having arrived at the previous
    // point must not count as arriving at the new one.
    world.tick();
    EXPECT_FALSE(obj("rig")->active_self()) << "still 100 units away";

    auto [before, at] = run_until_rig_back("third");
    EXPECT_GT(before, 20.0f);
    EXPECT_LE(at, 20.0f);
    EXPECT_FALSE(obj("ridecam")->active_self());

    mover()->go_to_next_point();
    EXPECT_EQ(mover()->destination, obj("next"));
    // Ten seconds allow 300 units of travel. The way back from the third point is a diagonal of
    // about 141, so the mover has time to settle.
    world.run_for(10.0);
    EXPECT_TRUE(near(mover_pos(), Vec3{0, 0, 0}, 1e-3f));
}

TEST_F(Ride, SecondMoverOnlyMovesAndLeavesTheRigTheCameraAndTheHelicopterAlone) {
    build(ride_scene("MovingElevator2"));
    world.tick();
    mover()->on_trigger_enter(contact_with(player()));
    EXPECT_EQ(mover()->destination, obj("trigger"));
    EXPECT_TRUE(obj("heli")->active_self());
    // Two seconds of waiting plus half a second of riding, so the mover is under way but far from
    // its trigger point.
    world.run_for(2.5);
    EXPECT_GT(mover_pos().x, 0.0f);
    EXPECT_TRUE(obj("rig")->active_self());

    // Redirected in mid-ride, at about 15 units along x. The third point is then roughly 131 units
    // away, well within the ten seconds run below.
    mover()->go_to_third_point();
    EXPECT_EQ(mover()->destination, obj("third"));
    EXPECT_TRUE(obj("rig")->active_self());
    EXPECT_FALSE(obj("ridecam")->active_self());
    world.run_for(10.0);
    EXPECT_TRUE(near(mover_pos(), obj("third")->transform().position(), 1e-3f));
    EXPECT_TRUE(obj("rig")->active_self());
    EXPECT_FALSE(obj("ridecam")->active_self());
}

TEST_F(Ride, OnlyThePlayerStartsARide) {
    build(ride_scene("MovingElevator1"));
    world.tick();
    // The object has neither the player's name nor its tag. Three seconds exceed the start delay,
    // so a ride begun by mistake would have moved the mover by then.
    mover()->on_trigger_enter(contact_with(world.create_object("Enemy")));
    world.run_for(3.0);
    EXPECT_EQ(mover()->destination, nullptr);
    EXPECT_TRUE(obj("heli")->active_self());
    EXPECT_TRUE(obj("rig")->active_self());
    EXPECT_TRUE(near(mover_pos(), Vec3{0, 0, 0}));
}

TEST_F(Ride, RideWithoutDestinationLogsOnceAndStaysPut) {
    build(
        R"([{"id": "mover", "name": "Mover", "components": [{"type": "MovingElevator1", "speed": 1}]}])");
    world.tick();
    mover()->on_trigger_enter(contact_with(player()));
    // Goes about two seconds beyond the start delay, so a warning repeated on every riding frame
    // would push the counts above one.
    world.run_for(4.0);
    EXPECT_TRUE(near(mover_pos(), Vec3{0, 0, 0}));
    EXPECT_EQ(log->count("MovingElevator1 on \"Mover\": no UpperPoint set"), 1u);
    EXPECT_EQ(log->count("MovingElevator1 on \"Mover\": no fpscontrol set"), 1u);
}

// Expects no live T on entry and leaves T::instance null again on return. The first component
// claims the pointer as soon as it is added, without a tick; a second one must neither take it
// over nor clear it when destroyed. A tick follows each destroy so that the removal has been
// carried out before the pointer is read.
template <class T>
void expect_first_created_wins(engine::World& world) {
    GameObject* a = world.create_object("A");
    T* first = a->add_component<T>();
    GameObject* b = world.create_object("B");
    b->add_component<T>();
    EXPECT_EQ(T::instance, first);
    world.destroy(b);
    world.tick();
    EXPECT_EQ(T::instance, first) << "a later one going away leaves the first in place";
    world.destroy(a);
    world.tick();
    EXPECT_EQ(T::instance, nullptr);
}

// The calls can share one world because each destroys both of its objects before returning.
TEST_F(Motion, EachMoverClassKeepsItsFirstInstanceUntilThatOneIsDestroyed) {
    expect_first_created_wins<game::MovingElevator1>(world);
    expect_first_created_wins<game::MovingElevator2>(world);
}

struct ShellCase {
    const char* name;
    int layer;
    // Whether the object gets a ShellEjection component.
    bool shell;
    // Whether the collision is expected to switch the object off.
    bool recycled;
};

// Needs both conditions at once: the layer and the casing component. The two negative cases each
// drop one of them.
TEST_F(Motion, MoverRecyclesOnlyShellCasingsOnTheShellLayer) {
    const ShellCase cases[] = {
        {"casing on the shell layer", 12, true, true},
        {"casing on another layer", 0, true, false},
        {"plain object on the shell layer", 12, false, false},
    };
    build(R"([{"id": "mover", "name": "Mover", "components": [{"type": "MovingElevator1"}]}])");
    GameObject* pool_object = world.create_object("Pool");
    // Switched off while its fields are filled in, so the prefab list and prewarm count are set
    // before the pool becomes active and registers itself as the instance.
    pool_object->set_active(false);
    auto* pool = pool_object->add_component<shooter::ObjectPool>();
    pool->prefabs = {engine::PrefabRef{"Shell"}};
    pool->prewarm = 0;
    pool_object->set_active(true);
    ASSERT_EQ(shooter::ObjectPool::instance, pool);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* other = world.create_object("Casing");
        other->set_layer(c.layer);
        // Index 0 matches the single prefab entry given to the pool above.
        if (c.shell) other->add_component<shooter::ShellEjection>()->pool_index = 0;
        comp<game::MovingElevator1>("mover")->on_collision_enter(contact_with(other));
        // Being returned to the pool shows as the object being switched off; it is not destroyed,
        // so it can still be read here.
        EXPECT_EQ(other->active_self(), !c.recycled);
    }
}

TEST_F(Motion, ShellLandingWithNoPoolInTheSceneIsLeftAlone) {
    build(R"([{"id": "mover", "name": "Mover", "components": [{"type": "MovingElevator2"}]}])");
    ASSERT_EQ(shooter::ObjectPool::instance, nullptr);
    GameObject* casing = world.create_object("Casing");
    casing->set_layer(12);
    casing->add_component<shooter::ShellEjection>();
    comp<game::MovingElevator2>("mover")->on_collision_enter(contact_with(casing));
    // Lands a second time to show that the missing pool is logged once rather than on every
    // collision.
    comp<game::MovingElevator2>("mover")->on_collision_enter(contact_with(casing));
    EXPECT_TRUE(casing->active_self());
    EXPECT_EQ(log->count("MovingElevator2 on \"Mover\": no ObjectPool to return a shell to"), 1u);
}

// ---- RideTrigger ------------------------------------------------------------------------------

TEST_F(Motion, MoveeZoneLogsSwitchesItsObjectOnAndStartsTheSecondRide) {
    // The zone's data names just the object to switch on and not the mover, so the ride has to
    // start without any reference to it in the scene.
    build(R"([
        {"id": "limit", "name": "Limit", "active": false},
        {"id": "trigger", "name": "TriggerPoint", "position": [0, 50, 0]},
        {"id": "mover", "name": "Mover", "components": [
            {"type": "MovingElevator2", "UpperPoint": "trigger", "speed": 1}]},
        {"id": "zone", "name": "Zone", "components": [{"type": "movee", "limt": "limit"}]}
    ])");
    world.tick();
    comp<game::RideTrigger>("zone")->on_trigger_enter(contact_with(player()));
    EXPECT_EQ(log->count("hhh"), 1u);
    EXPECT_TRUE(obj("limit")->active_self());
    // Covers the two-second wait and about half a second of riding. At one unit a frame that is
    // roughly 30 of the 50 units, so the mover is still on its way up.
    world.run_for(2.5);
    EXPECT_GT(obj("mover")->transform().position().y, 0.0f)
        << "the second mover rides toward its point";
}

TEST_F(Motion, MoveeWithoutASecondMoverStillSwitchesItsObjectOn) {
    build(R"([
        {"id": "limit", "name": "Limit", "active": false},
        {"id": "zone", "name": "Zone", "components": [{"type": "movee", "limt": "limit"}]}
    ])");
    world.tick();
    // Having no mover must not stop the rest of the handler: the object is still switched on and
    // the gap is logged.
    comp<game::RideTrigger>("zone")->on_trigger_enter(contact_with(player()));
    EXPECT_TRUE(obj("limit")->active_self());
    EXPECT_EQ(log->count("movee on \"Zone\": no MovingElevator2 to start"), 1u);
}

// ---- prop tweens ------------------------------------------------------------------------------

struct PropCase {
    // Component type name as written in scene data.
    const char* type;
    // A single letter, x, y or z; the test turns it into an index.
    const char* axis;
    // Selects whether Euler angles or position are read back. It follows what the component does,
    // not its name: VerticalRotation is listed as moving.
    bool rotates;
};

// gtest finds this by argument lookup and uses it when it prints a parameter, which would
// otherwise appear as raw bytes.
void PrintTo(const PropCase& c, std::ostream* os) {
    *os << c.type << " on " << c.axis;
}

class PropTweens : public Motion, public ::testing::WithParamInterface<PropCase> {};

TEST_P(PropTweens, DriveOnlyTheNamedAxisToItsValueAndBackAgainAndAgain) {
    const PropCase& c = GetParam();
    // Maps x, y and z to 0, 1 and 2.
    const int index = c.axis[0] - 'x';
    const Vec3 start_pos{1, 2, 3};
    const Vec3 start_rot{10, 20, 30};
    // Both targets lie above every starting component they are used with, so the start is the low
    // end of the travel and the value the high end.
    const float value = c.rotates ? 50.0f : 7.0f;
    build(std::string(
              R"([{"id": "prop", "name": "Prop", "position": [1, 2, 3], "rotation": [10, 20, 30],
        "components": [{"type": ")") +
          c.type + R"(", "axis": ")" + c.axis + R"(", "value": )" + std::to_string(value) +
          R"(, "time": 1, "delay": 0.5, "easeType": "linear"}]}])");
    engine::Transform& t = obj("prop")->transform();
    // Reads the transform anew on each call; the start values stay in their own constants for
    // comparison.
    auto read = [&] { return c.rotates ? t.local_euler_angles() : t.local_position(); };
    auto axis = [&](Vec3 v) { return index == 0 ? v.x : index == 1 ? v.y : v.z; };
    const Vec3 start = c.rotates ? start_rot : start_pos;

    // Just short of the 0.5 second delay, so no movement may have begun.
    world.run_for(0.45);
    EXPECT_NEAR(axis(read()), axis(start), 1e-3f) << "the delay holds it still";

    auto part = [](Vec3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; };
    float lowest = axis(start), highest = axis(start);
    int arrivals = 0;
    bool at_value = false;
    // Five seconds of frames. After the delay and a one-second leg, the value is first reached at
    // about 1.5 seconds, which leaves time for the way back and a second arrival.
    for (int frame = 0; frame < 60 * 5; ++frame) {
        world.tick();
        const Vec3 v = read();
        for (int other = 0; other < 3; ++other)
            if (other != index) {
                ASSERT_NEAR(part(v, other), part(start, other), 1e-2f)
                    << "axis " << other << " must stay";
            }
        lowest = std::min(lowest, axis(v));
        highest = std::max(highest, axis(v));
        // Counts entries into the 0.2 window, not frames spent in it. Moving y from 2 to 7 in a
        // second steps about 0.083 a frame, so several frames in a row fall inside; the remembered
        // flag makes them one arrival.
        const bool now_at = std::fabs(axis(v) - value) < 0.2f;
        if (now_at && !at_value) ++arrivals;
        at_value = now_at;
    }
    // Checks both ends of the travel, so stopping short fails as well as overshooting by more than
    // the tolerance.
    EXPECT_NEAR(std::min(lowest, highest), std::min(axis(start), value), 0.2f);
    EXPECT_NEAR(std::max(lowest, highest), std::max(axis(start), value), 0.2f);
    EXPECT_GE(arrivals, 2) << "ping-pong keeps going";
    EXPECT_TRUE(world.service<tween::Tweener>().is_tweening(obj("prop")));
}

INSTANTIATE_TEST_SUITE_P(Props, PropTweens,
                         ::testing::Values(PropCase{"VerticalMovement", "y", false},
                                           PropCase{"VerticalRotation", "z", false},
                                           PropCase{"HorizontalMovement", "x", false},
                                           PropCase{"HorizontalRotation", "y", true},
                                           PropCase{"HorizontalRotation", "x", true}),
                         [](const auto& info) {
                             // gtest requires unique names made of letters, digits and
                             // underscores. HorizontalRotation is listed twice, so the axis has to
                             // be part of the name.
                             return std::string(info.param.type) + "_" + info.param.axis;
                         });

TEST_F(Motion, PropTweenWithAnUnknownAxisLogsOnceAndStartsNothing) {
    build(R"([{"id": "prop", "name": "Crate", "position": [1, 2, 3],
        "components": [{"type": "VerticalMovement", "axis": "w", "value": 9, "time": 1}]}])");
    // Two seconds exceed the one-second tween time, so a tween started on some fallback axis would
    // have moved the prop by now.
    world.run_for(2.0);
    EXPECT_FALSE(world.service<tween::Tweener>().is_tweening(obj("prop")));
    EXPECT_TRUE(near(obj("prop")->transform().local_position(), Vec3{1, 2, 3}));
    EXPECT_EQ(
        log->count(
            "VerticalMovement on \"Crate\": unknown axis \"w\" (expected \"x\", \"y\" or \"z\")"),
        1u);
}

TEST_F(Motion, PropTweenUsesTheEaseNamedInSceneData) {
    // Leaves out axis and delay, so it also relies on this type moving along x without waiting.
    build(R"([{"id": "prop", "name": "Prop", "components": [
        {"type": "HorizontalMovement", "value": 10, "time": 1, "easeType": "easeInQuad"}]}])");
    // The extra frame allows for the tween's start. Counted as progress it gives 10 * 0.517 *
    // 0.517, about 2.67, still within tolerance, whereas a linear ease would be near 5.
    world.run_for(0.5 + 1.0 / 60);
    // Half way through an in-quad leg is a quarter of the way there.
    EXPECT_NEAR(obj("prop")->transform().local_position().x, 2.5f, 0.2f);
}

// ---- spinners ---------------------------------------------------------------------------------

TEST_F(Motion, AutoRotateTurnsByItsSpeedEveryFrameWhateverTheFrameTime) {
    build(
        R"([{"id": "s", "name": "Spinner", "components": [{"type": "AutoRotate", "rotationSpeed": [0, 0, 3]}]}])");
    // Quarter speed must make no difference: ten frames at 3 degrees each give 30.
    world.set_time_scale(0.25f);
    world.run_frames(10);
    EXPECT_NEAR(obj("s")->transform().local_euler_angles().z, 30.0f, 1e-2f);
}

TEST_F(Motion, RotateGunsTurnsAboutLocalUpInGameTime) {
    // The starting tilt separates the gun's own up axis from the world's; without it both would
    // give the same result.
    build(R"([{"id": "g", "name": "Gun", "rotation": [0, 0, 20],
        "components": [{"type": "Rotate_Guns", "speed": 45}]}])");
    engine::Transform& t = obj("g")->transform();
    const engine::Quat before = t.local_rotation();
    world.run_for(1.0);
    // At 45 degrees a second one frame is 0.75 degrees, so the tolerance of 1 absorbs a frame more
    // or less.
    EXPECT_NEAR(engine::angle_between(before, t.local_rotation()), 45.0f, 1.0f);
    // About its own up axis: the tilt stays.
    EXPECT_NEAR(t.up().x, (before * Vec3::up()).x, 1e-3f);
    EXPECT_NEAR(t.up().y, (before * Vec3::up()).y, 1e-3f);
    const engine::Quat at = t.local_rotation();
    // With game time halted the gun must stand still, unlike AutoRotate, which turns per frame.
    world.set_time_scale(0.0f);
    world.run_for(1.0);
    EXPECT_NEAR(engine::angle_between(at, t.local_rotation()), 0.0f, 1e-3f);
}

// ---- panel slide-in ---------------------------------------------------------------------------

struct SlideCase {
    // Value written to buttonTween in scene data.
    const char* button;
    // Expected displacement from the resting place when the slide begins; its size of 1000 is the
    // component's default distance.
    Vec3 offset;
};

TEST_F(Motion, PanelStartsOffsetByItsDirectionAndSlidesBackInUnscaledTime) {
    const SlideCase cases[] = {
        {"inGameEndScroller", {0, 0, 0}},   {"slideToLeftSide", {-1000, 0, 0}},
        {"slideToRightSide", {1000, 0, 0}}, {"bringToTop", {0, 1000, 0}},
        {"bringToDown", {0, -1000, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case gets a world of its own. The types registered in the fixture's set-up are
        // found here too, since the registry is global.
        testsupport::Phone phone;
        // Set before building, so the slide never gets any game time and has to finish on real
        // time alone.
        phone.world.set_time_scale(0.0f);  // a halted level-end screen
        auto roots =
            phone.world.build(Json::parse(std::string(R"([{"name": "Panel", "position": [10, 20, 0],
            "components": [{"type": "tweens", "buttonTween": ")") +
                                          c.button + R"("}]}])"),
                              "t");
        ASSERT_FALSE(roots.empty()) << phone.world.last_error();
        engine::Transform& t = roots[0]->transform();
        // No frame has run yet: the offset is applied while the panel is being built, so it never
        // appears at its resting place first.
        EXPECT_TRUE(near(t.local_position(), Vec3{10, 20, 0} + c.offset));
        EXPECT_TRUE(
            near(roots[0]->get_component<game::PanelSlideIn>()->rest_position, Vec3{10, 20, 0}));
        phone.world.run_for(0.5);
        // A panel without an offset is at rest throughout, so being on its way cannot be checked
        // for it.
        if (c.offset.sqr_length() > 0) {
            EXPECT_FALSE(near(t.local_position(), Vec3{10, 20, 0}, 1.0f)) << "still on its way";
        }
        // Brings the total to 1.1 seconds, just past the default one-second slide.
        phone.world.run_for(0.6);
        EXPECT_TRUE(near(t.local_position(), Vec3{10, 20, 0}));
    }
}

TEST_F(Motion, PanelOffsetFollowsItsOwnAxes) {
    build(R"([{"id": "p", "name": "Panel", "rotation": [0, 0, 90],
        "components": [{"type": "tweens", "buttonTween": "slideToRightSide", "startpos_anim": 100}]}])");
    // Turned 90 degrees about z, the panel's own right points along the parent's +y, so a slide
    // distance of 100 gives (0, 100, 0).
    EXPECT_TRUE(near(obj("p")->transform().local_position(), Vec3{0, 100, 0}, 1e-3f));
}

TEST_F(Motion, PanelDisabledMidSlideGoesBackAndStaysBack) {
    build(R"([
        {"id": "child", "name": "Child", "active": false},
        {"id": "p", "name": "Panel", "position": [5, 0, 0], "components": [{"type": "tweens",
            "buttonTween": "slideToLeftSide", "onchild_obj": true, "ChildObjs": ["child"]}]}
    ])");
    world.run_for(0.5);
    obj("p")->set_active(false);
    EXPECT_TRUE(near(obj("p")->transform().local_position(), Vec3{5, 0, 0}));
    // Long enough for the interrupted slide to have finished, so one still running would have
    // moved the panel.
    world.run_for(1.0);
    EXPECT_TRUE(near(obj("p")->transform().local_position(), Vec3{5, 0, 0}))
        << "the slide must not drag it on";
    // The slide was cut short and never completed, so the child must not have appeared.
    EXPECT_FALSE(obj("child")->active_self());

    // Switching on again starts a fresh slide from the same resting place. Were the rest position
    // taken from wherever the panel last stood in mid-slide, it would shift with every
    // interruption. The start is 5 - 1000 = -995.
    obj("p")->set_active(true);
    EXPECT_TRUE(near(comp<game::PanelSlideIn>("p")->rest_position, Vec3{5, 0, 0}));
    EXPECT_TRUE(near(obj("p")->transform().local_position(), Vec3{-995, 0, 0}));
    world.run_for(1.1);
    EXPECT_TRUE(near(obj("p")->transform().local_position(), Vec3{5, 0, 0}));
    EXPECT_TRUE(obj("child")->active_self()) << "children appear when the slide ends";
    obj("p")->set_active(false);
    EXPECT_FALSE(obj("child")->active_self()) << "and go with the panel";
}

TEST_F(Motion, PanelHonoursDelayDurationAndDisableOnComplete) {
    build(R"([{"id": "p", "name": "Panel", "components": [{"type": "tweens",
        "buttonTween": "bringToTop", "startpos_anim": 50, "easetype": "linear", "delaytime": 0.5,
        "complete_animtime": 2, "canDisableOnComplete": true}]}])");
    engine::Transform& t = obj("p")->transform();
    // The delay ends at 0.5 seconds and the slide at 2.5. The checks fall at 0.45, 1.45 and 2.65.
    world.run_for(0.45);
    EXPECT_TRUE(near(t.local_position(), Vec3{0, 50, 0})) << "still waiting for its delay";
    world.run_for(1.0);
    // At 1.45 seconds the slide has run for 0.95 of its 2 seconds, which leaves 50 * 0.525, about
    // 26.25; the tolerance of 1.5 covers the gap to 25.
    EXPECT_NEAR(t.local_position().y, 25.0f, 1.5f) << "half way through a two-second linear slide";
    EXPECT_TRUE(obj("p")->active_self());
    world.run_for(1.2);
    EXPECT_FALSE(obj("p")->active_self());
    EXPECT_TRUE(near(t.local_position(), Vec3{0, 0, 0}));
}

TEST_F(Motion, PanelLateDisablePutsItBackAndSwitchesItOff) {
    build(R"([{"id": "p", "name": "Panel", "position": [3, 4, 0],
        "components": [{"type": "tweens", "buttonTween": "bringToDown"}]}])");
    world.run_for(0.3);
    // Goes through the registered method name rather than a C++ call, so it covers the name as
    // well. At 0.3 seconds the slide is still running and has to be abandoned.
    EXPECT_TRUE(obj("p")->get_component<game::PanelSlideIn>()->call_method("lateDisable"));
    EXPECT_FALSE(obj("p")->active_self());
    EXPECT_TRUE(near(obj("p")->transform().local_position(), Vec3{3, 4, 0}));
}

TEST_F(Motion, PanelChildMissingFromSceneDataIsReportedNotFollowed) {
    build(R"([{"id": "p", "name": "Panel", "components": [{"type": "tweens",
        "onchild_obj": true, "ChildObjs": [null]}]}])");
    // Runs past the end of the slide, when the children are due to appear. The null entry is
    // reported with its index instead of being used.
    world.run_for(1.2);
    EXPECT_EQ(log->count("tweens on \"Panel\": no ChildObjs[0] set"), 1u);
}

// ---- scene-data names -------------------------------------------------------------------------

TEST_F(Motion, EveryTypeLoadsFromSceneDataUnderItsNames) {
    // Nearly every reference points at the same object, since what counts here is that the names
    // load, not what the components do. buttonTween is given as a number, while the other tests
    // use its names.
    const char* scene = R"([
        {"id": "a", "name": "A"},
        {"id": "cam", "components": [{"type": "ActionCamera", "ActionCam": "a"}]},
        {"id": "m1", "components": [{"type": "MovingElevator1", "UpperPoint": "a", "nextpoint": "a",
            "triggerpoint": "a", "thrdpoint": "a", "fpscontrol": "a", "camera2miss": "a", "helicop": "a",
            "speed": 2.5, "myTransform": "a"}]},
        {"id": "m2", "components": [{"type": "MovingElevator2", "UpperPoint": "a", "speed": 1}]},
        {"id": "z", "components": [{"type": "movee", "limt": "a"}]},
        {"components": [{"type": "VerticalMovement", "axis": "y", "value": 1, "time": 2, "delay": 3,
            "easeType": "easeInOutSine"}]},
        {"components": [{"type": "VerticalRotation", "axis": "y", "value": 1, "time": 2, "delay": 3,
            "easeType": "easeOutBounce"}]},
        {"components": [{"type": "HorizontalMovement", "axis": "x", "value": 1, "time": 2, "delay": 3,
            "easeType": "linear"}]},
        {"components": [{"type": "HorizontalRotation", "axis": "y", "value": 90, "time": 2, "delay": 3,
            "easeType": "easeInOutBack"}]},
        {"components": [{"type": "AutoRotate", "rotationSpeed": [1, 2, 3]}]},
        {"components": [{"type": "Rotate_Guns", "speed": 30}]},
        {"id": "tw", "components": [{"type": "tweens", "buttonTween": 2, "startpos_anim": 10,
            "easetype": "easeOutBack", "delaytime": 0, "ignoretimescale": false, "complete_animtime": 1,
            "canDisableOnComplete": false, "onchild_obj": false, "ChildObjs": ["a"], "startPos": [0, 0, 0]}]}
    ])";
    build(scene);
    auto* m1 = comp<game::MovingElevator1>("m1");
    EXPECT_FLOAT_EQ(m1->speed, 2.5f);
    // The data key is thrdpoint while the C++ field is third_point; the other renamed fields
    // depend on the same kind of mapping.
    EXPECT_EQ(m1->third_point, obj("a"));
    // The number 2 in the data stands for Right, so reordering the enum would change what numeric
    // scene data means.
    EXPECT_EQ(comp<game::PanelSlideIn>("tw")->slide_from, game::SlideFrom::Right);
    EXPECT_EQ(comp<game::PanelSlideIn>("tw")->easetype, tween::Ease::OutBack);

    // Routines and methods are looked up by string, so these spellings must stay as they are even
    // if the C++ functions are renamed.
    auto& r = engine::TypeRegistry::global();
    for (const char* type : {"MovingElevator1", "MovingElevator2"}) {
        const engine::ComponentType* t = r.find(type);
        // Asserts rather than expects, because the pointer is dereferenced right after.
        ASSERT_NE(t, nullptr) << type;
        EXPECT_TRUE(t->routines.count("Helicoptrmove")) << type;
        EXPECT_TRUE(t->methods.count("chngpostion")) << type;
        EXPECT_TRUE(t->methods.count("chngtothrdpostion")) << type;
    }
    EXPECT_TRUE(r.find("ActionCamera")->routines.count("StartAction"));
    EXPECT_TRUE(r.find("tweens")->methods.count("tweenComplete"));
    EXPECT_TRUE(r.find("tweens")->methods.count("lateDisable"));
}

// Adds the component without scene data, so these are the class's own initial values. The slide
// tests above that omit a field depend on them, notably the distance of 1000, the one-second
// duration and ignoring the time scale.
TEST_F(Motion, DefaultsOfThePanelSlide) {
    game::PanelSlideIn& t = *world.create_object("Panel")->add_component<game::PanelSlideIn>();
    EXPECT_EQ(t.slide_from, game::SlideFrom::NoOffset);
    EXPECT_FLOAT_EQ(t.startpos_anim, 1000.0f);
    EXPECT_EQ(t.easetype, tween::Ease::InOutBack);
    EXPECT_FLOAT_EQ(t.delaytime, 0.0f);
    EXPECT_TRUE(t.ignoretimescale);
    EXPECT_FLOAT_EQ(t.complete_animtime, 1.0f);
    EXPECT_FALSE(t.disable_when_done);
    EXPECT_FALSE(t.onchild_obj);
}

}  // namespace
