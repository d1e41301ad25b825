// adgame: the game headless on the virtual clock, driven by a scenario script, or shown in a
// window (--window) or drawn with no display at all (--offscreen).
//
// Exit status: 0 when every step of the scenario held (or the unscripted run reached its
// time cap), 1 when a step failed or the first scene did not load, 2 when the command line or
// the scenario file was rejected before anything ran.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/adgame/front_end.hpp"
#include "apps/adgame/player.hpp"
#include "apps/adgame/report/fleet_report.hpp"
#include "apps/adgame/report/run_compare.hpp"
#include "apps/adgame/report/run_data.hpp"
#include "apps/adgame/report/run_recorder.hpp"
#include "apps/adgame/scenario.hpp"
#include "apps/adgame/session.hpp"
#include "platform/device/log.hpp"
#include "platform/sdk/ad_slot.hpp"

namespace {

// These values leave the process as its exit status, both from main and from the child processes
// that fleet starts, so scripts depend on the numbers and they must stay as they are.
enum ExitStatus : int { kPassed = 0, kFailed = 1, kUsage = 2 };

// The initial values are what a plain run uses, and capture_default_str copies several of them
// into the help text, so both change together. An empty string, an empty list or zero sessions
// means the option was not given; main, run and fleet test for that when they choose a mode or a
// fallback.
struct Flags {
    std::string scenario;
    std::string content = ADGAME_CONTENT_DIR;
    std::string assets;
    std::string ad_profile;
    std::string platform = "android";
    std::string reachability = "lan";
    std::uint64_t seed = 1;
    std::string data_dir;
    std::string log_file;
    std::vector<std::string> report_files;
    std::vector<std::string> compare;
    int sessions = 0;
    int jobs = 1;
    std::string lines_file;
    std::vector<std::string> aggregate;
    bool dump_settings = false;
    double max_seconds = 600;
    bool autoplay = false;
    bool window = false;
    bool offscreen = false;
    std::string size = "1280x720";
    // These two are no options of their own. main fills them from size through parse_size, and run
    // hands the numbers, not the text, to the front end.
    int width = 1280;
    int height = 720;
    std::string screenshot_dir;
    bool touch = false;
    bool debug_overlay = false;
    std::string quality;
};

// "WxH" with both sides between 16 and 8192 pixels.
bool parse_size(const std::string& text, int& w, int& h) {
    // The first x splits the text, and each half must be used up entirely by stoi. "1280x720" has
    // its x at 4, so the halves must consume 4 and 3 characters. "1280x720x2" fails because the
    // second half is 5 characters long and stoi stops after 3.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    // stoi throws on a half without digits, as in "x720", and on a number too large for int; both
    // end as a plain false. By then w may already have been overwritten, so a caller must not use
    // the outputs after a false.
    try {
        std::size_t used = 0;
        w = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        h = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1) return false;
    } catch (const std::exception&) {
        return false;
    }
    return w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

// Binds the options to the fields of f by reference. Parsing happens later, in main, so f must
// still be alive at that point.
void declare(CLI::App& app, Flags& f) {
    app.add_option(
        "--scenario", f.scenario,
        "Scenario file to play (docs/scenario.md); without one the game runs until --max-seconds");
    app.add_option("--content", f.content, "Content folder with scenes.json, scenes/ and prefabs/")
        ->capture_default_str();
    app.add_option(
        "--ad-profile", f.ad_profile,
        "Ad network behaviour: default, nofill, instant (content/profiles/NAME.json) or a file");
    app.add_option("--assets", f.assets,
                   "Packaged assets folder (default: the build's sealed assets)");
    app.add_option("--platform", f.platform, "Platform the game believes it runs on")
        ->check(CLI::IsMember({"android", "other"}))
        ->capture_default_str();
    app.add_option("--reachability", f.reachability, "Network reachability the phone reports")
        ->check(CLI::IsMember({"none", "carrier", "lan"}))
        ->capture_default_str();
    // The unsigned parse alone would wrap "-3" into a huge seed.
    app.add_option("--seed", f.seed, "Seed of the run's random source")
        ->check([](const std::string& v) {
            return v.rfind('-', 0) == 0 ? "expects a whole number, 0 or more" : "";
        })
        ->capture_default_str();
    app.add_option(
        "--data-dir", f.data_dir,
        "Persistent data folder, kept after the run (default: a fresh temporary folder, removed)");
    app.add_option("--log", f.log_file, "Also append the log to this file");
    // Each use of the option takes one file name, and TakeAll collects repeated uses into the list
    // instead of treating the repetition as an error. The modes that write a single page check the
    // list's size themselves.
    app.add_option("--report", f.report_files,
                   "Write the run report to this file at exit: FILE.json as data (with the "
                   "run's metadata and journal), any other name as one self-contained HTML page; "
                   "may be given more than once. With --compare, the comparison page")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--compare", f.compare,
                   "Compare two runs' data files (A.json B.json) into the --report page instead "
                   "of running the game")
        ->expected(2);
    // The range applies to a value that was typed, so zero cannot be asked for. main relies on
    // this and reads zero as "not a multi-session run".
    app.add_option("--sessions", f.sessions,
                   "Play this many sessions headless, seeds --seed, --seed+1, ..., each in its own "
                   "process, and write one aggregate --report page")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--jobs", f.jobs, "Sessions played at the same time (with --sessions)")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    app.add_option("--lines", f.lines_file,
                   "With --sessions: the file of per-session reports, one JSON line each "
                   "(default: the --report file with the extension .jsonl)");
    app.add_option("--aggregate", f.aggregate,
                   "Sum JSON-lines files of sessions (concatenated in order) into the --report "
                   "page instead of running the game")
        ->expected(1, 1000000);
    app.add_flag("--autoplay", f.autoplay,
                 "Let the autoplay player play every mission the run reaches");
    app.add_flag("--dump-settings", f.dump_settings,
                 "Print the settings store as JSON on stdout at exit");
    app.add_option("--max-seconds", f.max_seconds, "Cap on the clock time of the whole run")
        ->capture_default_str();
    app.add_flag("--window", f.window,
                 "Show the game in a window (real clock; a scenario keeps the virtual one)");
    app.add_flag("--offscreen", f.offscreen, "Draw every frame with no display at all");
    app.add_option("--size", f.size, "Window or offscreen frame size, WxH")->capture_default_str();
    app.add_option("--screenshot-dir", f.screenshot_dir,
                   "Folder the scenario's screenshot steps write into (needed by a drawn run "
                   "that takes screenshots)");
    app.add_flag(
        "--touch", f.touch,
        "The phone's on-screen controls, in a window or offscreen; the mouse acts as a finger");
    app.add_flag("--debug-overlay", f.debug_overlay,
                 "In a window, show the mediation view from the start (F1 toggles it)");
    app.add_option("--quality", f.quality,
                   "Drawing quality for the run, overriding the GraphicsQuality setting")
        ->check(CLI::IsMember({"low", "medium", "high"}));
}

