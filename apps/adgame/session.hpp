#pragma once
// One headless run of the game: the device services, the world on the 60 Hz virtual clock,
// every component type registered, and an in-memory copy of the log for expectations. Steps
// act on it between frames and advance it frame by frame, never past the safety cap.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/adgame/scenario.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/input/controls.hpp"

namespace adgame {

class Autopilot;

// What a window adds around each frame of a session: events before it, drawing after it, and
// the last drawn frame as a picture. A headless session has none.
class Presenter {
  public:
    virtual ~Presenter() = default;
    virtual void before_frame() = 0;
    virtual void after_frame() = 0;
    // Writes the last rendered frame as `name`.png into the screenshot folder.
    virtual base::Result<void> screenshot(const std::string& name) = 0;
};

struct SessionOptions {
    std::string content_dir;           // scenes.json, scenes/, prefabs/
    std::filesystem::path assets_dir;  // empty: <content_dir>/assets
    // Empty: a fresh temporary folder, removed when the session ends, so runs never share
    // preferences by accident.
    std::filesystem::path data_dir;
    std::uint64_t seed = 1;
    device::RuntimePlatform platform = device::RuntimePlatform::Android;
    device::Reachability reachability = device::Reachability::ViaLocalAreaNetwork;
    double max_seconds = 600;  // clock time the whole run may take
    // Ad network behaviour: a name under <content>/profiles/ or a path; empty: "default".
    std::string ad_profile;
    // The autoplay player plays every mission of the run (the "autoplay" step plays one).
    bool autoplay = false;
    // Frames take real time (an interactive window); otherwise the 60 Hz virtual clock.
    bool real_clock = false;
};

// The short names the command line and the scenario steps use ("none", "carrier", "lan";
// "android", "other"); the enumerator names of the configuration files are accepted too.
std::optional<device::Reachability> reachability_named(std::string_view name);
std::optional<device::RuntimePlatform> platform_named(std::string_view name);

// Registers every component type scene data may name: engine, kits and game (the list is in
// apps/adgame/modules.cpp). Sessions call it themselves.
void register_all_types();

class Session {
  public:
    explicit Session(SessionOptions options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Loads the scene at position 0 of the scene list.
    base::Result<void> start();

    engine::World& world() { return *world_; }
    device::Device& device() { return *device_; }
    input::Controls& controls() { return world_->service<input::Controls>(); }
    Autopilot& autopilot() { return *autopilot_; }
    // The window around the session, when there is one; it outlives the frames it sees.
    void set_presenter(Presenter* presenter) { presenter_ = presenter; }
    Presenter* presenter() const { return presenter_; }
    const device::CaptureSink& log() const { return *capture_; }
    // The latest n lines logged during the session, oldest first.
    std::vector<std::string> recent_log(std::size_t n = 8) const;
    const std::filesystem::path& data_dir() const { return data_dir_; }
    // The ad profile's "ecpm" table: network -> ad kind (interstitial, rewarded, banner,
    // native) -> estimated earnings per 1000 impressions. Empty when the profile has none.
    using EcpmTable = std::map<std::string, std::map<std::string, double>>;
    const EcpmTable& ad_ecpm() const { return ecpm_; }

    // Clock seconds since the session began, and the cap on them.
    double elapsed_seconds() const;
    double max_seconds() const { return max_seconds_; }
    bool cap_reached() const;

    // Frame advancing for steps. Each fails, naming the cap, if the cap comes first.
    StepOutcome advance_frames(std::uint64_t frames);
    StepOutcome advance_seconds(double seconds);  // clock seconds, as World::run_for
    // Frames until ready() holds, checked before the first frame and after each; fails after
    // timeout_seconds of clock time with "timed out after T s waiting for <what>".
    // One frame with no step waiting on it (the unscripted run).
    void run_frame() { frame(); }
    StepOutcome advance_until(const std::function<bool()>& ready, double timeout_seconds,
                              const std::string& what);

  private:
    base::Result<void> load_profile(const std::string& path);
    StepOutcome cap_failure() const;
    void frame();

    std::filesystem::path temp_dir_;  // ours to remove; empty when the caller chose the folder
    std::filesystem::path data_dir_;
    std::shared_ptr<device::CaptureSink> capture_;
    std::unique_ptr<device::Device> device_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<Autopilot> autopilot_;
    Presenter* presenter_ = nullptr;
    double max_seconds_;
    std::string ad_profile_;
    EcpmTable ecpm_;
    std::string error_;  // why the session cannot start, found while it was being built
};

}  // namespace adgame
