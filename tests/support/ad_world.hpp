#pragma once
// A world for testing the ad layer: a phone (Android, on a local network) with a fresh data
// folder, the engine on the virtual clock, and a configuration controller whose values the
// test sets directly (it never loads documents).

#include <memory>
#include <string>

#include "ads/config/reader_xml_controller.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/sdk/journal.hpp"
#include "scratch.hpp"

namespace testsupport {

class AdWorld {
  public:
    explicit AdWorld(std::string content_dir = {}) {
        ads::register_config_types();
        device::DeviceConfig cfg;
        std::filesystem::create_directories(dir_.path() / "assets");
        cfg.assets_dir = dir_.path() / "assets";  // read-only for the device: keep data apart
        cfg.data_dir = dir_.path() / "data";
        cfg.platform = device::RuntimePlatform::Android;
        cfg.reachability = device::Reachability::ViaLocalAreaNetwork;
        device_ = std::make_unique<device::Device>(cfg);
        world_ = std::make_unique<engine::World>(
            engine::WorldConfig{std::move(content_dir), nullptr, device_.get()});
        // Every network fills at once unless a test says otherwise.
        (void)world_->service<sdk::AdNetworks>().load_profiles_json(
            R"({"default": {"fill_rate": 1, "latency_seconds": 0, "show_seconds": 1, "finish_rate": 1}})");
        auto* holder = world_->create_object("ReaderXMLController");
        config_ = holder->add_component<ads::ReaderXMLController>();
        config_->set_enabled(false);  // awake has published it; it must not start loading
    }
    ~AdWorld() { world_.reset(); }
    AdWorld(const AdWorld&) = delete;
    AdWorld& operator=(const AdWorld&) = delete;

    engine::World& world() { return *world_; }
    device::Device& device() { return *device_; }
    ads::ReaderXMLController& config() { return *config_; }
    sdk::AdNetworks& networks() { return world_->service<sdk::AdNetworks>(); }
    sdk::Journal& journal() { return world_->service<sdk::Journal>(); }
    const std::filesystem::path& dir() const { return dir_.path(); }

    void set_order(int list, const std::string& tokens) {
        ads::rebuild_order_list(world_->service<ads::RunState>().orders, list, tokens);
    }
    void run(double seconds) { world_->run_for(seconds); }
    void frames(int n) { world_->run_frames(static_cast<std::uint64_t>(n)); }

    // An object that survives scene loads carrying one component, as on the ads-caller object.
    template <class T>
    T* add(const std::string& object_name = {}) {
        auto* o =
            world_->create_object(object_name.empty() ? std::string("AdsCaller") : object_name);
        world_->keep_alive(o);
        return o->add_component<T>();
    }

  private:
    TempDir dir_;
    std::unique_ptr<device::Device> device_;
    std::unique_ptr<engine::World> world_;
    ads::ReaderXMLController* config_ = nullptr;
};

}  // namespace testsupport