// Keeps the log's sinks attached for as long as main runs and detaches them on every path out.
class Sinks {
  public:
    // The log is global and outlives this object, so whatever add attached has to be taken off
    // again here. main returns from many places, and a destructor covers them without a call at
    // each one.
    ~Sinks() {
        for (auto& s : sinks_) device::Log::global().remove_sink(s);
    }
    // The sink is kept as well as attached, because remove_sink needs the same pointer later.
    // Attaching comes first, since the move leaves the parameter empty.
    void add(std::shared_ptr<device::LogSink> sink) {
        device::Log::global().add_sink(sink);
        sinks_.push_back(std::move(sink));
    }

  private:
    std::vector<std::shared_ptr<device::LogSink>> sinks_;
};

// One run. With `line`, the run's report as one JSON line (no journal) lands there too.
int run(const Flags& f, const adgame::Scenario* scenario, std::string* line = nullptr) {
    // Everything the session needs is copied out of the flags here, so f stays unchanged and fleet
    // can pass a modified copy for each of its sessions.
    adgame::SessionOptions options;
    options.content_dir = f.content;
    options.assets_dir = f.assets.empty() ? std::string(ADGAME_ASSETS_DIR) : f.assets;
    options.data_dir = f.data_dir;
    options.seed = f.seed;
    // Both lookups are dereferenced without a test. That holds because declare admits a fixed set
    // of names for each option; a name added there must also be known to the lookup.
    options.platform = *adgame::platform_named(f.platform);
    options.reachability = *adgame::reachability_named(f.reachability);
    options.max_seconds = f.max_seconds;
    options.ad_profile = f.ad_profile;
    options.autoplay = f.autoplay;
    const bool drawn = f.window || f.offscreen;
    // A person at a window plays in real time; a scenario stays as repeatable as headless.
    options.real_clock = f.window && !scenario;

    // Declared before the recorder and the front end, which are both built on the session. Locals
    // are destroyed in reverse order, so those two are gone before the session is.
    adgame::Session session(std::move(options));
    std::optional<adgame::report::RunRecorder> recorder;
    // A recorder is needed for report files and equally for the JSON line. The code near the end
    // dereferences it whenever line is set and relies on this condition. It is created before
    // start, so it is already there while the session starts up.
    if (!f.report_files.empty() || line) {
        recorder.emplace(session.world());
        recorder->set_metadata({f.seed, f.ad_profile, f.scenario, f.platform, f.reachability});
    }
    std::unique_ptr<adgame::FrontEnd> front;
    if (drawn) {
        adgame::FrontEndOptions fo;
        fo.width = f.width;
        fo.height = f.height;
        fo.offscreen = f.offscreen;
        fo.touch = f.touch;
        fo.debug_overlay = f.debug_overlay;
        if (!f.quality.empty()) {
            render::Quality q;
            if (render::parse_quality(f.quality, q)) fo.quality = q;
        }
        fo.screenshot_dir = f.screenshot_dir;
        fo.content_dir = f.content;
        // The front end opens before the session starts. If that fails, the run ends here, before
        // any report is written and with line left untouched.
        auto opened = adgame::FrontEnd::open(session, fo);
        if (!opened) {
            device::log("adgame: no window: " + opened.error());
            return kFailed;
        }
        front = std::move(*opened);
    }
    int status = kPassed;
    // A failed start does not return at once. The status is set and control goes on to the report
    // code below, so a run that could not start still leaves its report and its JSON line.
    const auto started = session.start();
    if (recorder) recorder->set_ecpm(session.ad_ecpm());
    if (!started) {
        device::log("adgame: start-up failed: " + started.error());
        status = kFailed;
    } else if (scenario) {
        const adgame::PlayReport report = adgame::play(*scenario, session);
        for (const auto& line : report.lines()) device::log(line);
        status = report.passed ? kPassed : kFailed;
    } else {
        // Without a scenario the run ends at the time cap, at a quit request from the device, or
        // at one from the front end if there is one. None of these counts as a failure, so the
        // status stays kPassed.
        while (!session.cap_reached() && !session.device().opener().quit_requested() &&
               !(front && front->quit_requested()))
            session.run_frame();
        device::log("adgame: ran " + std::to_string(session.world().time().frame_count) +
                    " frames without a scenario");
    }
    // An ad the run leaves on screen still closes in the report's journal.
    if (started)
        if (auto* hub = session.world().find_service<sdk::AdNetworks>()) hub->close_for_run_end();
    // An indent of -1 puts the whole object on one line, and line breaks inside strings are
    // escaped, so fleet can read it back with a single getline. Bytes that are not valid UTF-8 are
    // replaced, because the default handling would throw. The passed field is added here because
    // the status is final only now.
    if (line) {
        adgame::Json data = adgame::report::to_json(recorder->build(), {});
        data["passed"] = status == kPassed;
        *line = data.dump(-1, ' ', false, adgame::Json::error_handler_t::replace);
    }
    // Each file is tried on its own: one that cannot be written is logged, the next is still
    // attempted, and the run's status stays that of the game.
    for (const std::string& file : f.report_files) {
        if (auto written = recorder->write(file))
            device::log("adgame: run report written to " + file);
        else
            device::log("adgame: run report not written: " + written.error());
    }
    if (f.dump_settings)
        std::cout << session.device().settings().dump().dump(2, ' ', false,
                                                             adgame::Json::error_handler_t::replace)
                  << std::endl;
    return status;
}

