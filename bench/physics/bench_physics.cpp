// Cost of one physics step, of ray casts (among crates and down corridors) and of loading a level's
// colliders, at the object counts of a busy level: the figures tell how much of a 16 ms frame the
// physics hook takes on the device. The same scenes run through the reference engine in
// bullet_reference.cpp, so one run prints both side by side.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/physics/scene.hpp"
#include "platform/engine/world.hpp"
#include "platform/physics/physics.hpp"

namespace {

using engine::Vec3;
using namespace physicsbench;

void populate(engine::World& w, const Scene& scene) {
    auto* floor = w.create_object("Floor");
    floor->transform().set_position({0, -0.5f, 0});
    floor->add_component<physics::BoxCollider>()->size = {2 * kFloorHalf, 1, 2 * kFloorHalf};
    for (const Crate& c : scene.crates) {
        auto* o = w.create_object("Crate");
        o->transform().set_position({c.x, 1, c.z});
        o->transform().set_euler_angles({0, c.yaw_degrees, 0});
        o->add_component<physics::BoxCollider>()->size = {2, 2, 2};
    }
    for (const Body& b : scene.bodies) {
        auto* o = w.create_object("Body");
        o->transform().set_position({b.x, b.y, b.z});
        if (b.capsule) {
            auto* c = o->add_component<physics::CapsuleCollider>();
            c->radius = kCapsuleRadius;
            c->height = kCapsuleHeight;
        } else {
            o->add_component<physics::SphereCollider>()->radius = kSphereRadius;
        }
        o->add_component<physics::Rigidbody>();
    }
}

void BM_Step(benchmark::State& state) {
    engine::World w;
    populate(w, make_scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    w.run_frames(120);  // let the bodies land: a resting level is the common case
    for (auto _ : state) w.tick();
    state.counters["contacts"] =
        static_cast<double>(w.service<physics::PhysicsWorld>().contact_count());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Step)
    ->Args({100, 20})
    ->Args({400, 50})
    ->Args({1000, 100})
    ->Args({4000, 400})
    ->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    engine::World w;
    populate(w, make_scene(static_cast<int>(state.range(0)), 0));
    auto& physics = w.service<physics::PhysicsWorld>();
    const auto rays = make_rays();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ % rays.size()];
        auto hit = physics.raycast({kEyeX, kEyeY, kEyeZ}, {r.dx, r.dy, r.dz}, kRayLength);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Raycast)->Arg(100)->Arg(1000)->Arg(10000);

// A level's corridors: parallel walls of 4 m segments, 3 m apart, and a ray down the middle
// of each corridor to the far end, as a view along a corridor casts. No wall is crossed
// before the end wall, so the figure is the cost of the boxes the ray opens on its way: a tree
// grouping the two sides of a corridor into one box makes every such box one to open.
void BM_RaycastDownACorridor(benchmark::State& state) {
    engine::World w;
    const int corridors = static_cast<int>(state.range(0));
    constexpr int kSegments = 25;
    constexpr float kSegment = 4, kWidth = 3;
    for (int c = 0; c <= corridors; ++c)
        for (int k = 0; k < kSegments; ++k) {
            auto* o = w.create_object("Wall");
            o->transform().set_position(
                {static_cast<float>(c) * kWidth, 1.5f, (static_cast<float>(k) + 0.5f) * kSegment});
            o->add_component<physics::BoxCollider>()->size = {0.2f, 3, kSegment};
        }
    auto* end = w.create_object("End");
    end->transform().set_position(
        {static_cast<float>(corridors) * kWidth * 0.5f, 1.5f, kSegments * kSegment + 0.5f});
    end->add_component<physics::BoxCollider>()->size = {static_cast<float>(corridors) * kWidth, 3,
                                                        1};
    auto& physics = w.service<physics::PhysicsWorld>();
    int i = 0;
    for (auto _ : state) {
        const float x = (static_cast<float>(i++ % corridors) + 0.5f) * kWidth;
        benchmark::DoNotOptimize(physics.raycast({x, 1.6f, 0.5f}, {0.01f, -0.002f, 1}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastDownACorridor)->Arg(4)->Arg(16);

// A sphere swept like a thrown grenade, through the same crowd the rays cross.
void BM_SphereCast(benchmark::State& state) {
    engine::World w;
    populate(w, make_scene(static_cast<int>(state.range(0)), 0));
    auto& physics = w.service<physics::PhysicsWorld>();
    const auto rays = make_rays();
    const physics::Shape ball =
        physics::RoundShape{{kEyeX, kEyeY, kEyeZ}, {kEyeX, kEyeY, kEyeZ}, 0.1f};
    std::size_t i = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ % rays.size()];
        benchmark::DoNotOptimize(physics.shape_cast(ball, {r.dx, r.dy, r.dz}, 30));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SphereCast)->Arg(1000)->Arg(10000);

// A level's objects, one collider each, joining the physics world as the level loads and
// leaving it as the level is unloaded. Should grow linearly with the count. The same objects
// without colliders tell the engine's share apart; with a ray cast right after the load, the
// colliders are placed in the trees before they leave.
void scene_load(benchmark::State& state, bool with_colliders, bool query = false) {
    const Scene scene = make_scene(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<engine::World>();
        w->service<physics::PhysicsWorld>();
        state.ResumeTiming();
        for (const Crate& c : scene.crates) {
            auto* o = w->create_object("Crate");
            o->transform().set_position({c.x, 1, c.z});
            if (with_colliders) o->add_component<physics::BoxCollider>()->size = {2, 2, 2};
        }
        if (query)
            benchmark::DoNotOptimize(
                w->service<physics::PhysicsWorld>().raycast({kEyeX, kEyeY, kEyeZ}, {0, 0, 1}));
        for (auto* o : w->root_objects()) o->set_active(false);  // leaving, one by one
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_SceneLoad(benchmark::State& state) {
    scene_load(state, true);
}
void BM_SceneLoadThenRaycast(benchmark::State& state) {
    scene_load(state, true, true);
}
void BM_SceneLoadWithoutColliders(benchmark::State& state) {
    scene_load(state, false);
}
BENCHMARK(BM_SceneLoad)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_SceneLoadThenRaycast)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_SceneLoadWithoutColliders)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
