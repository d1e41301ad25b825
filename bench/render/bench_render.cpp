// Frame cost of the GL ES renderer on this machine's software rasteriser, offscreen: the
// level-20 mission frame against a menu frame (clear plus UI), heap allocations in a steady
// frame, and the cold start to the first drawn title frame. Also what the HUD and the phone's
// touch controls add to a played level-20 frame (target: at most 0.3 ms, no allocation; the
// HudCost case measures it with both sides in one run), and
// that a Fire press shows its muzzle flash in the next drawn frame (target: frames_to_flash 1).
// Memory as the whole process sees it (the driver's share included, which operator new never
// sees): the peak resident size, and how much a run of level-20 frames on the runner's own
// frame path (no wait of the benchmark's) adds to the resident size (target: nothing to speak
// of; a frame path that never waits for the rasteriser piles the driver's queue up by megabytes
// a frame).

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include "apps/adgame/front_end.hpp"
#include "apps/adgame/session.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/ui.hpp"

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

double thread_cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double peak_resident_mb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

double resident_mb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

struct Run {
    std::filesystem::path data = std::filesystem::temp_directory_path() / "adgame-bench-render";
    std::unique_ptr<adgame::Session> session;
    std::unique_ptr<adgame::FrontEnd> front;

    explicit Run(int w = 1280, int h = 720, render::Quality quality = render::Quality::Medium,
                 bool touch = false) {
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
        fo.touch = touch;
        fo.quality = quality;
        if (const char* dir = std::getenv("ADGAME_BENCH_FRAMES")) fo.screenshot_dir = dir;
        auto opened = adgame::FrontEnd::open(*session, fo);
        if (!opened || !session->start()) std::abort();
        front = std::move(*opened);
    }
    ~Run() {
        front.reset();
        session.reset();
        std::filesystem::remove_all(data);
    }
    void go(const std::string& scene, int level) {
        session->device().settings().set_int("LevelIndex", level);
        session->device().settings().set_int("MaxPlayed", 20);
        if (!session->world().load_scene_now(scene)) std::abort();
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
        if (auto written = run.front->screenshot(scene); !written)
            state.SkipWithError(written.error().c_str());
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
    state.counters["peak_MB"] = peak_resident_mb();
}

// The argument is the quality level: 0 low, 1 medium, 2 high.
void BM_Level20GameplayFrame(benchmark::State& state) {
    frame(state, "Gameplay", render::quality_from_setting(static_cast<int>(state.range(0))));
}
void BM_MenuFrameClearPlusUi(benchmark::State& state) {
    frame(state, "Main Menu");
}

// Level-20 frames the way the offscreen runner plays them: tick, draw, present, next frame.
void BM_Level20RunnerFramesResidentGrowth(benchmark::State& state) {
    Run run;
    run.go("Gameplay", 20);
    const double before = resident_mb();
    for (auto _ : state) run.session->advance_frames(1);
    state.counters["growth_MB"] = resident_mb() - before;
    state.counters["peak_MB"] = peak_resident_mb();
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

// A played frame of level 20 (the objective read, the game running): the game's frame and
// its drawing, on a phone's layout, with the HUD and touch controls on or switched off.
// `off` names what is switched off: nothing, the touch controls, or the whole canvas.
void played_frame(benchmark::State& state, const char* off) {
    Run run(1280, 720, render::Quality::Medium, true);
    run.go("Gameplay", 20);
    if (!ui::click_by_name(run.session->world(), "Ok")) std::abort();
    run.session->advance_frames(5);
    if (off)
        if (auto* o = run.session->world().find(off)) o->set_active(false);
    for (int i = 0; i < 5; ++i) run.session->advance_frames(1);
    long allocations = 0;
    double cpu_ms = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        const double cpu_before = process_cpu_ms();
        run.session->advance_frames(1);  // the game's frame, then its drawing
        run.front->wait();
        cpu_ms += process_cpu_ms() - cpu_before;
        allocations += g_allocations.load() - before;
    }
    state.counters["process_cpu_ms"] = cpu_ms / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["draw_calls"] = run.front->frame_stats().draw_calls;
}
void BM_Level20PlayedFrame_HudAndTouch(benchmark::State& state) {
    played_frame(state, nullptr);
}
void BM_Level20PlayedFrame_HudOnly(benchmark::State& state) {
    played_frame(state, "TouchControls");
}
void BM_Level20PlayedFrame_NoHud(benchmark::State& state) {
    played_frame(state, "Canvas");
}

// What the HUD and touch controls cost, measured in one run so that the machine's load falls
// on both sides alike: blocks of played frames with the canvas shown and hidden in turn, the
// first frames after each switch left out, and the medians of each side's frames compared.
// hud_main_ms is the game thread's CPU (the target: at most 0.3 ms), hud_raster_ms the whole
// process's (the rasteriser's threads included), hud_draw_calls what the canvas adds.
void BM_Level20PlayedFrame_HudCost(benchmark::State& state) {
    Run run(1280, 720, render::Quality::Medium, true);
    run.go("Gameplay", 20);
    if (!ui::click_by_name(run.session->world(), "Ok")) std::abort();
    run.session->advance_frames(5);
    engine::GameObject* canvas = run.session->world().find("Canvas");
    if (!canvas) std::abort();
    constexpr int kBlock = 24, kSettle = 4;
    std::vector<double> main_ms[2], process_ms[2];
    for (auto& v : main_ms) v.reserve(4096);
    for (auto& v : process_ms) v.reserve(4096);
    int draw_calls[2] = {0, 0};
    int frame = 0;
    for (auto _ : state) {
        const int block = frame / kBlock, in_block = frame % kBlock;
        const int shown = block % 2 == 0 ? 1 : 0;
        if (in_block == 0) canvas->set_active(shown == 1);
        const double main_before = thread_cpu_ms(), process_before = process_cpu_ms();
        run.session->advance_frames(1);
        run.front->wait();
        if (in_block >= kSettle && main_ms[shown].size() < main_ms[shown].capacity()) {
            main_ms[shown].push_back(thread_cpu_ms() - main_before);
            process_ms[shown].push_back(process_cpu_ms() - process_before);
            draw_calls[shown] = run.front->frame_stats().draw_calls;
        }
        ++frame;
    }
    state.counters["hud_main_ms"] = median(main_ms[1]) - median(main_ms[0]);
    state.counters["hud_raster_ms"] = median(process_ms[1]) - median(process_ms[0]);
    state.counters["main_ms_no_hud"] = median(main_ms[0]);
    state.counters["hud_draw_calls"] = draw_calls[1] - draw_calls[0];
}

// A left click through SDL's queue, as the desktop player fires, to the first frame drawn with
// the muzzle flash on: frames_to_flash counts the frames drawn after the press until then.
void BM_FirePressToMuzzleFlash(benchmark::State& state) {
    Run run;
    // The player's own press alone: no assisted fire lighting the flash by itself.
    run.session->device().settings().set_int("AimAssist", 0);
    run.go("Gameplay", 20);
    if (!ui::click_by_name(run.session->world(), "Ok")) std::abort();
    run.session->advance_frames(5);  // the mouse looks and fires once a frame of play is drawn
    auto flash_on = [&] { return run.session->world().find("MuzzleFlash") != nullptr; };
    double frames = 0, worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        while (flash_on()) run.session->advance_frames(1);
        run.session->advance_frames(30);  // the pistol ready again, its magazine full
        for (auto* w : run.session->world().find_objects_of_type<shooter::Weapon>()) w->ammo = 12;
        state.ResumeTiming();
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&e);
        }
        int n = 0;
        do {
            run.session->advance_frames(1);  // pumps, plays and draws one frame
            ++n;
        } while (!flash_on() && n < 10);
        frames += n;
        worst = std::max(worst, static_cast<double>(n));
    }
    state.counters["frames_to_flash"] = frames / static_cast<double>(state.iterations());
    state.counters["worst_frames_to_flash"] = worst;
}

BENCHMARK(BM_Level20GameplayFrame)
    ->ArgName("quality")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Level20PlayedFrame_HudAndTouch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Level20PlayedFrame_HudOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Level20PlayedFrame_NoHud)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Level20PlayedFrame_HudCost)->Unit(benchmark::kMillisecond)->Iterations(960);
BENCHMARK(BM_FirePressToMuzzleFlash)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MenuFrameClearPlusUi)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Level20RunnerFramesResidentGrowth)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ColdStartToFirstTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