// Fills report only on success. Otherwise it prints the reason and returns false, leaving report
// as the caller passed it in.
bool read_run(const std::string& file, adgame::report::RunReport& report) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "adgame: --compare: cannot open " << file << "\n";
        return false;
    }
    // With exceptions turned off, bad JSON yields a discarded value. That case is turned into the
    // same result type that from_json returns, so one branch below reports both kinds of error.
    const adgame::Json data = adgame::Json::parse(in, nullptr, false);
    auto read = data.is_discarded()
                    ? base::Result<adgame::report::RunReport>(base::error("not JSON"))
                    : adgame::report::from_json(data);
    if (read) {
        report = std::move(*read);
        return true;
    }
    std::cerr << "adgame: --compare: " << file << ": " << read.error() << "\n";
    return false;
}

// Input that cannot be read gives kUsage and a page that cannot be written gives kFailed. Both
// runs are read before the output is opened, so a bad input file does not truncate an existing
// page.
int compare(const Flags& f) {
    if (f.report_files.size() != 1) {
        std::cerr << "adgame: --compare needs one --report FILE.html to write\n";
        return kUsage;
    }
    adgame::report::RunReport a, b;
    if (!read_run(f.compare[0], a) || !read_run(f.compare[1], b)) return kUsage;
    std::ofstream out(f.report_files[0], std::ios::binary | std::ios::trunc);
    out << adgame::report::render_compare_html(a, b, f.compare[0], f.compare[1]);
    // Written data may still sit in the stream's buffer. Closing before the test makes an error
    // during the final flush, such as a full disk, show up in the stream state.
    out.close();
    if (!out) {
        std::cerr << "adgame: cannot write " << f.report_files[0] << "\n";
        return kFailed;
    }
    return kPassed;
}

