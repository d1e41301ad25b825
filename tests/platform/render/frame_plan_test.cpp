// The frame plan decides, without GL, what each camera draws and in which order: a shape cut
// wrongly goes missing at the edge of the view, a wrong order shows through walls or tints
// see-through things twice, a wrong detail level looks coarse up close.

#include "platform/render/frame_plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/camera.hpp"
#include "platform/engine/world.hpp"

namespace {

using engine::Vec3;
using render::FramePlan;
using render::Primitive;

struct Keys : render::TextureKeys {
    std::map<std::string, std::uint32_t> keys{{"brick", 7}, {"sand", 3}};
    std::uint32_t key_of(const std::string& name) override {
        auto it = keys.find(name);
        return it == keys.end() ? 0 : it->second;
    }
};

struct PlanTest : ::testing::Test {
    engine::World world;
    Keys keys;
    FramePlan plan;

    engine::Camera* camera(Vec3 at, int depth = 0) {
        auto* o = world.create_object("camera");
        o->transform().set_position(at);
        auto* c = o->add_component<engine::Camera>();
        c->depth = depth;
        c->far_clip = 500;
        return c;
    }
    // Tagged by its red channel, so the tests can tell the instances apart.
    render::MeshRenderer* shape(int tag, Primitive mesh, Vec3 at, float alpha = 1,
                                std::string texture = "") {
        auto* o = world.create_object("shape");
        o->transform().set_position(at);
        auto* m = o->add_component<render::MeshRenderer>();
        m->mesh = mesh;
        m->color = {static_cast<float>(tag), 0, 0, alpha};
        m->texture = std::move(texture);
        return m;
    }
    void run(int w = 1280, int h = 720) {
        plan.gather(world, keys);
        plan.plan(w, h);
    }
    // The tags of one view's instances, in drawing order.
    std::vector<int> order(std::size_t view = 0) const {
        std::vector<int> out;
        const auto& v = plan.views().at(view);
        for (std::size_t b = v.first_batch; b < v.first_batch + v.batch_count; ++b) {
            const auto& batch = plan.batches()[b];
            for (std::size_t i = batch.first; i < batch.first + batch.count; ++i)
                out.push_back(static_cast<int>(plan.instances()[i].color[0]));
        }
        return out;
    }
};

// The default camera looks along +Z from its position.
TEST_F(PlanTest, LeavesOutOnlyWhatTheCameraCannotSee) {
    camera({0, 0, 0});
    shape(1, Primitive::Box, {0, 0, 10});     // ahead
    shape(2, Primitive::Box, {0, 0, -10});    // behind
    shape(3, Primitive::Box, {40, 0, 10});    // far off to the right
    shape(4, Primitive::Box, {0, 0, 600});    // past the far plane
    shape(5, Primitive::Box, {6.2f, 0, 10});  // its corner pokes into the view's edge
    shape(6, Primitive::Box, {0, 0, 0});      // around the eye
    run();
    std::vector<int> seen = order();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{1, 5, 6}));
}

TEST_F(PlanTest, DrawsOpaqueNearToFarThenSeeThroughFarToNearGroupedByMeshAndTexture) {
    camera({0, 0, 0});
    shape(1, Primitive::Box, {0, 0, 30});
    shape(2, Primitive::Box, {0, 0, 10});
    shape(3, Primitive::Box, {0, 0, 20}, 0.5f);
    shape(4, Primitive::Box, {0, 0, 40}, 0.5f);
    shape(5, Primitive::Box, {0, 0, 15}, 1, "brick");
    shape(6, Primitive::Box, {1, 0, 12}, 1, "sand");
    shape(7, Primitive::Box, {0, 0, 5}, 1, "missing");  // draws plain, with the untextured
    run();
    // Untextured boxes (key 0) first, near to far; then "sand" (3), then "brick" (7); the
    // see-through ones last, the farthest first.
    EXPECT_EQ(order(), (std::vector<int>{7, 2, 1, 6, 5, 4, 3}));
    const auto& v = plan.views()[0];
    ASSERT_EQ(v.batch_count, 4u);
    EXPECT_EQ(v.first_blended - v.first_batch, 3u);
    const auto& b = plan.batches();
    EXPECT_EQ(b[0].texture, 0u);
    EXPECT_EQ(b[1].texture, 3u);
    EXPECT_EQ(b[2].texture, 7u);
    EXPECT_TRUE(b[3].blended);
}

