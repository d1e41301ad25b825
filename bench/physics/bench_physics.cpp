// Cost of one physics step and of ray casts, at the object counts of a busy level: the figures
// tell how much of a 16 ms frame the physics hook takes on the device.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/engine/world.hpp"
#include "platform/physics/physics.hpp"

namespace {

using engine::Vec3;

// A floor, `statics` scenery boxes spread over it and `bodies` bodies resting or falling.
void populate(engine::World& w, int statics, int bodies) {
    std::mt19937 gen(2026);
    std::uniform_real_distribution<float> spread(-50, 50), turn(0, 360);
    auto* floor = w.create_object("Floor");
    floor->transform().set_position({0, -0.5f, 0});
    floor->add_component<physics::BoxCollider>()->size = {120, 1, 120};
    for (int i = 0; i < statics; ++i) {
        auto* o = w.create_object("Crate");
        o->transform().set_position({spread(gen), 1, spread(gen)});
        o->transform().set_euler_angles({0, turn(gen), 0});
        o->add_component<physics::BoxCollider>()->size = {2, 2, 2};
    }
    for (int i = 0; i < bodies; ++i) {
        auto* o = w.create_object("Body");
        o->transform().set_position({spread(gen), 1.0f + static_cast<float>(i % 5), spread(gen)});
        if (i % 2) {
            auto* c = o->add_component<physics::CapsuleCollider>();
            c->radius = 0.4f;
            c->height = 1.8f;
        } else {
            o->add_component<physics::SphereCollider>()->radius = 0.3f;
        }
        o->add_component<physics::Rigidbody>();
    }
}

void BM_Step(benchmark::State& state) {
    engine::World w;
    populate(w, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    w.run_frames(120);  // let the bodies land: a resting level is the common case
    for (auto _ : state) w.tick();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Step)
    ->Args({100, 20})
    ->Args({400, 50})
    ->Args({1000, 100})
    ->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    engine::World w;
    populate(w, static_cast<int>(state.range(0)), 0);
    auto& physics = w.service<physics::PhysicsWorld>();
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> dir(-1, 1);
    std::vector<Vec3> dirs(256);
    for (auto& d : dirs) d = {dir(gen), dir(gen) * 0.2f, dir(gen)};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(physics.raycast({0, 1.6f, 0}, dirs[i++ % dirs.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Raycast)->Arg(100)->Arg(400)->Arg(1000);

}  // namespace
