/*
 * Checks the engine's pose arithmetic: world poses composed through parents and cached, projection
 * and view matrices, Euler conversion, and object lookup. Poses are written through one object's
 * transform and often read through another, so a change above must show below. The expected values
 * are short hand calculations compared with a tolerance, several of them built on a yaw of 90,
 * which turns +z to +x.
 */
#include <gtest/gtest.h>

#include "platform/engine/world.hpp"

namespace {

TEST(Transform, WorldPoseThroughParentsRoundTrips) {
    engine::World w;
    auto* p = w.create_object("p");
    p->transform().set_local_position({10, 0, 0});
    p->transform().set_euler_angles({0, 90, 0});
    p->transform().set_local_scale({2, 2, 2});
    auto* c = w.create_object("c", p);
    c->transform().set_local_position({0, 0, 1});
    // Parent yaw 90: local +z points to world +x; scale 2 doubles the offset.
    EXPECT_TRUE(engine::near(c->transform().position(), {12, 0, 0}));
    // A world position set on a child has to be turned back into parent space: (3, 4, 5) less (10,
    // 0, 0) is (-7, 4, 5), the inverse yaw makes it (-5, 4, -7), and halving for the scale gives a
    // local (-2.5, 2, -3.5).
    c->transform().set_position({3, 4, 5});
    EXPECT_TRUE(engine::near(c->transform().position(), {3, 4, 5}));
    c->set_parent(nullptr);
    EXPECT_TRUE(engine::near(c->transform().position(), {3, 4, 5})) << "keeps its world pose";
    EXPECT_TRUE(engine::near(c->transform().lossy_scale(), {2, 2, 2}));
}

// The world pose is cached; every way a pose changes must reach the whole subtree below it.
TEST(Transform, CachedWorldPoseFollowsEveryChangeAboveIt) {
    engine::World w;
    auto* root = w.create_object("root");
    auto* mid = w.create_object("mid", root);
    auto* leaf = w.create_object("leaf", mid);
    mid->transform().set_local_position({0, 0, 1});
    leaf->transform().set_local_position({0, 0, 1});
    EXPECT_TRUE(engine::near(leaf->transform().position(), {0, 0, 2}));  // caches the chain

    root->transform().set_local_position({5, 0, 0});
    EXPECT_TRUE(engine::near(leaf->transform().position(), {5, 0, 2})) << "a root move";
    // The turn swings the chain's offset (0, 0, 2) to (2, 0, 0), and the root's own x of 5 makes
    // 7.
    root->transform().set_euler_angles({0, 90, 0});
    EXPECT_TRUE(engine::near(leaf->transform().position(), {7, 0, 0})) << "a root turn";
    EXPECT_TRUE(engine::near(leaf->transform().forward(), {1, 0, 0}));
    // Scale acts on what hangs below: mid stays at x 6, while the leaf's offset of 1 becomes 3,
    // giving 9.
    mid->transform().set_local_scale({3, 3, 3});
    EXPECT_TRUE(engine::near(leaf->transform().position(), {9, 0, 0})) << "a middle scale";
    EXPECT_TRUE(engine::near(leaf->transform().lossy_scale(), {3, 3, 3}));

    auto* other = w.create_object("other");
    other->transform().set_local_position({0, 10, 0});
    // Passing false keeps the local pose, so the leaf drops the old turn and scale and lands at
    // (0, 10, 0) plus (0, 0, 1).
    leaf->set_parent(other, false);
    EXPECT_TRUE(engine::near(leaf->transform().position(), {0, 10, 1})) << "a new parent";
    mid->set_parent(other, true);
    EXPECT_TRUE(engine::near(mid->transform().position(), {6, 0, 0})) << "kept its world pose";

    // The matrix agrees with the pose it caches, and its inverse undoes it.
    const engine::Mat4& m = leaf->transform().world_matrix();
    const engine::Vec3 p{1, 2, 3};
    EXPECT_TRUE(engine::near(m.transform_point(p), leaf->transform().transform_point(p)));
    EXPECT_TRUE(engine::near(m.inverse().transform_point(m.transform_point(p)), p));
    EXPECT_TRUE(engine::near(leaf->transform().inverse_transform_point(m.transform_point(p)), p));
}

// A camera looks along +Z: the near plane maps to depth -1, the far plane to +1, and the edge
// of the vertical field of view to the top of the screen.
TEST(Mat4, PerspectiveLooksAlongPlusZ) {
    // The arguments act as field of view, width over height, near and far. With 90 degrees the
    // half height equals the depth, and the aspect of 2 doubles the half width: at depth 10 the
    // corner is (20, 10).
    const engine::Mat4 p = engine::Mat4::perspective(90, 2, 1, 100);
    auto ndc = [&](engine::Vec3 v) {
        const float x = p(0, 0) * v.x + p(0, 1) * v.y + p(0, 2) * v.z + p(0, 3);
        const float y = p(1, 0) * v.x + p(1, 1) * v.y + p(1, 2) * v.z + p(1, 3);
        const float z = p(2, 0) * v.x + p(2, 1) * v.y + p(2, 2) * v.z + p(2, 3);
        const float w = p(3, 0) * v.x + p(3, 1) * v.y + p(3, 2) * v.z + p(3, 3);
        return engine::Vec3{x / w, y / w, z / w};
    };
    EXPECT_TRUE(engine::near(ndc({0, 0, 1}), {0, 0, -1}));
    EXPECT_TRUE(engine::near(ndc({0, 0, 100}), {0, 0, 1}));
    // Depth is not linear between the planes: 10 maps to about 0.82, so the expected z comes from
    // a point on the axis at the same depth.
    EXPECT_TRUE(engine::near(ndc({20, 10, 10}), {1, 1, ndc({0, 0, 10}).z}));
}

// A view matrix undoes its camera's pose.
TEST(Mat4, ViewUndoesThePose) {
    const engine::Vec3 eye{3, -2, 5};
    const engine::Quat rot = engine::Quat::euler(20, 130, 10);
    const engine::Mat4 view = engine::Mat4::view(eye, rot);
    const engine::Vec3 p{1, 2, 3};
    EXPECT_TRUE(engine::near(
        view.transform_point(engine::Mat4::trs(eye, rot, engine::Vec3::one()).transform_point(p)),
        p));
    EXPECT_TRUE(engine::near(view.transform_point(eye + rot * engine::Vec3::forward()), {0, 0, 1}))
        << "the camera looks along +Z";
}

TEST(Transform, EulerRoundTripAndForward) {
    for (engine::Vec3 e : {engine::Vec3{0, 0, 0}, {30, 45, 0}, {0, 270, 10}, {350, 120, 5}}) {
        auto q = engine::Quat::euler(e);
        // Angles may come back as another triple for the same turn, such as -10 for 350, so the
        // rotations are compared instead of the numbers.
        auto back = engine::Quat::euler(q.to_euler());
        EXPECT_LT(engine::angle_between(q, back), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
    engine::World w;
    auto* o = w.create_object("o");
    o->transform().set_euler_angles({0, 90, 0});
    EXPECT_TRUE(engine::near(o->transform().forward(), {1, 0, 0}));
    o->transform().look_at({0, 0, -5});
    EXPECT_TRUE(engine::near(o->transform().forward(), {0, 0, -1}));
}

TEST(GameObject, FindByNameTagLayerAndChildIndex) {
    engine::World w;
    auto* a = w.create_object("a");
    auto* b = w.create_object("b", a);
    auto* c = w.create_object("c", b);
    b->set_tag("Civil");
    c->set_layer(8);
    EXPECT_EQ(a->child(0), b);
    EXPECT_EQ(a->child(5), nullptr);
    EXPECT_EQ(a->find_child("b/c"), c);
    EXPECT_EQ(a->find_descendant("c"), c);
    EXPECT_EQ(w.find_with_tag("Civil"), b);
    EXPECT_EQ(w.find_all_in_layer(8), std::vector<engine::GameObject*>{c});
    // Only b is switched off; c counts as inactive because its parent is.
    b->set_active(false);
    EXPECT_EQ(w.find("c"), nullptr) << "lookups by name see active objects only";
    EXPECT_EQ(a->find_child("b/c"), c) << "child paths see inactive ones";
}

}  // namespace