// Adds the files one after another into a single report, in the order given. The page is opened
// only after all of them were read, so a bad line leaves an existing page as it was. The first
// report name is used without a test; aggregate and fleet both make sure that it exists.
bool write_fleet_page(const Flags& f, const std::vector<std::string>& lines_files) {
    adgame::report::FleetReport fleet;
    for (const std::string& file : lines_files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::cerr << "adgame: cannot open " << file << "\n";
            return false;
        }
        if (auto read = adgame::report::read_fleet_lines(in, fleet); !read) {
            std::cerr << "adgame: " << file << ": " << read.error() << "\n";
            return false;
        }
    }
    std::ofstream out(f.report_files[0], std::ios::binary | std::ios::trunc);
    out << adgame::report::render_fleet_html(fleet);
    out.close();
    if (!out) {
        std::cerr << "adgame: cannot write " << f.report_files[0] << "\n";
        return false;
    }
    std::cerr << "adgame: " << fleet.sessions << " sessions summed into " << f.report_files[0]
              << "\n";
    return true;
}

// The single output name is checked here, before any input is opened, because write_fleet_page
// takes it for granted.
int aggregate(const Flags& f) {
    if (f.report_files.size() != 1) {
        std::cerr << "adgame: --aggregate needs one --report FILE.html to write\n";
        return kUsage;
    }
    return write_fleet_page(f, f.aggregate) ? kPassed : kUsage;
}

