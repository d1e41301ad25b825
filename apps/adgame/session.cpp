#include "apps/adgame/session.hpp"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include "apps/adgame/autoplay.hpp"
#include "platform/sdk/ad_slot.hpp"

namespace adgame {

namespace {

// Steps compare clock sums built from 1/60 s frames; without slack 1.0 s could end one frame late.
constexpr double kSlack = 1e-9;

base::Result<std::filesystem::path> make_temp_dir() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "adgame-run-XXXXXX").string();
    if (ec || ::mkdtemp(pattern.data()) == nullptr)
        return base::error("cannot create a temporary data folder");
    return std::filesystem::path(pattern);
}

// Folders given relative mean the working directory at start-up. The device builds addresses
// and sub-folders from them, where a relative path would be refused as an address or land one
// folder deeper.
std::filesystem::path from_working_dir(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute()) return path;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal();
}

std::string seconds_text(double s) {
    std::string t = std::to_string(s);
    t.erase(t.find_last_not_of('0') + 1);
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t + " s";
}

}  // namespace

std::optional<device::Reachability> reachability_named(std::string_view name) {
    if (name == "none") return device::Reachability::NotReachable;
    if (name == "carrier") return device::Reachability::ViaCarrierDataNetwork;
    if (name == "lan") return device::Reachability::ViaLocalAreaNetwork;
    return device::parse_reachability(name);
}

std::optional<device::RuntimePlatform> platform_named(std::string_view name) {
    if (name == "android") return device::RuntimePlatform::Android;
    if (name == "other") return device::RuntimePlatform::Other;
    return device::parse_platform(name);
}

Session::Session(SessionOptions options)
    : capture_(std::make_shared<device::CaptureSink>()),
      max_seconds_(options.max_seconds),
      ad_profile_(options.ad_profile) {
    register_all_types();
    device::Log::global().add_sink(capture_);

    data_dir_ = from_working_dir(options.data_dir);
    if (data_dir_.empty()) {
        if (auto made = make_temp_dir())
            data_dir_ = temp_dir_ = *made;
        else
            error_ = made.error();
    }
    // Without a folder of our own the store would land in the user's real data folder.
    const bool have_folder = !data_dir_.empty();

    device::DeviceConfig config;
    config.assets_dir = from_working_dir(options.assets_dir.empty()
                                             ? std::filesystem::path(options.content_dir) / "assets"
                                             : options.assets_dir);
    config.data_dir = have_folder ? data_dir_ : std::filesystem::path(".");
    if (!have_folder) config.settings_path = ":memory:";
    config.seed = options.seed;
    config.platform = options.platform;
    config.reachability = options.reachability;
    device_ = std::make_unique<device::Device>(std::move(config));

    engine::WorldConfig wc;
    wc.content_dir = options.content_dir;
    if (options.real_clock)
        wc.clock = std::make_unique<engine::RealClock>();
    else
        wc.clock = std::make_unique<engine::VirtualClock>(1.0 / 60.0);
    wc.device = device_.get();
    // A world with a device polls it in its own Early hook, so web fetch results reach their
    // waiting sequences before the updates; hooking poll() here again would run it twice.
    world_ = std::make_unique<engine::World>(std::move(wc));
    // The controls latch at the start of each frame; created now so that happens from the
    // first frame on, whichever comes first, a step or a component reading them.
    world_->service<input::Controls>();
    autopilot_ = std::make_unique<Autopilot>(*world_);
    autopilot_->set_enabled(options.autoplay);
}

Session::~Session() {
    // The world's objects talk to the device while they are torn down, and log as they go.
    autopilot_.reset();
    world_.reset();
    device_.reset();
    device::Log::global().remove_sink(capture_);
    if (!temp_dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(temp_dir_, ec);
    }
}

namespace {

constexpr const char* kAdKinds[] = {"interstitial", "rewarded", "banner", "native"};

// The profile's earnings table; the networks' own reading never sees it.
base::Result<Session::EcpmTable> read_ecpm(const Json& j) {
    if (!j.is_object())
        return base::error("\"ecpm\" expects {\"NETWORK\": {\"interstitial\": N, ...}, ...}");
    Session::EcpmTable out;
    for (const auto& [network, kinds] : j.items()) {
        if (!kinds.is_object())
            return base::error("\"ecpm\": \"" + network + "\" expects an object of ad kinds");
        for (const auto& [kind, value] : kinds.items()) {
            if (std::find(std::begin(kAdKinds), std::end(kAdKinds), kind) == std::end(kAdKinds))
                return base::error("\"ecpm\": \"" + network + "\": unknown ad kind \"" + kind +
                                   "\" (interstitial, rewarded, banner, native)");
            if (!value.is_number() || value.get<double>() < 0)
                return base::error("\"ecpm\": \"" + network + "\": \"" + kind +
                                   "\" expects a number of at least 0");
            out[network][kind] = value.get<double>();
        }
    }
    return out;
}

}  // namespace

