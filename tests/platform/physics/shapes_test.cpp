/*
 * Checks collide and bounds against geometry worked out by hand. Small builders turn plain numbers
 * into Shape values, a table sends pairs of shapes through collide in both argument orders, and
 * two shorter tests cover the contact point and the axis-aligned bounds. The tests share no state,
 * so a failure points straight at the row or shape it names.
 */
#include "platform/physics/shapes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "support.hpp"

using namespace physics;
using physicstest::expect_near;

namespace {

constexpr float kRoot2 = 1.41421356f;

// A sphere is a RoundShape whose two end points coincide, so it shares its type with capsules.
Shape ball(Vec3 c, float r) {
    return RoundShape{c, c, r};
}
Shape capsule(Vec3 a, Vec3 b, float r) {
    return RoundShape{a, b, r};
}
Shape cube(Vec3 c, Vec3 half, Quat rot = {}) {
    return BoxShape{c, half, rot};
}

struct CollideCase {
    std::string name;
    Shape a, b;
    float margin;
    // A negative depth is a gap that the margin still accepts: radii 1 + 1 at distance 2.1 give 2
    // - 2.1 = -0.1, reported because 0.1 is within the margin of 0.2.
    std::optional<float> depth;  // none: the shapes do not touch
    Vec3 normal;
};

TEST(Collide, DepthAndNormalFromAToBAreTheSameSeenFromEitherSide) {
    // The top face lies at y = -0.5 + 0.5 = 0, so the depth of a round shape on it is its radius
    // minus its height: 0.5 - 0.4 = 0.1 for the sunk sphere.
    const Shape ground = cube({0, -0.5f, 0}, {10, 0.5f, 10});
    // Turned by 45 degrees, a unit half-extent box has a face 1 away along the (1, 1) diagonal. A
    // sphere at (1, 1) is 1.414 out, a gap of 0.414, so radius 0.5 overlaps by 0.086. At (1.2,
    // 1.2) the gap is 0.697 and radius 0.3 misses.
    const Quat tilt = Quat::euler(0, 0, 45);
    const CollideCase cases[] = {
        {"overlapping spheres", ball({0, 0, 0}, 1), ball({1.5f, 0, 0}, 1), 0, 0.5f, {1, 0, 0}},
        {"spheres apart", ball({0, 0, 0}, 1), ball({2.1f, 0, 0}, 1), 0, std::nullopt, {}},
        {"spheres apart within the margin",
         ball({0, 0, 0}, 1),
         ball({2.1f, 0, 0}, 1),
         0.2f,
         -0.1f,
         {1, 0, 0}},
        {"sphere sunk into the floor", ground, ball({3, 0.4f, -2}, 0.5f), 0, 0.1f, {0, 1, 0}},
        {"sphere centre inside a box leaves by the nearest face",
         cube({0, 0, 0}, {1, 1, 1}),
         ball({0.8f, 0.1f, 0}, 0.1f),
         0,
         0.3f,
         {1, 0, 0}},
        // Inside the box's axis-aligned bounds but outside the box: only an oriented test misses.
        {"sphere by the face of a tilted box",
         cube({0, 0, 0}, {1, 1, 1}, tilt),
         ball({1, 1, 0}, 0.5f),
         0,
         0.5f - (2 - kRoot2) / kRoot2,
         {1 / kRoot2, 1 / kRoot2, 0}},
        {"sphere in the bounds corner of a tilted box",
         cube({0, 0, 0}, {1, 1, 1}, tilt),
         ball({1.2f, 1.2f, 0}, 0.3f),
         0,
         std::nullopt,
         {}},
        {"capsule lying on the floor",
         ground,
         capsule({-1, 0.45f, 0}, {1, 0.45f, 0}, 0.5f),
         0,
         0.05f,
         {0, 1, 0}},
        {"leaning capsule touches with its lower end",
         cube({0, -1, 0}, {1, 1, 1}),
         capsule({0, 0.2f, 0}, {2, 2.2f, 0}, 0.3f),
         0,
         0.1f,
         {0, 1, 0}},
        {"crossed capsules",
         capsule({-1, 0, 0}, {1, 0, 0}, 0.5f),
         capsule({0, 0.8f, -1}, {0, 0.8f, 1}, 0.5f),
         0,
         0.2f,
         {0, 1, 0}},
        {"stacked boxes",
         cube({0, 0, 0}, {1, 1, 1}),
         cube({0.3f, 1.9f, 0.2f}, {1, 1, 1}),
         0,
         0.1f,
         {0, 1, 0}},
        {"box standing on a corner",
         cube({0, 0, 0}, {1, 1, 1}),
         cube({0, 1 + kRoot2 - 0.05f, 0}, {1, 1, 1}, tilt),
         0,
         0.05f,
         {0, 1, 0}},
        {"boxes side by side",
         cube({0, 0, 0}, {1, 1, 1}),
         cube({2.05f, 0, 0}, {1, 1, 1}),
         0,
         std::nullopt,
         {}},
        {"boxes side by side within the margin",
         cube({0, 0, 0}, {1, 1, 1}),
         cube({2.05f, 0, 0}, {1, 1, 1}),
         0.1f,
         -0.05f,
         {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ab = collide(c.a, c.b, c.margin);
        // Swapping the arguments must keep the depth and flip only the normal.
        auto ba = collide(c.b, c.a, c.margin);
        EXPECT_EQ(ab.has_value(), c.depth.has_value());
        EXPECT_EQ(ba.has_value(), c.depth.has_value());
        // The checks above do not stop the test, so this guard keeps an empty result from being
        // dereferenced while later rows still run.
        if (!c.depth || !ab || !ba) continue;
        EXPECT_NEAR(ab->depth, *c.depth, 1e-4f);
        EXPECT_NEAR(ba->depth, *c.depth, 1e-4f);
        expect_near(ab->normal, c.normal, 1e-4f, "a to b");
        expect_near(ba->normal, -c.normal, 1e-4f, "b to a");
    }
}

TEST(Collide, ContactPointLiesBetweenTheSurfaces) {
    auto m = collide(cube({0, -0.5f, 0}, {10, 0.5f, 10}), ball({3, 0.4f, -2}, 0.5f));
    ASSERT_TRUE(m);
    // The sphere's lowest point is 0.4 - 0.5 = -0.1 and the floor's top is 0; the point sits
    // halfway, at -0.05.
    expect_near(m->point, {3, -0.05f, -2}, 1e-4f);
}

TEST(Bounds, EncloseOrientedBoxesAndCapsules) {
    // Turned about Y, the box reaches cos 45° + sin 45° = 1.414 along X and Z but still 1 along Y.
    Aabb b = bounds(cube({1, 2, 3}, {1, 1, 1}, Quat::euler(0, 45, 0)));
    expect_near(b.min, {1 - kRoot2, 1, 3 - kRoot2}, 1e-4f);
    expect_near(b.max, {1 + kRoot2, 3, 3 + kRoot2}, 1e-4f);
    Aabb c = bounds(capsule({0, 0, 0}, {0, 2, 0}, 0.5f));
    expect_near(c.min, {-0.5f, -0.5f, -0.5f}, 1e-6f);
    expect_near(c.max, {0.5f, 2.5f, 0.5f}, 1e-6f);
}

}  // namespace