// A bar on a terminal, a line per tenth otherwise (a log file or CI).
void progress(int done, int total, double elapsed) {
    // Static, so the terminal is asked about once and not at every update.
    static const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (terminal) {
        // With 5 of 20 sessions done, 5 * 30 / 20 gives 7 filled cells and 23 dots. A total of
        // zero draws a full bar instead of dividing by zero. The leading carriage return redraws
        // the same terminal line, and the line break comes only with the last session.
        const int width = 30, filled = total ? done * width / total : width;
        std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                  << std::string(static_cast<std::size_t>(width - filled), '.') << "] " << done
                  << "/" << total << " sessions, " << static_cast<int>(elapsed) << " s"
                  << (done == total ? "\n" : "") << std::flush;
    } else if (done == total || (total >= 10 && done % (total / 10) == 0)) {
        // For 250 sessions the step is 25, so a line appears at 0, 25, 50 and so on. Below 10
        // sessions only the final line is printed; the test for 10 also keeps the step, total /
        // 10, from being zero in the remainder.
        std::cerr << "adgame: " << done << "/" << total << " sessions, "
                  << static_cast<int>(elapsed) << " s\n";
    }
}

// Each session in a child process of its own: a session that crashes or hangs costs its own
// line only, and the sessions share nothing (random streams, log, globals). Lines are written
// in the order sessions finish; each names its seed.
int fleet(const Flags& f, const adgame::Scenario* scenario) {
    // The output here is always an HTML page, so a .json name, which asks for data in a single
    // run, is turned down before anything is created.
    if (f.report_files.size() != 1 || f.report_files[0].ends_with(".json")) {
        std::cerr << "adgame: --sessions needs one --report FILE.html for the aggregate page\n";
        return kUsage;
    }
    // Without --lines, a report named out/page.html puts its session lines in out/page.jsonl.
    const std::string lines_file =
        f.lines_file.empty()
            ? std::filesystem::path(f.report_files[0]).replace_extension(".jsonl").string()
            : f.lines_file;
    std::ofstream lines(lines_file, std::ios::binary | std::ios::trunc);
    if (!lines) {
        std::cerr << "adgame: cannot write " << lines_file << "\n";
        return kUsage;
    }
    std::error_code ec;
    // The process id in the name keeps the scratch folders of fleets running at the same time
    // apart. Inside it, each session has a file named after its index.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path(ec) / ("adgame-fleet-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch, ec);
    const auto start = std::chrono::steady_clock::now();
    std::map<pid_t, int> running;  // pid -> session index
    int next = 0, done = 0, lost = 0;
    progress(0, f.sessions, 0);
    while (done < f.sessions) {
        // Starts sessions until the allowed number is running or none are left. The wait below
        // then frees one place, and the outer loop comes back here to fill it.
        while (next < f.sessions && static_cast<int>(running.size()) < f.jobs) {
            const int index = next++;
            const pid_t pid = ::fork();
            if (pid == 0) {
                // The child would otherwise write its log over the parent's progress bar, since
                // both share the same terminal.
                const int null = ::open("/dev/null", O_WRONLY);
                if (null >= 0) {
                    ::dup2(null, STDOUT_FILENO);
                    ::dup2(null, STDERR_FILENO);
                }
                // The child works on its own copy. With --seed 7 the session at index 2 plays seed
                // 9. The report list is cleared so that the child does not write over the
                // aggregate page; its result travels through line instead.
                Flags one = f;
                one.seed = f.seed + static_cast<std::uint64_t>(index);
                one.report_files.clear();
                one.dump_settings = false;
                std::string line;
                const int status = run(one, scenario, &line);
                std::ofstream(scratch / (std::to_string(index) + ".json"), std::ios::binary)
                    << line << "\n";
                // Ends the child without running main's remaining destructors or flushing
                // inherited streams. A normal exit could write the child's copy of output still
                // buffered in the parent. The session's own locals were already destroyed when run
                // returned, and the temporary file stream above closed at the end of its
                // statement.
                std::_Exit(status);
            }
            if (pid < 0) {
                std::cerr << "\nadgame: cannot start a session process\n";
                return kFailed;
            }
            running[pid] = index;
        }
        int wstatus = 0;
        const pid_t pid = ::waitpid(-1, &wstatus, 0);
        if (pid < 0) break;
        const auto it = running.find(pid);
        if (it == running.end()) continue;
        const std::filesystem::path file = scratch / (std::to_string(it->second) + ".json");
        // The child's exit status is not used to judge it. A line in its file counts as a report
        // even if the scenario failed, since the line itself carries passed; a missing file or an
        // empty line counts as lost.
        std::ifstream in(file, std::ios::binary);
        std::string line;
        if (std::getline(in, line) && !line.empty())
            lines << line << "\n";
        else
            ++lost;
        std::filesystem::remove(file, ec);
        running.erase(it);
        ++done;
        progress(done, f.sessions,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::filesystem::remove_all(scratch, ec);
    // write_fleet_page opens this same file for reading, so buffered lines must reach it first.
    lines.close();
    if (lost > 0) std::cerr << "adgame: " << lost << " sessions ended without a report (crashed)\n";
    std::cerr << "adgame: per-session reports in " << lines_file << "\n";
    if (!write_fleet_page(f, {lines_file})) return kFailed;
    // The page is written even when sessions were lost, but the status then reports a failure. A
    // session that merely failed its scenario does not change it; that result is in its line.
    return lost > 0 ? kFailed : kPassed;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Runs the game headless on a virtual clock, optionally driven by a scenario."};
    app.name("adgame");
    Flags flags;
    declare(app, flags);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help is a success; everything else the parser rejects is a usage error.
        return app.exit(e) == 0 ? kPassed : kUsage;
    }
    // The parser lets "nan" and "inf" through as numbers; neither is a usable cap.
    if (!std::isfinite(flags.max_seconds) || flags.max_seconds <= 0) {
        std::cerr << "adgame: --max-seconds expects a number of seconds above 0\n";
        return kUsage;
    }
    if (!parse_size(flags.size, flags.width, flags.height)) {
        std::cerr << "adgame: --size expects WxH, each side 16 to 8192 pixels\n";
        return kUsage;
    }
    // A person at a window plays as long as they like unless told otherwise.
    if (flags.window && flags.scenario.empty() && app.count("--max-seconds") == 0)
        flags.max_seconds = 1e12;
    if (flags.window && flags.offscreen) {
        std::cerr << "adgame: --window and --offscreen exclude each other\n";
        return kUsage;
    }

    // These two modes only read files and write a page, so they leave before log sinks are
    // attached or a scenario is loaded. If both are given, --compare wins.
    if (!flags.compare.empty()) return compare(flags);
    if (!flags.aggregate.empty()) return aggregate(flags);
    Sinks sinks;
    sinks.add(std::make_shared<device::ConsoleSink>());
    if (!flags.log_file.empty()) {
        auto file = std::make_shared<device::FileSink>(flags.log_file);
        if (!file->ok()) {
            std::cerr << "adgame: cannot open log file " << flags.log_file << "\n";
            return kUsage;
        }
        sinks.add(file);
    }

    // Lives in main so that the pointer passed on below stays valid for the whole run. With no
    // scenario file the pointer is null, and run takes that as its sign to play unscripted.
    adgame::Scenario scenario;
    if (!flags.scenario.empty()) {
        auto loaded = adgame::load_scenario_file(flags.scenario, adgame::default_step_registry());
        if (!loaded) {
            device::log("adgame: scenario rejected: " + loaded.error());
            return kUsage;
        }
        scenario = std::move(*loaded);
    }
    if (flags.sessions > 0) {
        if (flags.window || flags.offscreen) {
            std::cerr << "adgame: --sessions plays headless; leave out --window and --offscreen\n";
            return kUsage;
        }
        // The sessions log nothing to the terminal: the progress bar is the output.
        return fleet(flags, flags.scenario.empty() ? nullptr : &scenario);
    }
    return run(flags, flags.scenario.empty() ? nullptr : &scenario);
}
