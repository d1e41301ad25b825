// Frame cost of the GL ES renderer on this machine's software rasteriser, offscreen: the
// level-20 mission frame against a menu frame (clear plus UI), heap allocations in a steady
// frame, and the cold start to the first drawn title frame.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "apps/adgame/front_end.hpp"
#include "apps/adgame/session.hpp"

// The replaced operators below pair malloc with free on purpose; GCC cannot see that through
// the inlining and warns about the pairing.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Counts every heap allocation of the process, so a frame's share can be read off.
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

struct Run {
    std::filesystem::path data = std::filesystem::temp_directory_path() / "adgame-bench-render";
    std::unique_ptr<adgame::Session> session;
    std::unique_ptr<adgame::FrontEnd> front;

    explicit Run(int w = 1280, int h = 720) {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        adgame::SessionOptions o;
        o.content_dir = ADGAME_CONTENT_DIR;
        o.assets_dir = ADGAME_ASSETS_DIR;
        o.data_dir = data;
        o.reachability = device::Reachability::NotReachable;
        session = std::make_unique<adgame::Session>(std::move(o));
        adgame::FrontEndOptions fo;
        fo.width = w;
        fo.height = h;
        fo.offscreen = true;
        fo.content_dir = ADGAME_CONTENT_DIR;
        std::string error;
        front = adgame::FrontEnd::open(*session, fo, error);
        if (!front || !session->start()) std::abort();
    }
    ~Run() {
        front.reset();
        session.reset();
        std::filesystem::remove_all(data);
    }
    void go(const std::string& scene, int level) {
        session->device().settings().set_int("LevelIndex", level);
        session->device().settings().set_int("MaxPlayed", 20);
        session->world().load_scene_now(scene);
        session->advance_frames(60);
    }
};

void frame(benchmark::State& state, const char* scene) {
    Run run;
    run.go(scene, 20);
    for (int i = 0; i < 5; ++i) run.front->draw_and_wait();  // warm: textures, buffers, glyphs
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        run.front->draw_and_wait();
        allocations += g_allocations.load() - before;
    }
    const auto& s = run.front->frame_stats();
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["instances"] = s.instances;
    state.counters["cameras"] = s.cameras;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_Level20GameplayFrame(benchmark::State& state) {
    frame(state, "Gameplay");
}
void BM_MenuFrameClearPlusUi(benchmark::State& state) {
    frame(state, "Main Menu");
}

void BM_ColdStartToFirstTitleFrame(benchmark::State& state) {
    for (auto _ : state) {
        Run run;
        run.front->draw_and_wait();
    }
}

BENCHMARK(BM_Level20GameplayFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MenuFrameClearPlusUi)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ColdStartToFirstTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
