#include <gtest/gtest.h>

#include "platform/engine/world.hpp"

namespace {

TEST(Transform, WorldPoseThroughParentsRoundTrips) {
    engine::World w;
    auto* p = w.create_object("p");
    p->transform().local_position = {10, 0, 0};
    p->transform().set_euler_angles({0, 90, 0});
    p->transform().local_scale = {2, 2, 2};
    auto* c = w.create_object("c", p);
    c->transform().local_position = {0, 0, 1};
    // Parent yaw 90: local +z points to world +x; scale 2 doubles the offset.
    EXPECT_TRUE(engine::near(c->transform().position(), {12, 0, 0}));
    c->transform().set_position({3, 4, 5});
    EXPECT_TRUE(engine::near(c->transform().position(), {3, 4, 5}));
    c->set_parent(nullptr);
    EXPECT_TRUE(engine::near(c->transform().position(), {3, 4, 5})) << "keeps its world pose";
    EXPECT_TRUE(engine::near(c->transform().lossy_scale(), {2, 2, 2}));
}

TEST(Transform, EulerRoundTripAndForward) {
    for (engine::Vec3 e : {engine::Vec3{0, 0, 0}, {30, 45, 0}, {0, 270, 10}, {350, 120, 5}}) {
        auto q = engine::Quat::euler(e);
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
    b->set_active(false);
    EXPECT_EQ(w.find("c"), nullptr) << "lookups by name see active objects only";
    EXPECT_EQ(a->find_child("b/c"), c) << "child paths see inactive ones";
}

}  // namespace