// The profile as the networks read it, less the "ecpm" table only the report reads.
base::Result<void> Session::load_profile(const std::string& path) {
    auto& networks = world_->service<sdk::AdNetworks>();
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Json j = Json::parse(text, nullptr, false);
    if (!in || j.is_discarded() || !j.is_object() || !j.contains("ecpm"))
        return networks.load_profiles(path);
    auto ecpm = read_ecpm(j["ecpm"]);
    if (!ecpm) return base::error(path + ": " + ecpm.error());
    ecpm_ = std::move(*ecpm);
    j.erase("ecpm");
    if (auto loaded = networks.load_profiles_json(j.dump()); !loaded)
        return base::error(path + ": " + loaded.error());
    return {};
}

base::Result<void> Session::start() {
    if (!error_.empty()) return base::error(error_);
    {
        std::string name = ad_profile_.empty() ? "default" : ad_profile_;
        std::string path =
            name.find('/') == std::string::npos && name.find(".json") == std::string::npos
                ? world_->content().root() + "/profiles/" + name + ".json"
                : name;
        // Without a profiles folder the networks keep their built-in behaviour; a profile asked
        // for by name must exist.
        bool optional = ad_profile_.empty() && !std::filesystem::exists(path);
        if (!optional)
            if (auto loaded = load_profile(path); !loaded)
                return base::error("ad profile: " + loaded.error());
    }
    auto first = world_->content().scene_name(0);
    if (!first)
        return base::error(
            "no scene at position 0 of " + world_->content().root() + "/scenes.json" +
            (world_->content().error().empty() ? "" : ": " + world_->content().error()));
    if (auto loaded = world_->load_scene_now(*first); !loaded) return loaded;
    return {};
}

std::vector<std::string> Session::recent_log(std::size_t n) const {
    auto lines = capture_->lines();
    if (lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(n));
    return lines;
}

double Session::elapsed_seconds() const {
    return world_->time().unscaled_time;
}

bool Session::cap_reached() const {
    return elapsed_seconds() + kSlack >= max_seconds_;
}

StepOutcome Session::cap_failure() const {
    return StepOutcome::fail("the run reached its cap of " + seconds_text(max_seconds_) +
                             " of clock time (--max-seconds)");
}

// One frame of the headless run. Game time is virtual but transfers and background file
// writes take real time: a frame that leaves one in flight waits for it (bounded by the
// fetch's own timeouts), so each costs the game one frame however fast the machine is, and
// runs are repeatable.
void Session::frame() {
    if (presenter_) presenter_->before_frame();
    world_->tick();
    while (device_->pending() > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        device_->poll();
    }
    // Drawn after the frame's destroys and scene loads, which tick() applies at its end.
    if (presenter_) presenter_->after_frame();
}

StepOutcome Session::advance_frames(std::uint64_t frames) {
    for (std::uint64_t i = 0; i < frames; ++i) {
        if (cap_reached()) return cap_failure();
        frame();
    }
    return StepOutcome::pass();
}

StepOutcome Session::advance_seconds(double seconds) {
    const double target = elapsed_seconds() + seconds;
    while (elapsed_seconds() + kSlack < target) {
        if (cap_reached()) return cap_failure();
        frame();
    }
    return StepOutcome::pass();
}

StepOutcome Session::advance_until(const std::function<bool()>& ready, double timeout_seconds,
                                   const std::string& what) {
    const double deadline = elapsed_seconds() + timeout_seconds;
    while (!ready()) {
        if (elapsed_seconds() + kSlack >= deadline)
            return StepOutcome::fail("timed out after " + seconds_text(timeout_seconds) +
                                     " waiting for " + what);
        if (cap_reached()) return cap_failure();
        frame();
    }
    return StepOutcome::pass();
}

}  // namespace adgame
