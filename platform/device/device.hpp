#pragma once
// One phone's worth of services for the game: preferences, files, web requests, the system
// hand-offs, audio, randomness and the installed-apps question. The diagnostic log stays the
// process-wide device::Log.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/device/files.hpp"
#include "platform/device/packages.hpp"
#include "platform/device/picture_cache.hpp"
#include "platform/device/random.hpp"
#include "platform/device/settings_store.hpp"
#include "platform/device/system.hpp"
#include "platform/device/web_fetch.hpp"

namespace device {

struct DeviceConfig {
    std::filesystem::path assets_dir;
    std::filesystem::path data_dir;       // empty: default_data_dir()
    std::filesystem::path settings_path;  // empty: <data_dir>/settings.db; ":memory:" allowed
    uint64_t seed = 1;
    RuntimePlatform platform = RuntimePlatform::Android;
    Reachability reachability = Reachability::ViaLocalAreaNetwork;
    std::string installed_packages;  // comma-separated package identifiers
    std::string package_id = "com.adgame.shooter";
    bool hand_urls_to_desktop = false;
    FetchOptions fetch;
};

class Device {
  public:
    explicit Device(DeviceConfig config = {});
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    SettingsStore& settings() { return settings_; }
    FileSystem& files() { return files_; }
    WebFetch& fetch() { return fetch_; }
    SystemOpener& opener() { return opener_; }
    Audio& audio() { return audio_; }
    Random& random() { return random_; }
    InstalledPackages& packages() { return packages_; }
    PictureCache& pictures() { return pictures_; }

    Reachability reachability() const { return reachability_; }
    void set_reachability(Reachability r) { reachability_ = r; }
    RuntimePlatform platform() const { return platform_; }
    void set_platform(RuntimePlatform p) { platform_ = p; }
    const std::string& package_id() const { return package_id_; }
    void set_package_id(std::string id) { package_id_ = std::move(id); }
    bool is_package_installed(std::string_view name) const { return packages_.is_installed(name); }

    // Once a frame, before the updates: advances the web requests and hands over finished
    // ones, and hands over finished background file writes and picture decodes.
    void poll() {
        fetch_.poll();
        files_.poll();
        pictures_.poll();
    }
    // Transfers, background writes and decodes whose results poll() has not handed over yet.
    std::size_t pending() const {
        return fetch_.pending() + files_.writes_pending() + pictures_.pending();
    }
    // Once a frame, after everything else: the frame's settings writes go to disk together.
    void end_frame() { settings_.commit(); }

  private:
    FileSystem files_;
    SettingsStore settings_;
    WebFetch fetch_;
    SystemOpener opener_;
    Audio audio_;
    Random random_;
    InstalledPackages packages_;
    PictureCache pictures_;
    Reachability reachability_;
    RuntimePlatform platform_;
    std::string package_id_;
};

}  // namespace device
