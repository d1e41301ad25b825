// The game's figures:
//   - one frame of level 20 in full fight (target: at most 30 us): the objective read, every
//     enemy alerted by the player's shot, perceiving, finding its way and in cover; with the
//     heap allocations counted over the measured frames (target: none);
//   - loading the mission scene with its twenty levels (target: at most 50 ms), and that load
//     with the first frame of level 20, which builds the level's place;
//   - one frame of the mission scene with level 20 on and every enemy alive (target: at most
//     15 us a frame, engine and game logic, headless, and no heap allocation in a steady
//     frame: the counter allocations_per_frame);
//   - cold start to the title screen's first frame (target: at most 50 ms), as a fresh
//     process (exec, start-up, first frame, exit) and inside a running process, headless;
//     and drawn offscreen as a player sees it (target: at most 200 ms to the first frame);
//   - peak memory of the three-level playthrough that `make run` plays (target: at most
//     40 MB), as the peak resident size of the runner process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "apps/adgame/session.hpp"
#include "apps/publisher-server/publisher_server.hpp"
#include "bench/game/allocation_counter.hpp"
#include "game/mission/game_manager.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/ui.hpp"
#include "tests/support/sealed_documents.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path scratch_dir() {
    std::string pattern = (fs::temp_directory_path() / "adgame-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

struct Child {
    int status = -1;
    rusage usage{};
    double seconds = 0;
};

Child spawn_runner(std::vector<std::string> args) {
    args.insert(args.begin(), ADGAME_BINARY);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Child c;
    pid_t pid = 0;
    auto t0 = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        wait4(pid, &status, 0, &c.usage);
        c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    posix_spawn_file_actions_destroy(&actions);
    return c;
}

// A headless session without a network whose next mission is level 20.
std::unique_ptr<adgame::Session> level20_session() {
    adgame::SessionOptions o;
    o.content_dir = ADGAME_CONTENT_DIR;
    o.assets_dir = ADGAME_ASSETS_DIR;
    o.reachability = device::Reachability::NotReachable;
    auto s = std::make_unique<adgame::Session>(std::move(o));
    s->device().settings().set_int("LevelIndex", 20);
    return s;
}

void BM_GameplayFrame_Level20AllEnemiesAlive(benchmark::State& state) {
    const auto session = level20_session();
    adgame::Session& s = *session;
    if (!s.world().load_scene_now("Gameplay")) {
        state.SkipWithError(("the mission scene did not load: " + s.world().last_error()).c_str());
        return;
    }
    s.advance_seconds(8);  // the objective types itself out; OK lets the level run
    ui::click_by_name(s.world(), "Ok");
    s.advance_frames(3);
    // The figure is about a mission in full swing: the player must outlive the enemies' fire.
    auto* player = s.world().find_object_of_type<shooter::FPSPlayer>();
    if (!player) {
        state.SkipWithError("no player in the mission scene");
        return;
    }
    player->health = player->max_health = 1e12f;
    auto enemies = [&] {
        int n = 0;
        for (auto* e : s.world().find_objects_of_type<shooter::EnemyAI>()) n += e->dead() ? 0 : 1;
        return n;
    };
    const int alive = enemies();
    s.world().tick();  // the first timed frame should not pay for warming anything up
    const std::size_t allocations_before = bench::allocation_count();
    bench::begin_allocation_trace();
    for (auto _ : state) s.world().tick();
    bench::end_allocation_trace();
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::allocation_count() - allocations_before) /
        static_cast<double>(state.iterations());
    state.counters["enemies_alive"] = alive;
    state.counters["enemies_alive_after"] = enemies();
    state.counters["objects"] = static_cast<double>(s.world().object_count());
}
BENCHMARK(BM_GameplayFrame_Level20AllEnemiesAlive)->Unit(benchmark::kMicrosecond);

