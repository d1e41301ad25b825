#pragma once
// A phone for the cross-promotion display: Android on a local network, a packaged assets
// folder and a separate data folder holding the image cache, the engine on the virtual clock,
// a configuration controller whose catalogue the test fills in directly, a publisher on
// 127.0.0.1 serving the promotion pictures, and the AdMob caller replaced by a probe that
// counts banner requests.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/adscaller.hpp"
#include "ads/promo/register_promo.hpp"
#include "local_server.hpp"
#include "platform/device/device.hpp"
#include "platform/device/picture_decode.hpp"
#include "platform/engine/world.hpp"
#include "platform/ui/ui.hpp"
#include "scratch.hpp"

namespace promotest {

namespace fs = std::filesystem;

inline const fs::path kImages = fs::path(ADGAME_CONTENT_DIR) / "publisher" / "images";
inline const std::vector<std::string> kIconApps = {
    "alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india", "juliet"};
inline const std::vector<std::string> kFullApps = {"alpha", "bravo", "charlie",
                                                   "delta", "echo",  "foxtrot"};

inline std::string package(const std::string& app) {
    return "com.adgame.promo." + app;
}

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The AdMob caller as the house ad sees it: it only counts the banner requests.
class BannerProbe : public ads::Adscaller {
  public:
    int banner_requests = 0;
    void awake() override { instance = this; }
    void start() override {}
    void on_destroy() override {
        if (instance == this) instance = nullptr;
    }
    void request_smartbanner() override { ++banner_requests; }
};

// Which promoted app a picture on screen shows, told by its pixels alone.
class PictureBook {
  public:
    explicit PictureBook(const std::string& folder) {
        for (auto& entry : fs::directory_iterator(kImages / folder)) {
            std::string bytes = read_file(entry.path());
            auto t = device::decode_picture(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "");
            if (t) pixels_[entry.path().stem().string()] = t->rgba;
        }
    }
    // The package whose picture this is, or "" when it is none of them.
    std::string which(const ui::Texture* t) const {
        if (!t) return "";
        for (auto& [pkg, rgba] : pixels_)
            if (rgba == t->rgba) return pkg;
        return "";
    }
    std::size_t size() const { return pixels_.size(); }

  private:
    std::map<std::string, std::vector<std::uint8_t>> pixels_;
};

class PromoWorld {
  public:
    explicit PromoWorld(std::string content_dir = ADGAME_CONTENT_DIR, std::uint64_t seed = 1) {
        ads::register_config_types();
        ads::register_promo_types();
        device::DeviceConfig cfg;
        cfg.assets_dir = assets_.path();
        cfg.data_dir = data_.path();
        cfg.settings_path = ":memory:";
        cfg.seed = seed;
        cfg.platform = device::RuntimePlatform::Android;
        cfg.reachability = device::Reachability::ViaLocalAreaNetwork;
        device_ = std::make_unique<device::Device>(cfg);
        world_ = std::make_unique<engine::World>(
            engine::WorldConfig{std::move(content_dir), nullptr, device_.get()});
        auto* holder = world_->create_object("ReaderXMLController");
        config_ = holder->add_component<ads::ReaderXMLController>();
        config_->set_enabled(false);  // published by awake; it must not start loading documents
        // What the controller's first run sets, and a configuration that has been read.
        config_->icon_cache_key = "#icon";
        config_->house_ad_cache_key = "%fulladd";
        config_->is_parsing_done = true;
        config_->cross_promotion_enabled = true;
    }
    ~PromoWorld() { world_.reset(); }
    PromoWorld(const PromoWorld&) = delete;
    PromoWorld& operator=(const PromoWorld&) = delete;

    engine::World& world() { return *world_; }
    device::Device& device() { return *device_; }
    ads::ReaderXMLController& config() { return *config_; }
    testsupport::LocalServer& server() { return server_; }
    testsupport::LogCapture& log() { return log_; }

    // Address of a promoted app's picture on the publisher ("icons" or "full"), served unless
    // told otherwise.
    std::string url(const std::string& folder, const std::string& app) {
        return server_.url("/" + folder + "/" + package(app) + ".png");
    }
    std::string path(const std::string& folder, const std::string& app) {
        return "/" + folder + "/" + package(app) + ".png";
    }
    void serve(const std::string& folder, const std::string& app) {
        server_.serve(path(folder, app), read_file(kImages / folder / (package(app) + ".png")));
    }
    // Puts the publisher's picture into the image cache, as an earlier run would have.
    void cache(const std::string& folder, const std::string& app) {
        const std::string key = folder == "icons" ? "#icon" : "%fulladd";
        std::string bytes = read_file(kImages / folder / (package(app) + ".png"));
        write_data(package(app) + key + ".png", bytes);
    }
    void write_data(const std::string& name, const std::string& bytes) {
        std::ofstream(data_.path() / name, std::ios::binary) << bytes;
    }
    fs::path data_file(const std::string& name) const { return data_.path() / name; }

    void run(double seconds) { world_->run_for(seconds); }
    void frames(int n) { world_->run_frames(static_cast<std::uint64_t>(n)); }
    // Frames paced to the wall clock, so a download from the local publisher takes as much
    // virtual time as it takes real time, until `done` holds; false when it still does not
    // after `limit`.
    template <class Pred>
    bool frames_until(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        auto next = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            next += std::chrono::microseconds(16'667);
            std::this_thread::sleep_until(next);
            world_->tick();
        }
        return true;
    }
    std::vector<std::string> opened() { return device_->opener().opened(); }

  private:
    testsupport::TempDir assets_;
    testsupport::TempDir data_;
    testsupport::LogCapture log_;
    testsupport::LocalServer server_;
    std::unique_ptr<device::Device> device_;
    std::unique_ptr<engine::World> world_;
    ads::ReaderXMLController* config_ = nullptr;
};

}  // namespace promotest
