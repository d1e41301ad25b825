// Frame costs of the engine beside the simplest code doing the same work, so the ratio shows
// how close the engine comes to the limit:
//   - one frame of 10,000 active components with an update, beside a plain vector of objects
//     with a virtual call (target: at most 50 us a frame and at most 2x the plain loop);
//   - one frame with 1,000 running timed sequences each awaiting a scaled wait, beside a plain
//     array of timers (target: at most 50 us a frame);
//   - loading a 1,000-object scene from JSON (target: at most 10 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/engine/plain_loop.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/world.hpp"

namespace {

struct Mover : engine::Component {
    float speed = 1;
    float acc = 0;
    static void describe(engine::Describer<Mover>& d) { d.field("speed", &Mover::speed); }
    void update() override { acc += speed; }
};

void register_types() {
    if (!engine::TypeRegistry::global().find("Mover"))
        engine::TypeRegistry::global().add<Mover>("Mover");
}

void BM_PlainVirtualLoop_10k(benchmark::State& state) {
    auto objs = plain::make_movers(10000);
    for (auto _ : state) {
        plain::update_all(objs);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainVirtualLoop_10k)->Unit(benchmark::kMicrosecond);

void BM_EngineFrame_10kComponents(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < 10000; ++i) world.create_object("m")->add_component<Mover>();
    world.tick();  // starts everything
    for (auto _ : state) {
        world.tick();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EngineFrame_10kComponents)->Unit(benchmark::kMicrosecond);

void BM_PlainTimers_1k(benchmark::State& state) {
    std::vector<double> deadlines(1000);
    for (std::size_t i = 0; i < deadlines.size(); ++i) deadlines[i] = 1e9 + static_cast<double>(i);
    double now = 0;
    int fired = 0;
    for (auto _ : state) {
        now += 1.0 / 60.0;
        for (double d : deadlines)
            if (now >= d) ++fired;
        benchmark::DoNotOptimize(fired);
    }
}
BENCHMARK(BM_PlainTimers_1k)->Unit(benchmark::kMicrosecond);

engine::Routine long_wait() {
    co_await engine::wait_seconds(1e9);
}

void BM_EngineFrame_1kSequences(benchmark::State& state) {
    engine::World world;
    auto* o = world.create_object("host");
    auto* host = o->add_component<Mover>();
    for (int i = 0; i < 1000; ++i) host->start_coroutine(long_wait());
    world.tick();
    for (auto _ : state) world.tick();
    state.counters["sequences"] = static_cast<double>(world.scheduler().running_count());
}
BENCHMARK(BM_EngineFrame_1kSequences)->Unit(benchmark::kMicrosecond);

void BM_LoadScene_1kObjects(benchmark::State& state) {
    register_types();
    auto dir = std::filesystem::temp_directory_path() / "bench-engine-scene";
    std::filesystem::create_directories(dir / "scenes");
    {
        engine::Json objects = engine::Json::array();
        for (int i = 0; i < 1000; ++i)
            objects.push_back({{"id", "o" + std::to_string(i)},
                               {"name", "Obj" + std::to_string(i)},
                               {"position", {i, 0, 0}},
                               {"components", {{{"type", "Mover"}, {"speed", 2}}}}});
        std::ofstream(dir / "scenes" / "big.json") << engine::Json{{"objects", objects}}.dump();
        std::ofstream(dir / "scenes.json")
            << R"({"scenes": [{"name": "Big", "file": "scenes/big.json"}]})";
    }
    engine::World world{engine::WorldConfig{dir.string(), nullptr, nullptr}};
    for (auto _ : state) {
        if (!world.load_scene_now("Big")) state.SkipWithError("load failed");
    }
    state.counters["objects"] = static_cast<double>(world.object_count());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene_1kObjects)->Unit(benchmark::kMillisecond);

}  // namespace