void BM_GameplayFrame_Level20InFullFight(benchmark::State& state) {
    const auto session = level20_session();
    adgame::Session& s = *session;
    if (!s.world().load_scene_now("Gameplay")) {
        state.SkipWithError(("the mission scene did not load: " + s.world().last_error()).c_str());
        return;
    }
    s.advance_seconds(8);  // the objective types itself out
    ui::click_by_name(s.world(), "Ok");
    auto* player = s.world().find_object_of_type<shooter::FPSPlayer>();
    if (!player) {
        state.SkipWithError("no player in the mission scene");
        return;
    }
    player->health = player->max_health = 1e12f;
    // In the middle of the level, one shot fired: everyone within earshot comes for the player.
    const auto start = game::GameManager::instance->start_markers[20]->transform().position();
    player->transform().set_position(start + engine::Vec3{0, 0, 55});
    player->input.fire_press = true;
    s.advance_seconds(4);
    int engaged = 0, in_cover = 0;
    for (auto* e : s.world().find_objects_of_type<shooter::EnemyAI>()) {
        engaged += e->state() != shooter::EnemyAI::State::Idle ? 1 : 0;
        in_cover += e->state() == shooter::EnemyAI::State::Cover ? 1 : 0;
    }
    s.advance_frames(60);  // every path planned, every list at its size
    const std::size_t before = bench::allocation_count();
    std::uint64_t frames = 0;
    bench::begin_allocation_trace();
    for (auto _ : state) {
        s.world().tick();
        ++frames;
    }
    bench::end_allocation_trace();
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::allocation_count() - before) /
        static_cast<double>(frames ? frames : 1);
    state.counters["enemies_engaged"] = engaged;
    state.counters["enemies_taking_cover"] = in_cover;
}
BENCHMARK(BM_GameplayFrame_Level20InFullFight)->Unit(benchmark::kMicrosecond);

// Loads the "Gameplay" scene with level 20 chosen; with the first frame, the mission manager
// also switches level 20 on: its place is built from its template and its walkable grid baked.
void scene_load(benchmark::State& state, bool with_first_frame) {
    const auto session = level20_session();
    adgame::Session& s = *session;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!s.world().load_scene_now("Gameplay")) {
            state.SkipWithError(s.world().last_error().c_str());
            return;
        }
        if (with_first_frame) s.world().tick();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["objects"] = static_cast<double>(s.world().object_count());
}

