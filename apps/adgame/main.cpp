// adgame: the game headless on the virtual clock, driven by a scenario script, or shown in a
// window (--window) or drawn with no display at all (--offscreen).
//
// Exit status: 0 when every step of the scenario held (or the unscripted run reached its
// time cap), 1 when a step failed or the first scene did not load, 2 when the command line or
// the scenario file was rejected before anything ran.

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "apps/adgame/front_end.hpp"
#include "apps/adgame/player.hpp"
#include "apps/adgame/report/run_recorder.hpp"
#include "apps/adgame/scenario.hpp"
#include "apps/adgame/session.hpp"
#include "platform/device/log.hpp"

namespace {

enum ExitStatus : int { kPassed = 0, kFailed = 1, kUsage = 2 };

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
    std::string report_file;
    bool dump_settings = false;
    double max_seconds = 600;
    bool autoplay = false;
    bool window = false;
    bool offscreen = false;
    std::string size = "1280x720";
    int width = 1280;
    int height = 720;
    std::string screenshot_dir = ".";
    bool touch = false;
    bool debug_overlay = false;
    std::string quality;
};

// "WxH" with both sides between 16 and 8192 pixels.
bool parse_size(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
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
    app.add_option("--report", f.report_file,
                   "Write the run report, one self-contained HTML page, to this file at exit");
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
                   "Folder the scenario's screenshot steps write into")
        ->capture_default_str();
    app.add_flag("--touch", f.touch, "In a window, the mouse acts as a finger");
    app.add_flag("--debug-overlay", f.debug_overlay,
                 "In a window, show the mediation view from the start (F1 toggles it)");
    app.add_option("--quality", f.quality,
                   "Drawing quality for the run, overriding the GraphicsQuality setting")
        ->check(CLI::IsMember({"low", "medium", "high"}));
}

// Keeps the log's sinks attached for as long as main runs and detaches them on every path out.
class Sinks {
  public:
    ~Sinks() {
        for (auto& s : sinks_) device::Log::global().remove_sink(s);
    }
    void add(std::shared_ptr<device::LogSink> sink) {
        device::Log::global().add_sink(sink);
        sinks_.push_back(std::move(sink));
    }

  private:
    std::vector<std::shared_ptr<device::LogSink>> sinks_;
};

int run(const Flags& f, const adgame::Scenario* scenario) {
    adgame::SessionOptions options;
    options.content_dir = f.content;
    options.assets_dir = f.assets.empty() ? std::string(ADGAME_ASSETS_DIR) : f.assets;
    options.data_dir = f.data_dir;
    options.seed = f.seed;
    options.platform = *adgame::platform_named(f.platform);
    options.reachability = *adgame::reachability_named(f.reachability);
    options.max_seconds = f.max_seconds;
    options.ad_profile = f.ad_profile;
    options.autoplay = f.autoplay;
    const bool drawn = f.window || f.offscreen;
    // A person at a window plays in real time; a scenario stays as repeatable as headless.
    options.real_clock = f.window && !scenario;

    adgame::Session session(std::move(options));
    std::optional<adgame::report::RunRecorder> recorder;
    if (!f.report_file.empty()) recorder.emplace(session.world());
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
        std::string error;
        front = adgame::FrontEnd::open(session, fo, error);
        if (!front) {
            device::log("adgame: no window: " + error);
            return kFailed;
        }
    }
    int status = kPassed;
    if (!session.start()) {
        device::log("adgame: start-up failed: " + session.error());
        status = kFailed;
    } else if (scenario) {
        const adgame::PlayReport report = adgame::play(*scenario, session);
        for (const auto& line : report.lines()) device::log(line);
        status = report.passed ? kPassed : kFailed;
    } else {
        while (!session.cap_reached() && !session.device().opener().quit_requested() &&
               !(front && front->quit_requested()))
            session.run_frame();
        device::log("adgame: ran " + std::to_string(session.world().time().frame_count) +
                    " frames without a scenario");
    }
    if (recorder) {
        std::string error;
        if (recorder->write(f.report_file, error))
            device::log("adgame: run report written to " + f.report_file);
        else
            device::log("adgame: run report not written: " + error);
    }
    if (f.dump_settings)
        std::cout << session.device().settings().dump().dump(2, ' ', false,
                                                             adgame::Json::error_handler_t::replace)
                  << std::endl;
    return status;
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

    adgame::Scenario scenario;
    if (!flags.scenario.empty()) {
        std::string error;
        if (!adgame::load_scenario_file(flags.scenario, adgame::default_step_registry(), scenario,
                                        error)) {
            device::log("adgame: scenario rejected: " + error);
            return kUsage;
        }
    }
    return run(flags, flags.scenario.empty() ? nullptr : &scenario);
}
