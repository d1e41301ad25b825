/*
 * Checks the physics world's rays, shape casts and overlaps, and with them layers, masks, scene
 * data and the upkeep of collider shapes. The geometric tests are tables: each case gets a Stage
 * of its own, colliders are placed in it, one query is run, and the answer is compared with values
 * worked out by hand. The later tests keep a world and change it between queries, so there the
 * order of moves, ticks and queries is itself under test. Joining order matters throughout, as it
 * fixes the order of overlap lists and settles equal ray distances.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/device/log.hpp"
#include "platform/engine/camera.hpp"
#include "support.hpp"

using namespace physicstest;
using physics::BoxCollider;
using physics::CapsuleCollider;
using physics::LayerMask;
using physics::SphereCollider;
namespace layer = physics::layer;

namespace {

using Queries = PhysicsTest;
using Names = std::vector<std::string>;

// The height counts the round ends, so the inner segment is the height less twice the radius.
// Radius 0.5 and height 4 leave a segment reaching 1.5 m to each side of the centre, with the tips
// 2 m out. The object gets a collider but no body.
GameObject* capsule(Stage& s, const std::string& name, Vec3 at, physics::Axis axis, float radius,
                    float height) {
    GameObject* o = s.object(name, at);
    auto* c = o->add_component<CapsuleCollider>();
    c->direction = axis;
    c->radius = radius;
    c->height = height;
    return o;
}

// The farthest sphere joins first and the nearest second, so a query that took the first collider
// it came across instead of comparing distances would answer "Far". "Behind" sits at negative z to
// catch a line being tested where a ray is meant.
void row_of_spheres(Stage& s) {
    s.sphere("Far", {0, 0, 20}, 0.5f);
    s.sphere("Near", {0, 0, 5}, 0.5f);
    s.sphere("Mid", {0, 0, 10}, 0.5f);
    s.sphere("Behind", {0, 0, -3}, 0.5f);
}

// One ray and its expected answer. A case names just the fields that differ from these defaults,
// and designated initialisers must follow the order of declaration here. Where no hit is named a
// miss is expected, and distance and normal are not compared.
struct RayCase {
    std::string name{};
    std::function<void(Stage&)> build{};
    Vec3 origin{};
    Vec3 direction{0, 0, 1};
    float max_distance = physics::PhysicsWorld::kInfinity;
    LayerMask mask = physics::kDefaultRaycastLayers;
    bool hit_triggers = false;
    std::string hit{};  // empty: nothing is hit
    float distance = 0;
    Vec3 normal{};
};

TEST(Raycast, FindsTheNearestExactHitThatPassesTheFilters) {
    // A 2 m box turned by 45 degrees reaches sqrt(2) from its centre along x and z. Its near edge
    // is at 10 - 1.414 = 8.586, and the face recedes 1 m for each metre sideways, so a ray at x =
    // 0.5 meets it at 9.086.
    const float r2 = 1.41421356f;
    const Quat turned = Quat::euler(0, 45, 0);
    // The ball's front is at 10 - 1 = 9. For a ray 0.6 m to the side, sqrt(1 - 0.36) = 0.8 of the
    // radius is left along z, which gives distance 9.2 and normal (0.6, 0, -0.8).
    auto ball = [](Stage& s) { s.sphere("S", {0, 0, 10}, 1); };
    // The missing ray runs along z = x + 7.4. It crosses the corner of the bounds between x =
    // 1.186 and 1.414, but |x| + |z - 10| is 2.6 there while the box ends at 1.414, so a test
    // against the bounds alone would report a false hit.
    auto turned_box = [&](Stage& s) {
        s.box("B", {0, 0, 10}, {2, 2, 2})->transform().set_rotation(turned);
    };
    // The segment ends at x = 1.5, where the side is still flat and the distance is 9.5. At x =
    // 1.8 the ray is 0.3 m past that end and meets the cap at 10 - sqrt(0.25 - 0.09) = 9.6. The
    // tip is at 2, so x = 2.1 misses.
    auto lying_capsule = [](Stage& s) { capsule(s, "C", {0, 0, 10}, physics::Axis::X, 0.5f, 4); };
    auto layered = [](int near_layer, int far_layer) {
        // Captures by value: the two layer numbers are parameters of the outer lambda and are gone
        // by the time a case is built.
        return [=](Stage& s) {
            s.sphere("Near", {0, 0, 5}, 0.5f, near_layer);
            s.sphere("Far", {0, 0, 20}, 0.5f, far_layer);
        };
    };
    auto near_trigger = [](Stage& s) {
        s.sphere("Near", {0, 0, 5}, 0.5f)->get_component<SphereCollider>()->is_trigger = true;
        s.sphere("Far", {0, 0, 20}, 0.5f);
    };
    const Vec3 ahead{0, 0, -1};  // normal of a surface facing a ray along +z
    const RayCase cases[] = {
        {.name = "sphere", .build = ball, .hit = "S", .distance = 9, .normal = ahead},
        {.name = "sphere off centre",
         .build = ball,
         .origin = {0.6f, 0, 0},
         .hit = "S",
         .distance = 9.2f,
         .normal = {0.6f, 0, -0.8f}},
        {.name = "turned box is hit on its face, not its bounds",
         .build = turned_box,
         .origin = {0.5f, 0, 0},
         .hit = "B",
         .distance = 10 - r2 + 0.5f,
         .normal = {1 / r2, 0, -1 / r2}},
        {.name = "ray through the bounds corner misses the turned box",
         .build = turned_box,
         .origin = {-3, 0, 4.4f},
         .direction = {1, 0, 1}},
        {.name = "box on a turned, scaled parent",
         .build =
             [](Stage& s) {
                 // The parent's 90 degree turn carries local +x to world -z and its scale doubles
                 // the offset of 1, so the child lands at z = 10 - 2 = 8. The scale doubles the
                 // collider too, giving a half size of 1 and a front face at 7. Leaving out either
                 // the turn or the scale changes the distance.
                 GameObject* parent = s.object("Parent", {0, 0, 10});
                 parent->transform().set_rotation(Quat::euler(0, 90, 0));
                 parent->transform().set_local_scale({2, 2, 2});
                 GameObject* child = s.world.create_object("Child", parent);
                 // Turned and scaled by the parent: 2 m in front of it.
                 child->transform().set_local_position({1, 0, 0});
                 child->add_component<BoxCollider>();
             },
         .hit = "Child",
         .distance = 7,
         .normal = ahead},
        {.name = "capsule side",
         .build = lying_capsule,
         .origin = {1.5f, 0, 0},
         .hit = "C",
         .distance = 9.5f,
         .normal = ahead},
        {.name = "capsule end cap",
         .build = lying_capsule,
         .origin = {1.8f, 0, 0},
         .hit = "C",
         .distance = 9.6f,
         .normal = {0.6f, 0, -0.8f}},
        {.name = "just past the capsule's end", .build = lying_capsule, .origin = {2.1f, 0, 0}},
        {.name = "capsule along its own axis",
         .build =
             [](Stage& s) {
                 // The ray runs up the capsule's own axis, so it never meets the side. The lower
                 // tip is at 10 - 1 = 9.
                 capsule(s, "C", {0, 10, 0}, physics::Axis::Y, 0.5f, 2);
             },
         .direction = {0, 1, 0},
         .hit = "C",
         .distance = 9,
         .normal = {0, -1, 0}},
        {.name = "nearest of several",
         .build = row_of_spheres,
         .hit = "Near",
         .distance = 4.5f,
         .normal = ahead},
        {.name = "mask leaves a layer out",
         .build = layered(layer::kEnemy, layer::kDefault),
         .mask = ~LayerMask::of(layer::kEnemy),
         .hit = "Far",
         .distance = 19.5f,
         .normal = ahead},
        {.name = "mask takes only one layer",
         .build = layered(layer::kDefault, layer::kEnemy),
         .mask = physics::layer_mask("Enemy"),
         .hit = "Far",
         .distance = 19.5f,
         .normal = ahead},
        {.name = "default mask skips Ignore Raycast",
         .build = layered(layer::kIgnoreRaycast, layer::kDefault),
         .hit = "Far",
         .distance = 19.5f,
         .normal = ahead},
        {.name = "every layer on request",
         .build = layered(layer::kIgnoreRaycast, layer::kDefault),
         .mask = physics::kAllLayers,
         .hit = "Near",
         .distance = 4.5f,
         .normal = ahead},
        {.name = "triggers are passed through by default",
         .build = near_trigger,
         .hit = "Far",
         .distance = 19.5f,
         .normal = ahead},
        {.name = "triggers are hit on request",
         .build = near_trigger,
         .hit_triggers = true,
         .hit = "Near",
         .distance = 4.5f,
         .normal = ahead},
        {.name = "hit beyond the maximum distance", .build = ball, .max_distance = 8.9f},
        {.name = "hit at the maximum distance",
         .build = ball,
         .max_distance = 9,
         .hit = "S",
         .distance = 9,
         .normal = ahead},
        {.name = "starting inside colliders",
         .build =
             [](Stage& s) {
                 // The ray starts inside all three of these shapes, a sphere, a box and a capsule.
                 // None may be reported, neither at distance 0 nor where the ray leaves it, so the
                 // first answer is "Far" at 20 - 0.5.
                 s.sphere("Shell", {0, 0, 0}, 2);
                 s.box("Room", {0, 0, 0}, {3, 3, 3});
                 capsule(s, "Body", {0, 0, 0}, physics::Axis::Z, 1, 4);
                 s.sphere("Far", {0, 0, 20}, 0.5f);
             },
         .hit = "Far",
         .distance = 19.5f,
         .normal = ahead},
        {.name = "direction of any length",
         .build = ball,
         .direction = {0, 0, 5},
         .hit = "S",
         .distance = 9,
         .normal = ahead},
        {.name = "no direction", .build = ball, .direction = {0, 0, 0}},
        {.name = "disabled collider",
         .build =
             [](Stage& s) {
                 // The collider is switched off after it was added, so this also covers its
                 // removal from the world. The object itself stays active.
                 s.sphere("Near", {0, 0, 5}, 0.5f)
                     ->get_component<SphereCollider>()
                     ->set_enabled(false);
                 s.sphere("Far", {0, 0, 20}, 0.5f);
             },
         .hit = "Far",
         .distance = 19.5f,
         .normal = ahead},
    };
    // Each case builds a fresh Stage, so colliders of one case can't block the ray of another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        c.build(s);
        auto hit = s.physics.raycast(c.origin, c.direction, c.max_distance, c.mask, c.hit_triggers);
        if (c.hit.empty()) {
            // The streamed text is evaluated just when the expectation fails, that is when there
            // is a hit, so the dereference never meets an empty result.
            EXPECT_FALSE(hit) << "hit " << hit->object->name();
            continue;
        }
        // Adds a failure and goes on instead of asserting, which would return from the test and
        // leave the remaining cases unrun.
        if (!hit) {
            ADD_FAILURE() << "no hit";
            continue;
        }
        EXPECT_EQ(hit->object->name(), c.hit);
        // The hit names both a collider and an object; they must belong together, and the layer
        // must be that object's.
        EXPECT_EQ(&hit->collider->game_object(), hit->object);
        EXPECT_EQ(hit->layer, hit->object->layer());
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        expect_near(hit->normal, c.normal, 1e-4f, "normal");
        // The direction is normalised first because distances are in metres whatever the length of
        // the direction: {0, 0, 5} still reports 9, not 1.8.
        expect_near(hit->point, c.origin + c.direction.normalized() * c.distance, 1e-4f, "point");
    }
}

TEST_F(Queries, MainCameraRayReportsWhatItLooksAtAndItsLayer) {
    // The world has no camera object at this point, and the call must answer with no hit rather
    // than fail.
    EXPECT_FALSE(physics.raycast_from_main_camera()) << "no camera yet";

    // A first-person rig: the camera sits inside the player's own capsule, which must not
    // block the view.
    GameObject* player = capsule(*this, "Player", {0, 1, 0}, physics::Axis::Y, 0.5f, 2);
    // The player's layer is within the default mask, so the mask does not keep the capsule out of
    // the way. What does is the rule that a ray ignores colliders it starts inside.
    player->set_layer(layer::kPlayer);
    GameObject* eye = world.create_object("Eye", player);
    // The eye is at y = 1 + 0.6 = 1.6, inside a capsule that spans y = 0 to 2, and level with both
    // targets.
    eye->transform().set_local_position({0, 0.6f, 0});
    // The ray is taken from the object carrying this tag; taking the tag away at the end of the
    // test makes the query find no camera again.
    eye->set_tag("MainCamera");
    eye->add_component<engine::Camera>();
    sphere("Target", {0, 1.6f, 10}, 0.5f, layer::kEnemy);
    sphere("Bystander", {10, 1.6f, 0}, 0.5f, layer::kCivil);

    auto hit = physics.raycast_from_main_camera();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Target");
    EXPECT_EQ(hit->layer, layer::kEnemy);
    EXPECT_EQ(physics::layer_name(hit->layer), "Enemy");
    EXPECT_NEAR(hit->distance, 9.5f, 1e-4f);

    // Turning the player turns the child camera from +z to +x, so the view moves from "Target" to
    // "Bystander". This fails if the query keeps the camera's earlier pose or reads its local
    // rotation.
    player->transform().set_euler_angles({0, 90, 0});
    hit = physics.raycast_from_main_camera();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Bystander");
    EXPECT_EQ(hit->layer, layer::kCivil);
    // Nothing else lies along +x, so leaving out the bystander's layer must give no hit.
    EXPECT_FALSE(physics.raycast_from_main_camera(~physics::layer_mask("Civil")));

    eye->set_tag("Untagged");
    EXPECT_FALSE(physics.raycast_from_main_camera());
}

// This overlap lists objects, so one with several touching colliders appears once, unlike the
// collider overlap tested below.
TEST(OverlapSphere, ReportsEachTouchingObjectOnceInJoiningOrder) {
    struct Case {
        std::string name;
        Vec3 center;
        float radius;
        LayerMask mask;
        bool triggers;
        Names expected;
    };
    // The crate's face lies 1 m from its centre along the diagonal. The point (1.2, 1.2) is 1.697
    // out, leaving a gap of 0.697 that a radius of 0.2 can't bridge, though it is within the
    // bounds, which reach 1.414 on both axes. The point (0.8, 0.8) is 1.131 out, and its gap of
    // 0.131 is bridged.
    const Case cases[] = {
        {"bounds corner of a turned box is empty space",
         {1.2f, 0, 1.2f},
         0.2f,
         physics::kAllLayers,
         false,
         {}},
        {"close to the turned box's face",
         {0.8f, 0, 0.8f},
         0.2f,
         physics::kAllLayers,
         false,
         {"Crate"}},
        {"object with two colliders", {0, 0, 5}, 1, physics::kAllLayers, false, {"Guard"}},
        {"trigger left out", {5, 0, 0}, 1, physics::kAllLayers, false, {}},
        {"trigger on request", {5, 0, 0}, 1, physics::kAllLayers, true, {"Mine"}},
        {"everything in reach",
         {2, 0, 2},
         10,
         physics::kAllLayers,
         true,
         {"Crate", "Mine", "Guard"}},
        {"only enemies", {2, 0, 2}, 10, physics::layer_mask("Enemy"), true, {"Guard"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        s.box("Crate", {0, 0, 0}, {2, 2, 2})->transform().set_euler_angles({0, 45, 0});
        s.sphere("Mine", {5, 0, 0}, 0.5f)->get_component<SphereCollider>()->is_trigger = true;
        GameObject* guard = s.sphere("Guard", {0, 0, 5}, 0.5f, layer::kEnemy);
        // A second collider on the same object: a search that collects per collider without
        // removing duplicates would list "Guard" twice.
        guard->add_component<BoxCollider>();
        Names got;
        // The names are compared as they come, without sorting, so the order is part of what is
        // checked.
        for (auto* o : s.physics.overlap_sphere(c.center, c.radius, c.mask, c.triggers))
            got.push_back(o->name());
        EXPECT_EQ(got, c.expected);
    }
}

// The probe can be a box or a round shape, and the result lists colliders, so an object appears
// once for each of its colliders that touches.
TEST(Overlap, ListsEveryTouchingColliderOnceInJoiningOrder) {
    using physics::BoxShape;
    using physics::RoundShape;
    struct Case {
        std::string name;
        physics::Shape probe;
        LayerMask mask;
        bool triggers;
        Names expected;  // object names, one per collider
    };
    const Quat level{};
    // Box probes are given by half extents, round ones by two end points and a radius, with equal
    // end points making a sphere. The first box spans x = 1.3 to 1.7 and so takes in the crate's
    // edge at 1.414. The second comes no nearer than (1.1, 1.1), where |x| + |z| = 2.2 is well
    // outside the turned crate.
    const Case cases[] = {
        {"box reaching into the turned crate's face",
         BoxShape{{1.5f, 0, 0}, {0.2f, 0.2f, 0.2f}, level},
         physics::kAllLayers,
         false,
         {"Crate"}},
        {"box in the turned crate's bounds corner",
         BoxShape{{1.2f, 0, 1.2f}, {0.1f, 0.1f, 0.1f}, level},
         physics::kAllLayers,
         false,
         {}},
        {"capsule across both of the guard's colliders",
         RoundShape{{-1, 0, 5}, {1, 0, 5}, 0.1f},
         physics::kAllLayers,
         false,
         {"Guard", "Guard"}},
        {"trigger left out", RoundShape{{5, 0, 0}, {5, 0, 0}, 1}, physics::kAllLayers, false, {}},
        {"trigger on request",
         RoundShape{{5, 0, 0}, {5, 0, 0}, 1},
         physics::kAllLayers,
         true,
         {"Mine"}},
        {"long box over everything",
         BoxShape{{2.5f, 0, 2.5f}, {4, 1, 4}, level},
         physics::kAllLayers,
         true,
         {"Crate", "Mine", "Guard", "Guard"}},
        {"only enemies",
         BoxShape{{2.5f, 0, 2.5f}, {4, 1, 4}, level},
         physics::layer_mask("Enemy"),
         true,
         {"Guard", "Guard"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        s.box("Crate", {0, 0, 0}, {2, 2, 2})->transform().set_euler_angles({0, 45, 0});
        s.sphere("Mine", {5, 0, 0}, 0.5f)->get_component<SphereCollider>()->is_trigger = true;
        GameObject* guard = s.sphere("Guard", {0, 0, 5}, 0.5f, layer::kEnemy);
        // Shifted sideways, the box spans x = 0.1 to 1.1 and the sphere -0.5 to 0.5. The capsule
        // probe along x = -1 to 1 crosses both, hence two entries for "Guard".
        guard->add_component<BoxCollider>()->center = {0.6f, 0, 0};
        std::vector<physics::Collider*> out{nullptr};  // stale contents are replaced
        s.physics.overlap(c.probe, c.mask, c.triggers, out);
        Names got;
        // Calls through each pointer, so the null put in the list beforehand would not survive
        // here if overlap appended to it.
        for (auto* col : out) got.push_back(col->game_object().name());
        EXPECT_EQ(got, c.expected);
    }
}

// The distance is how far the shape travels until it first touches, not the distance between
// centres, and the normal points from the collider back towards the moving shape.
TEST(ShapeCast, FindsTheFirstTouchAlongTheWay) {
    using physics::BoxShape;
    using physics::RoundShape;
    const Quat level{};
    // The default shape is a sphere of radius 0.5 at the origin. Cases that leave the normal at
    // zero check the distance and the contact, but not the normal.
    struct CastCase {
        std::string name{};
        std::function<void(Stage&)> build{};
        physics::Shape shape = RoundShape{{0, 0, 0}, {0, 0, 0}, 0.5f};
        Vec3 direction{0, 0, 1};
        float max_distance = physics::PhysicsWorld::kInfinity;
        LayerMask mask = physics::kDefaultRaycastLayers;
        bool hit_triggers = false;
        std::string hit{};  // empty: nothing is hit
        float distance = 0;
        Vec3 normal{};  // checked when not zero
    };
    // The front face is at 10 - 1 = 9, so a shape reaching 0.5 m ahead of its centre stops after
    // 8.5.
    auto wall = [](Stage& s) { s.box("Wall", {0, 0, 10}, {4, 4, 2}); };
    auto floor_and_wall = [](Stage& s) {
        s.box("Floor", {0, -1, 0}, {40, 1, 40});  // top face at -0.5: the ball rests on it
        s.box("Wall", {0, 0, 10}, {4, 4, 2});
    };
    const Vec3 ahead{0, 0, -1};
    const CastCase cases[] = {
        {.name = "sphere onto a box face",
         .build = wall,
         .hit = "Wall",
         .distance = 8.5f,
         .normal = ahead},
        {.name = "direction of any length",
         .build = wall,
         .direction = {0, 0, 7},
         .hit = "Wall",
         .distance = 8.5f,
         .normal = ahead},
        {.name = "sphere onto a sphere, off centre",
         .build =
             [](Stage& s) {
                 // The radii add up to 1. With the centres 0.6 apart sideways, the touch comes
                 // when they are 0.8 apart along z, after 9.2.
                 s.sphere("S", {0.6f, 0, 10}, 0.5f);
             },
         .hit = "S",
         .distance = 9.2f,
         .normal = {-0.6f, 0, -0.8f}},
        {.name = "capsule lying across the way meets a sphere with its end",
         .build =
             [](Stage& s) {
                 // The near end of the capsule's segment is at x = 1, which is 0.8 from the
                 // sphere's centre. The touch comes with 0.6 left along z, after 9.4; a cast that
                 // used the capsule's middle would miss.
                 s.sphere("S", {1.8f, 0, 10}, 0.5f);
             },
         .shape = RoundShape{{-1, 0, 0}, {1, 0, 0}, 0.5f},
         .hit = "S",
         .distance = 9.4f,
         .normal = {-0.8f, 0, -0.6f}},
        {.name = "box onto a box face",
         .build = wall,
         .shape = BoxShape{{0, 0, 0}, {0.5f, 0.5f, 0.5f}, level},
         .hit = "Wall",
         .distance = 8.5f,
         .normal = ahead},
        {.name = "box onto the edge of a turned box",
         .build =
             [](Stage& s) {
                 // The box's flat front meets the turned box's vertical edge at 10 - 1.414 =
                 // 8.586, and its own half size takes off another 0.5.
                 s.box("B", {0, 0, 10}, {2, 2, 2})->transform().set_euler_angles({0, 45, 0});
             },
         .shape = BoxShape{{0, 0, 0}, {0.5f, 0.5f, 0.5f}, level},
         .hit = "B",
         .distance = 10 - 1.41421356f - 0.5f},
        {.name = "passing beside a sphere",
         .build =
             [](Stage& s) {
                 // The sideways gap of 1.05 is just over the summed radii of 1, so the sphere
                 // passes.
                 s.sphere("S", {1.05f, 0, 10}, 0.5f);
             }},
        {.name = "nearest of several", .build = row_of_spheres, .hit = "Near", .distance = 4},
        {.name = "mask leaves a layer out",
         .build =
             [](Stage& s) {
                 // Both radii come off the distance between centres: 5 - 1 = 4 for the near
                 // sphere, 20 - 1 = 19 for the far one.
                 s.sphere("Near", {0, 0, 5}, 0.5f, layer::kEnemy);
                 s.sphere("Far", {0, 0, 20}, 0.5f);
             },
         .mask = ~LayerMask::of(layer::kEnemy),
         .hit = "Far",
         .distance = 19},
        {.name = "triggers are passed through by default",
         .build =
             [](Stage& s) {
                 s.sphere("Near", {0, 0, 5}, 0.5f)->get_component<SphereCollider>()->is_trigger =
                     true;
                 s.sphere("Far", {0, 0, 20}, 0.5f);
             },
         .hit = "Far",
         .distance = 19},
        {.name = "triggers are hit on request",
         .build =
             [](Stage& s) {
                 s.sphere("Near", {0, 0, 5}, 0.5f)->get_component<SphereCollider>()->is_trigger =
                     true;
             },
         .hit_triggers = true,
         .hit = "Near",
         .distance = 4},
        {.name = "touch beyond the maximum distance", .build = wall, .max_distance = 8.4f},
        {.name = "touch within the maximum distance",
         .build = wall,
         .max_distance = 8.6f,
         .hit = "Wall",
         .distance = 8.5f},
        {.name = "resting on a floor, sliding along it reaches the wall",
         .build = floor_and_wall,
         .hit = "Wall",
         .distance = 8.5f,
         .normal = ahead},
        {.name = "resting on a floor, pressing into it stops at once",
         .build = floor_and_wall,
         .direction = {0, -1, 1},
         .hit = "Floor",
         .distance = 0,
         .normal = {0, 1, 0}},
        {.name = "sunk into a floor, rising out of it is free",
         .build =
             [](Stage& s) {
                 // The floor's top is at -0.3 and the ball's lowest point at -0.5, so the cast
                 // starts 0.2 m deep. Moving up leads out of the floor and must not be stopped by
                 // it.
                 s.box("Floor", {0, -0.8f, 0}, {40, 1, 40});
                 // The underside is at 3.5 and the top of the ball at 0.5, so 3 m are free.
                 s.box("Ceiling", {0, 4, 0}, {40, 1, 40});
             },
         .direction = {0, 1, 0},
         .hit = "Ceiling",
         .distance = 3},
        {.name = "no direction", .build = wall, .direction = {0, 0, 0}},
        {.name = "negative maximum distance", .build = wall, .max_distance = -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        c.build(s);
        auto hit =
            s.physics.shape_cast(c.shape, c.direction, c.max_distance, c.mask, c.hit_triggers);
        if (c.hit.empty()) {
            EXPECT_FALSE(hit) << "hit " << hit->object->name();
            continue;
        }
        if (!hit) {
            ADD_FAILURE() << "no hit";
            continue;
        }
        EXPECT_EQ(hit->object->name(), c.hit);
        EXPECT_EQ(&hit->collider->game_object(), hit->object);
        // The tolerance is wider than that for rays, and the contact check below is wider still.
        EXPECT_NEAR(hit->distance, c.distance, 2e-4f);
        if (c.normal.sqr_length() > 0) expect_near(hit->normal, c.normal, 1e-3f, "normal");
        // The shape moved by the reported distance touches the collider, and no further in.
        const Vec3 moved = c.direction.normalized() * hit->distance;
        // Checks the answer a second way: the cast's own distance moves the shape, and the
        // separate pair test must then find contact. This catches a cast that stops too early,
        // while the depth below catches one that stops too late.
        auto m = physics::collide(hit->collider->world_shape(), physics::translated(c.shape, moved),
                                  1e-3f);
        ASSERT_TRUE(m) << "not touching where it stopped";
        EXPECT_LT(m->depth, 1e-3f) << "sunk in where it stopped";
    }
}

// Leaving and coming back counts as joining anew, so a returning collider goes to the end and does
// not get its old place back.
TEST_F(Queries, CollidersListAndQueriesFollowTheOrderOfJoiningThroughLeavesAndReturns) {
    std::vector<GameObject*> all;
    // All four spheres share one place and size, so geometry can't tell them apart and joining
    // order alone decides every answer below.
    for (const char* name : {"A", "B", "C", "D"}) all.push_back(sphere(name, {0, 0, 0}, 1));
    all[1]->set_active(false);
    // Two ways of leaving are mixed here: B goes with its whole object, D by its collider alone,
    // and D does not return.
    all[3]->get_component<SphereCollider>()->set_enabled(false);
    all[1]->set_active(true);  // B joins again, after C
    auto names = [](const std::vector<physics::Collider*>& list) {
        Names out;
        for (auto* c : list) out.push_back(c->game_object().name());
        return out;
    };
    EXPECT_EQ(names(physics.colliders()), (Names{"A", "C", "B"}));
    std::vector<physics::Collider*> touching;
    physics.overlap(physics::RoundShape{{0, 0, 0}, {0, 0, 0}, 0.5f}, physics::kAllLayers, false,
                    touching);
    EXPECT_EQ(names(touching), (Names{"A", "C", "B"}));
    auto hit = physics.raycast({0, 0, -5}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "A") << "equal distances: the first to join";
}

// Covers how soon a move made through the transform shows in the queries: a small one at once, a
// large one after a sync of the poses or a tick.
TEST_F(Queries, QueriesFindCollidersWhereGameCodeMovedThem) {
    GameObject* target = sphere("Target", {0, 0, 10}, 0.5f);
    // The ray starts 3 m before the given z and reaches 2.6 m. The front of a sphere centred there
    // is 2.5 m away, so it is met with 0.1 m to spare, and one that is tens of metres off is out
    // of reach.
    auto seen_at = [&](float z) {
        auto hit = physics.raycast({0, 0, z - 3}, {0, 0, 1}, 2.6f);
        return hit && hit->object == target;
    };
    ASSERT_TRUE(seen_at(10));

    // A step's worth of walking is seen at once.
    target->transform().set_position({0, 0, 10.1f});
    EXPECT_TRUE(seen_at(10.1f));
    // A teleport is seen after the next frame, or at once when the mover says so.
    target->transform().set_position({0, 0, 30});
    // Does the work that otherwise waits for the next tick. The check at z = 10 afterwards shows
    // that the old place was given up, not just the new one added.
    physics.sync_poses();
    EXPECT_TRUE(seen_at(30));
    EXPECT_FALSE(seen_at(10));
    target->transform().set_position({0, 0, 50});
    world.tick();
    EXPECT_TRUE(seen_at(50));
    std::vector<physics::Collider*> touching;
    physics.overlap(physics::RoundShape{{0, 0, 50}, {0, 0, 50}, 0.1f}, physics::kAllLayers, false,
                    touching);
    EXPECT_EQ(touching.size(), 1u);
}

TEST_F(Queries, ABrokenColliderIsReportedOnceAndHidesNoOther) {
    auto capture = std::make_shared<device::CaptureSink>();
    device::Log::global().add_sink(capture);
    // Broken colliders join first and last, around a crowd that shares the trees with them.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN compares false with everything, so one such position in shared bounds could hide its
    // neighbours from a search. The two broken spheres have it on different axes.
    sphere("Broken", {nan, 0, 0}, 0.5f);
    box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    // Forty spheres in a grid: x = 0 to 7 from the remainder, z = 5 to 9 from the whole-number
    // division, all at y = 3.
    for (int i = 0; i < 40; ++i)
        sphere("Crowd", {static_cast<float>(i % 8), 3, 5.0f + i / 8}, 0.3f);
    sphere("Broken", {0, nan, 0}, 0.5f);
    GameObject* ball = sphere("Ball", {0, 2, 0}, 0.5f);
    body(ball);
    Recorder* rec = recorder(ball);
    world.run_for(1.0);
    // The log is shared by the whole process, so the sink is taken out as soon as the run is over,
    // before an ASSERT can return early and leave it behind.
    device::Log::global().remove_sink(capture);

    // The ball falls 1.5 m and comes to rest with its centre one radius above the floor's top at y
    // = 0. Contact with anything besides the floor, a broken sphere included, would show in the
    // recorder's list.
    EXPECT_EQ(rec->others(), Names{"Floor"});
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 5e-3f);
    auto hit = physics.raycast({3, 3, -5}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Crowd");
    std::vector<physics::Collider*> touching;
    // The box spans x = -0.5 to 7.5 and z = 4 to 10, which holds all forty centres, so a lower
    // count means that part of the crowd was lost.
    physics.overlap(physics::BoxShape{{3.5f, 3, 7}, {4, 0.5f, 3}, Quat{}}, physics::kAllLayers,
                    false, touching);
    EXPECT_EQ(touching.size(), 40u);
    const auto lines = capture->lines();
    // One line for each of the two broken colliders, though the world steps many times within the
    // second: the report is not repeated at every step.
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find("\"Broken\"") != std::string::npos; }),
              2);
}

TEST(Layers, NamesMasksAndTheDefaultRaycastMask) {
    const std::pair<int, std::string_view> named[] = {
        {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"},  {5, "UI"},
        {9, "Player"},  {10, "Civil"},        {12, "Shell"},         {13, "Enemy"},
    };
    // Name to index, index to name and name to mask must agree for each entry; a mask holds a
    // layer as the bit at its index.
    for (auto [index, name] : named) {
        EXPECT_EQ(physics::layer_name(index), name);
        EXPECT_EQ(physics::layer_index(name), index);
        EXPECT_EQ(physics::layer_mask(name).bits, 1u << index);
    }
    // Indices within 0 to 31 that have no name and indices outside that range give the same empty
    // name.
    for (int unnamed : {-1, 3, 8, 11, 31, 32})
        EXPECT_EQ(physics::layer_name(unnamed), "") << unnamed;
    // Lookup is by exact spelling, capitals included, and an unknown name gives index -1 and an
    // empty mask. That index must never reach a shift, since shifting by a negative count is
    // undefined.
    for (auto unknown : {"", "enemy", "Nope"}) {
        EXPECT_EQ(physics::layer_index(unknown), -1) << unknown;
        EXPECT_TRUE(physics::layer_mask(unknown).empty()) << unknown;
    }
    EXPECT_EQ(physics::layer_mask({"Enemy", "Civil"}).bits, (1u << 13) | (1u << 10));
    // The default mask leaves out "Ignore Raycast" at index 2 and nothing else, unnamed layers
    // included.
    for (int l = 0; l < 32; ++l) EXPECT_EQ(physics::kDefaultRaycastLayers.contains(l), l != 2) << l;
    // Even the full mask contains no layer outside 0 to 31.
    EXPECT_FALSE(physics::kAllLayers.contains(32));
    EXPECT_FALSE(physics::kAllLayers.contains(-1));
}

// A game component aiming at some layers, as scene data would declare it.
struct Scanner : engine::Component {
    LayerMask mask;
    // Ties the data's "mask" key to the member. The same name turns up in the error text as
    // "Scanner.mask" when a value is refused.
    static void describe(engine::Describer<Scanner>& d) { d.field("mask", &Scanner::mask); }
};

TEST_F(Queries, SceneDataBuildsCollidersBodiesAndMasks) {
    physics::register_physics_types();
    // Taken between the two registrations, so the comparison below shows that the second left the
    // same entry in place.
    const engine::ComponentType* box_type = engine::TypeRegistry::global().find("BoxCollider");
    physics::register_physics_types();
    ASSERT_NE(box_type, nullptr);
    EXPECT_EQ(engine::TypeRegistry::global().find("BoxCollider"), box_type)
        << "registering twice keeps the type";
    // The registry outlives the test, so the type is added once even if the test runs again in the
    // same process.
    if (!engine::TypeRegistry::global().find("Scanner"))
        engine::TypeRegistry::global().add<Scanner>("Scanner");

    // One object with all three component types. Fields left out of the data keep their defaults,
    // such as the capsule's centre, which the segment check below relies on being zero.
    auto roots = world.build(engine::Json::parse(R"([{
        "name": "Door", "layer": 8, "position": [0, 0, 4],
        "components": [
          {"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 3, 0.5], "is_trigger": true},
          {"type": "CapsuleCollider", "radius": 0.4, "height": 1.5, "direction": "Z"},
          {"type": "Rigidbody", "mass": 3, "use_gravity": false, "is_kinematic": true, "drag": 0.5,
           "velocity": [1, 2, 3]}
        ]}])"),
                             "test");
    ASSERT_EQ(roots.size(), 1u) << world.last_error();
    GameObject* door = roots[0];
    auto* bc = door->get_component<BoxCollider>();
    auto* cc = door->get_component<CapsuleCollider>();
    auto* rb = door->get_component<physics::Rigidbody>();
    ASSERT_TRUE(bc && cc && rb);
    EXPECT_TRUE(bc->is_trigger);
    EXPECT_EQ(bc->size, (Vec3{2, 3, 0.5f}));
    EXPECT_EQ(cc->direction, physics::Axis::Z);
    EXPECT_EQ(rb->mass, 3);
    EXPECT_TRUE(rb->is_kinematic);
    EXPECT_EQ(rb->velocity, (Vec3{1, 2, 3}));
    // The two colliders have joined as soon as the object is built, without a tick; the body is
    // not counted among them.
    EXPECT_EQ(physics.colliders().size(), 2u);
    // Half the height less the radius is 0.75 - 0.4 = 0.35, so the segment runs 0.35 m to each
    // side of z = 4.
    auto shape = std::get<physics::RoundShape>(cc->world_shape());
    expect_near(shape.a, {0, 0, 4 - 0.35f}, 1e-5f);
    expect_near(shape.b, {0, 0, 4 + 0.35f}, 1e-5f);

    // An optional is needed because a mask of 0, from an empty list, is valid data and must stay
    // distinct from a refusal.
    struct MaskCase {
        const char* json;
        std::optional<std::uint32_t> bits;  // none: the data is refused
    };
    // A plain number is taken as the mask's bits, not as a layer index: 5 selects layers 0 and 2,
    // where index 5 would give 32. Lists take names, so a number inside one is refused, and
    // 4294967296 is 2 to the 32nd, one more than 32 bits hold.
    const MaskCase masks[] = {
        {"5", 5u},
        {"\"Player\"", 1u << 9},
        {"[\"Enemy\", \"Civil\"]", (1u << 13) | (1u << 10)},
        {"[]", 0u},
        {"\"Nope\"", std::nullopt},
        {"[\"Enemy\", 3]", std::nullopt},
        {"-1", std::nullopt},
        {"4294967296", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& m : masks) {
        SCOPED_TRACE(m.json);
        auto made = world.build(
            engine::Json::parse(std::string(R"([{"components": [{"type": "Scanner", "mask": )") +
                                m.json + "}]}]"),
            "test");
        EXPECT_EQ(made.empty(), !m.bits) << world.last_error();
        // After a mismatch neither branch below is valid: one would index an empty list, the other
        // would look for an error that this build did not raise.
        if (made.empty() != !m.bits) continue;
        if (m.bits)
            EXPECT_EQ(made[0]->get_component<Scanner>()->mask.bits, *m.bits);
        else
            EXPECT_NE(world.last_error().find("Scanner.mask"), std::string::npos)
                << world.last_error();
    }
}

}  // namespace

// A level that joins in one frame and is asked about in that same frame, before any step: it
// answers at once, and exactly as the same level joined one collider per frame does, removed
// colliders included.
TEST(SceneLoad, ALevelLoadedInOneFrameAnswersAtOnceAsOneLoadedOverManyFrames) {
    struct Piece {
        Vec3 at;
        Vec3 size;  // a sphere of radius size.x when size.y is 0
    };
    // The seed is fixed and the pieces are drawn once for both stages, so any difference in the
    // answers comes from the way of loading.
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> spot(-30, 30), extent(0.3f, 2.5f);
    std::vector<Piece> level;
    for (int i = 0; i < 500; ++i) {
        // Braces evaluate the draws from left to right, which keeps the sequence fixed; function
        // arguments would not promise that. Heights are squeezed to within 3 m so that level rays
        // meet plenty of pieces.
        const Vec3 at{spot(gen), spot(gen) * 0.1f, spot(gen)};
        level.push_back(i % 3 ? Piece{at, {extent(gen), extent(gen), extent(gen)}}
                              : Piece{at, {extent(gen), 0, 0}});
    }
    constexpr int kEarly = 120;  // in place and stepped over before the rest joins
    auto place = [&](Stage& s, int i) {
        const Piece& p = level[static_cast<std::size_t>(i)];
        const std::string name = "P" + std::to_string(i);
        // The exact comparison with 0 is sound because box sizes are drawn from 0.3 upwards and
        // spheres store a literal 0.
        return p.size.y == 0 ? s.sphere(name, p.at, p.size.x) : s.box(name, p.at, p.size);
    };
    // Picks 1, 5, 9 and so on up to 117: 30 of the first 120 pieces, which leaves 470 in each
    // stage.
    auto leaving = [](int i) { return i < kEarly && i % 4 == 1; };

    Stage at_once, gradual;
    std::vector<GameObject*> early;
    for (int i = 0; i < kEarly; ++i) early.push_back(place(at_once, i));
    // The tick makes the first pieces part of a world that has already stepped. The removals and
    // the 380 late arrivals then come with no tick after them, so the queries below must take in
    // both by themselves.
    at_once.world.tick();
    for (int i = 0; i < kEarly; ++i)
        if (leaving(i)) early[static_cast<std::size_t>(i)]->set_active(false);
    for (int i = kEarly; i < static_cast<int>(level.size()); ++i) place(at_once, i);

    // Places the pieces in the same order, since equal distances and overlap lists depend on it.
    // The ones that leave do so before their first tick here, but after one in the other stage.
    for (int i = 0; i < static_cast<int>(level.size()); ++i) {
        GameObject* o = place(gradual, i);
        if (leaving(i)) o->set_active(false);
        gradual.world.tick();
    }

    auto names = [](const std::vector<physics::Collider*>& list) {
        Names out;
        for (auto* c : list) out.push_back(c->game_object().name());
        return out;
    };
    auto described = [](const std::optional<physics::RaycastHit>& hit) {
        // Turns a hit into text with six decimals, so object and distance are compared together
        // and a failure prints both.
        return hit ? hit->object->name() + " at " + std::to_string(hit->distance) : "nothing";
    };
    std::uniform_real_distribution<float> unit(-1, 1);
    int late_hits = 0;
    for (int q = 0; q < 80; ++q) {
        SCOPED_TRACE(q);
        const Vec3 from{spot(gen), unit(gen), spot(gen)};
        // The direction is not normalised and nearly level; both stages get the same one, and its
        // length does not affect the reach of 40 m.
        const Vec3 d{unit(gen), unit(gen) * 0.1f, unit(gen)};
        const auto hit = at_once.physics.raycast(from, d, 40);
        EXPECT_EQ(described(hit), described(gradual.physics.raycast(from, d, 40)));
        if (hit) {
            // Names are "P" and the piece's index, so the digits tell whether the piece should
            // have left and whether it joined late.
            const int i = std::stoi(hit->object->name().substr(1));
            EXPECT_FALSE(leaving(i));
            late_hits += i >= kEarly;
        }
        const physics::Shape ball = physics::RoundShape{from, from, 0.4f};
        EXPECT_EQ(described(at_once.physics.shape_cast(ball, d, 40)),
                  described(gradual.physics.shape_cast(ball, d, 40)));
        const physics::Shape crate = physics::BoxShape{from, {2, 1, 3}, Quat::identity()};
        std::vector<physics::Collider*> a, b;
        at_once.physics.overlap(crate, physics::kAllLayers, false, a);
        gradual.physics.overlap(crate, physics::kAllLayers, false, b);
        EXPECT_EQ(names(a), names(b));
    }
    // Guards against an empty success: were the late pieces missing from both stages, or never in
    // a ray's way, the comparisons above would still agree.
    EXPECT_GT(late_hits, 10) << "rays meet the colliders that joined in the frame";
    EXPECT_EQ(names(at_once.physics.colliders()), names(gradual.physics.colliders()));
}

namespace {

Names names_of(const std::vector<physics::Collider*>& found) {
    Names out;
    for (auto* c : found) out.push_back(c->game_object().name());
    return out;
}

// Shapes are kept between queries until something they derive from changes: each kind of
// change must reach the queries, the contacts and the tree, whichever way it was made.
TEST_F(Queries, KeptShapesFollowEveryChangeTheyDeriveFrom) {
    GameObject* base = object("Base", {0, 0, 0});
    GameObject* other_base = object("OtherBase", {20, 0, 0});
    GameObject* wall = box("Wall", {0, 0, 0}, {1, 1, 1});
    // The false keeps the wall's local values, so it moves with whichever parent it has instead of
    // holding its world place.
    wall->set_parent(base, false);
    auto* collider = wall->get_component<BoxCollider>();
    std::vector<physics::Collider*> found;
    // The probe is small, 0.1 m, so that the points below fall inside the changed shape and
    // outside the one before it.
    auto near = [&](Vec3 at) {
        physics.overlap(physics::RoundShape{at, at, 0.1f}, physics::kAllLayers, false, found);
        return names_of(found);
    };
    world.tick();
    EXPECT_EQ(near({0, 0, 0}), Names{"Wall"});

    base->transform().set_position({5, 0, 0});  // an ancestor moves
    world.tick();
    EXPECT_EQ(near({0, 0, 0}), Names{});
    EXPECT_EQ(near({5, 0, 0}), Names{"Wall"});

    base->transform().set_local_scale({4, 1, 1});  // an ancestor's scale
    world.tick();
    // Four times as wide, the wall spans x = 3 to 7. Before the scaling it ended at 5.5, so a kept
    // shape would miss this point.
    EXPECT_EQ(near({6.8f, 0, 0}), Names{"Wall"});

    // The wall now spans y = -2 to 4. With the new size alone its top would be at 3, and with the
    // new centre alone at 1.5, so the probe at 3.8 needs both writes to have arrived.
    collider->size = {1, 6, 1};  // the collider's own field, written directly
    collider->center = {0, 1, 0};
    world.tick();
    EXPECT_EQ(near({5, 3.8f, 0}), Names{"Wall"});

    // Nothing in the wall's own transform changes here, so watching local values alone would leave
    // the shape at x = 5.
    wall->set_parent(other_base, false);  // another parent, same local values
    world.tick();
    EXPECT_EQ(near({5, 3.8f, 0}), Names{});
    EXPECT_EQ(near({20, 3.8f, 0}), Names{"Wall"});

    // The sync's quick look at unchanged colliders compares fields as numbers: -0 where 0 was
    // keeps the shape, and a NaN never equals itself, so that shape is derived again each time
    // (as every look did before) and the collider is out until the field is fixed.
    const std::uint32_t kept = collider->shape_generation();
    collider->center = {-0.0f, 1, 0};
    world.tick();
    world.tick();
    EXPECT_EQ(collider->shape_generation(), kept);
    EXPECT_EQ(near({20, 3.8f, 0}), Names{"Wall"});
    collider->size = {std::numeric_limits<float>::quiet_NaN(), 6, 1};
    world.tick();
    const std::uint32_t broken = collider->shape_generation();
    world.tick();
    EXPECT_GT(collider->shape_generation(), broken);
    EXPECT_EQ(near({20, 3.8f, 0}), Names{});
    collider->size = {1, 6, 1};
    world.tick();
    EXPECT_EQ(near({20, 3.8f, 0}), Names{"Wall"});

    // Scenery that gains a body meets other scenery from then on.
    GameObject* floor = box("Floor", {20, -1.5f, 0}, {10, 1, 10});
    Recorder* seen = recorder(floor);
    world.tick();
    EXPECT_TRUE(seen->entries.empty());
    // The body goes on the parent, not on the wall, so the wall's collider must be tied to it
    // through the hierarchy. Nothing moves and no shape changes, yet the pair has to be found on
    // the next tick.
    body(other_base, false);
    world.tick();
    EXPECT_EQ(seen->others(), Names{"Wall"});
}

}  // namespace