TEST_F(PlanTest, RoundShapesFarAwayTakeACoarserMeshAndBoxesNever) {
    camera({0, 0, 0});
    // A sphere of diameter 1, 720 pixels high at 60 degrees: about 26 pixels across at 12 m.
    struct Case {
        Primitive mesh;
        float distance;
        int detail;
    } cases[] = {
        {Primitive::Sphere, 3, 0},
        {Primitive::Sphere, 16, 1},
        {Primitive::Sphere, 30, 2},
        {Primitive::Sphere, 300, 3},
        {Primitive::Box, 300, 0},
        // A capsule is as wide as the sphere and twice as long: its width decides.
        {Primitive::Capsule, 16, 1},
        {Primitive::Capsule, 30, 2},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        shape(static_cast<int>(i), cases[i].mesh, {0, 0, cases[i].distance});
    run();
    std::map<int, int> slot_of;
    for (const auto& b : plan.batches())
        for (std::size_t i = b.first; i < b.first + b.count; ++i)
            slot_of[static_cast<int>(plan.instances()[i].color[0])] = b.slot;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(slot_of[static_cast<int>(i)], render::mesh_slot(cases[i].mesh, cases[i].detail))
            << "case " << i;
}

TEST_F(PlanTest, PlansEachCameraInDepthOrderWithItsOwnViewport) {
    auto* front = camera({0, 0, 0}, 5);
    front->viewport = {0, 0, 0.25f, 0.5f};
    auto* back = camera({0, 0, 100}, -1);           // looks along +Z, away from the box
    camera({0, 0, 0}, 0)->viewport = {0, 0, 0, 1};  // no pixels: not planned
    shape(1, Primitive::Box, {0, 0, 10});
    run(1000, 800);
    ASSERT_EQ(plan.views().size(), 2u);
    EXPECT_EQ(plan.views()[0].eye.z, back->game_object().transform().position().z);
    EXPECT_EQ(plan.views()[0].batch_count, 0u);
    const auto& v = plan.views()[1];
    EXPECT_EQ(v.w, 250);
    EXPECT_EQ(v.h, 400);
    EXPECT_FLOAT_EQ(v.aspect, 250.0f / 400.0f);
    EXPECT_EQ(order(1), std::vector<int>{1});
}

TEST_F(PlanTest, TheShadowMapTakesTheOpaqueCastersAroundTheMainViewOnly) {
    camera({0, 1.5f, 0});
    auto* minimap = camera({500, 50, 0}, 1);
    minimap->viewport = {0, 0, 0.2f, 0.2f};
    auto* sun = world.create_object("sun");
    sun->add_component<render::DirectionalLight>();
    sun->transform().set_euler_angles({50, 30, 0});
    shape(1, Primitive::Box, {0, 0, 10});
    shape(2, Primitive::Box, {0, 0, -20});       // behind the eye, but its shadow may fall ahead
    shape(3, Primitive::Box, {0, 0, 10}, 0.5f);  // see-through
    shape(4, Primitive::Box, {3, 0, 10})->cast_shadows = false;
    shape(5, Primitive::Box, {500, 0, 10});  // near the minimap's eye, far from the main one
    shape(6, Primitive::Sphere, {-2, 1, 12});
    run();
    plan.plan_shadow(30, 1024);
    const auto& s = plan.shadow();
    ASSERT_TRUE(s.on);
    std::vector<int> casters;
    for (std::size_t b = s.first_batch; b < s.first_batch + s.batch_count; ++b)
        for (std::size_t i = plan.batches()[b].first;
             i < plan.batches()[b].first + plan.batches()[b].count; ++i)
            casters.push_back(static_cast<int>(plan.instances()[i].color[0]));
    std::sort(casters.begin(), casters.end());
    EXPECT_EQ(casters, (std::vector<int>{1, 2, 6}));
    // The shadow's space holds the caster ahead within the map's square.
    const Vec3 p = s.view_proj.transform_point({0, 0, 10});
    EXPECT_LT(std::fabs(p.x), 1);
    EXPECT_LT(std::fabs(p.y), 1);
    EXPECT_LT(std::fabs(p.z), 1);
}

TEST_F(PlanTest, NoShadowMapWithoutCastersOrWithoutAView) {
    plan.gather(world, keys);
    plan.plan(640, 360);
    plan.plan_shadow(30, 1024);
    EXPECT_FALSE(plan.shadow().on) << "no view";
    camera({0, 0, 0});
    shape(1, Primitive::Box, {0, 0, 10}, 0.5f);  // see-through: casts nothing
    run();
    plan.plan_shadow(30, 1024);
    EXPECT_FALSE(plan.shadow().on) << "no caster";
}

TEST_F(PlanTest, TheLightSkyAndFogMadeLastWinAndAMissingOneKeepsItsDefault) {
    auto light = [&](engine::Color c) {
        world.create_object("sun")->add_component<render::DirectionalLight>()->color = c;
    };
    light({1, 0, 0, 1});
    light({0, 1, 0, 1});
    world.create_object("fog")->add_component<render::Fog>()->end = 77;
    run();
    const auto& l = plan.lighting();
    EXPECT_EQ(l.sun.g, 1);
    EXPECT_EQ(l.sun.r, 0);
    EXPECT_NEAR(l.sun_direction.length(), 1, 1e-5f);
    EXPECT_TRUE(l.has_fog);
    EXPECT_EQ(l.fog_end, 77);
    EXPECT_FALSE(l.has_sky);
    EXPECT_EQ(l.ambient.r, render::SceneLighting{}.ambient.r);
}

}  // namespace
