// Frame cost of the GL ES renderer on this machine's software rasteriser, offscreen: the
// level-20 mission frame against a menu frame (clear plus UI), heap allocations in a steady
// frame, and the cold start to the first drawn title frame.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <chrono>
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

double process_cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Run {
    std::filesystem::path data = std::filesystem::temp_directory_path() / "adgame-bench-render";
    std::unique_ptr<adgame::Session> session;
    std::unique_ptr<adgame::FrontEnd> front;

    explicit Run(int w = 1280, int h = 720, render::Quality quality = render::Quality::Medium) {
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
        fo.quality = quality;
        if (const char* dir = std::getenv("ADGAME_BENCH_FRAMES")) fo.screenshot_dir = dir;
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

void frame(benchmark::State& state, const char* scene,
           render::Quality quality = render::Quality::Medium) {
    Run run(1280, 720, quality);
    run.go(scene, 20);
    for (int i = 0; i < 5; ++i) run.front->draw_and_wait();  // warm: textures, buffers, glyphs
    long allocations = 0;
    double cpu_ms = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        const double cpu_before = process_cpu_ms();
        run.front->draw_and_wait();
        cpu_ms += process_cpu_ms() - cpu_before;
        allocations += g_allocations.load() - before;
    }
    // A look at the frame being measured: ADGAME_BENCH_FRAMES=DIR writes it there as a PNG.
    if (std::getenv("ADGAME_BENCH_FRAMES")) {
        std::string error;
        if (!run.front->screenshot(scene, error)) state.SkipWithError(error.c_str());
    }
    const auto& s = run.front->frame_stats();
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["instances"] = s.instances;
    state.counters["cameras"] = s.cameras;
    // The rasteriser's threads included: less sensitive to a busy machine than the wall time.
    state.counters["process_cpu_ms"] = cpu_ms / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// The argument is the quality level: 0 low, 1 medium, 2 high.
void BM_Level20GameplayFrame(benchmark::State& state) {
    frame(state, "Gameplay", render::quality_from_setting(static_cast<int>(state.range(0))));
}
void BM_MenuFrameClearPlusUi(benchmark::State& state) {
    frame(state, "Main Menu");
}

// From nothing to the title frame finished: the window, the GL context, the renderer, the
// session and the first frame. Shutting down again is not part of starting, so it is not timed.
// The first start of the process also loads the GL driver's libraries, which later starts find
// loaded; it is kept apart as first_start_ms, the figure a player's launch pays.
void BM_ColdStartToFirstTitleFrame(benchmark::State& state) {
    static double first_start_ms = -1;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        auto run = std::make_unique<Run>();
        run->front->draw_and_wait();
        if (first_start_ms < 0)
            first_start_ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                    .count();
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    state.counters["first_start_ms"] = first_start_ms;
}

BENCHMARK(BM_Level20GameplayFrame)
    ->ArgName("quality")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_MenuFrameClearPlusUi)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ColdStartToFirstTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