void BM_SceneLoad_Gameplay(benchmark::State& state) {
    scene_load(state, false);
}
BENCHMARK(BM_SceneLoad_Gameplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SceneLoad_GameplayAndLevel20Start(benchmark::State& state) {
    scene_load(state, true);
}
BENCHMARK(BM_SceneLoad_GameplayAndLevel20Start)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Inside a process that has already started once: device, world, title scene, first frame.
// Tearing the run down is not part of starting it, so only the start is timed.
void BM_ColdStart_TitleFirstFrame_InProcess(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        adgame::SessionOptions o;
        o.content_dir = ADGAME_CONTENT_DIR;
        o.assets_dir = ADGAME_ASSETS_DIR;
        o.reachability = device::Reachability::NotReachable;
        auto s = std::make_unique<adgame::Session>(std::move(o));
        if (auto started = s->start(); !started) {
            state.SkipWithError(started.error().c_str());
            return;
        }
        s->advance_frames(1);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

// A fresh process of the runner: exec, start-up, the title screen's first frame, exit.
void BM_ColdStart_TitleFirstFrame_Process(benchmark::State& state) {
    const fs::path dir = scratch_dir();
    const fs::path scenario = dir / "first_frame.json";
    std::ofstream(scenario)
        << R"({"steps": [{"expect_scene": "Main Menu"}, {"advance_frames": 1}]})";
    for (auto _ : state) {
        Child c = spawn_runner({"--scenario", scenario.string(), "--reachability", "none"});
        if (c.status != 0) {
            state.SkipWithError("the runner failed");
            break;
        }
        state.SetIterationTime(c.seconds);
    }
    fs::remove_all(dir);
}
// The runner with its log on a pipe: the time from the spawn to the first log line holding
// `marker` (0 when none came), and the whole run's.
struct Marked {
    int status = -1;
    double to_marker = 0, seconds = 0;
};

Marked spawn_runner_until(std::vector<std::string> args, const std::string& marker) {
    args.insert(args.begin(), ADGAME_BINARY);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Marked m;
    int fds[2];
    if (::pipe(fds) != 0) return m;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string seen;
    char buf[4096];
    for (ssize_t n; spawned && (n = ::read(fds[0], buf, sizeof buf)) > 0;) {
        if (m.to_marker > 0) continue;
        seen.append(buf, static_cast<std::size_t>(n));
        if (seen.find(marker) != std::string::npos)
            m.to_marker =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    ::close(fds[0]);
    if (spawned) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return m;
}

// The same with the frames drawn as a player sees them, at the reference phone's size: the GL
// context, the renderer's programs, the title's first frame on the software rasteriser. Timed
// to the log line the scenario writes once `frames` frames are drawn (1: the title's first
// frame; 2: the first with its backdrop level); `whole_ms` is the run with its exit.
void BM_ColdStart_TitleFirstFrame_Offscreen(benchmark::State& state) {
    const fs::path dir = scratch_dir();
    const fs::path scenario = dir / "first_frames.json";
    std::ofstream(scenario) << R"({"steps": [{"expect_scene": "Main Menu"}, {"advance_frames": )"
                            << state.range(0) << R"(}, {"log": "frames drawn"}]})";
    double whole = 0;
    for (auto _ : state) {
        // The first frame is measured to its present (the sound device opens after it); the
        // second to the scenario's note once it is drawn.
        const Marked m = spawn_runner_until(
            {"--offscreen", "--size", "1280x720", "--scenario", scenario.string(), "--reachability",
             "none"},
            state.range(0) == 1 ? "window: first frame shown" : "scenario note: frames drawn");
        if (m.status != 0 || m.to_marker <= 0) {
            state.SkipWithError("the runner failed");
            break;
        }
        state.SetIterationTime(m.to_marker);
        whole += m.seconds;
    }
    state.counters["whole_ms"] =
        benchmark::Counter(whole * 1000, benchmark::Counter::kAvgIterations);
    fs::remove_all(dir);
}
BENCHMARK(BM_ColdStart_TitleFirstFrame_Offscreen)
    ->ArgName("frames")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_ColdStart_TitleFirstFrame_Process)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_ColdStart_TitleFirstFrame_InProcess)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The three-level playthrough of `make run`, publisher server included, once. The server
// takes a free port, with documents sealed for it: a game or test holding the build's own
// port must not decide this figure.
void BM_PeakMemory_ThreeLevelPlaythrough(benchmark::State& state) {
    publisher::PublisherServer server;
    publisher::ServerOptions so;
    so.port = 0;
    so.log = [](const std::string&) {};
    const fs::path dir = scratch_dir();
    // Documents name the port, and the port is known once the server listens: the server
    // reads its folder at each request, so it is filled after the start.
    fs::create_directories(dir / "publisher");
    auto started = server.start(dir / "publisher", so);
    if (!started) {
        state.SkipWithError(started.error().c_str());
        fs::remove_all(dir);
        return;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(*started);
    testsupport::write_publisher_folder(dir / "publisher", base);
    testsupport::write_packaged_assets(dir / "assets", base);
    const std::string scenario = std::string(ADGAME_SOURCE_DIR) + "/content/scenarios/main.json";
    Child c;
    for (auto _ : state) {
        c = spawn_runner({"--scenario", scenario, "--assets", (dir / "assets").string()});
        state.SetIterationTime(c.seconds);
    }
    server.stop();
    fs::remove_all(dir);
    if (c.status != 0) state.SkipWithError("the playthrough failed");
    state.counters["peak_MB"] =
        static_cast<double>(c.usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}
BENCHMARK(BM_PeakMemory_ThreeLevelPlaythrough)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
