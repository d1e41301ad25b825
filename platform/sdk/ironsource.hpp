#pragma once
// Simulated ironSource SDK: one per-world agent, initialised with an app key, that serves an
// interstitial on request, a rewarded video it keeps loaded by itself, and a banner. Outcomes
// are reported only through the per-world events below, each raised on the frame loop;
// adapters subscribe and unsubscribe by identity (object, member function).
//
// There is deliberately no call to load a rewarded video: after init the SDK fetches one by
// itself, again after every show, and retries a failed fetch a few seconds later.

#include <memory>
#include <string>

#include "platform/engine/event.hpp"

namespace engine {
class World;
}

namespace sdk {
class AdNetworks;
class AdSlot;
}  // namespace sdk

namespace sdk::ironsource {

enum class ErrorCode { NotInitialised = 1, NoFill = 2, NotReady = 3, ShowFailed = 4, Internal = 5 };

struct Error {
    ErrorCode code = ErrorCode::Internal;
    std::string description;
};

enum class BannerSize { Standard };
enum class BannerPosition { Top, Bottom };

struct Events {
    engine::Event<> interstitial_ready;
    engine::Event<const Error&> interstitial_load_failed;
    engine::Event<> interstitial_opened;
    // Nothing ready to show, or (raised just before closed) a show that failed on screen.
    engine::Event<const Error&> interstitial_show_failed;
    engine::Event<> interstitial_closed;

    engine::Event<bool> rewarded_video_availability_changed;
    engine::Event<> rewarded_video_opened;
    engine::Event<> rewarded_video_ended;  // played to the end; a skipped video never raises it
    engine::Event<const Error&> rewarded_video_show_failed;
    engine::Event<> rewarded_video_closed;

    engine::Event<> banner_loaded;  // the banner is on screen when this is raised
    engine::Event<const Error&> banner_load_failed;
};

// Per-world service: world.service<sdk::ironsource::IronSource>() or ironsource(world).
class IronSource {
  public:
    static constexpr double rewarded_retry_seconds = 5.0;

    explicit IronSource(engine::World& world);
    ~IronSource();
    IronSource(const IronSource&) = delete;
    IronSource& operator=(const IronSource&) = delete;

    // An empty key leaves the SDK uninitialised; once initialised, later calls are ignored.
    void init(const std::string& app_key);

    // One interstitial at a time: a load while one is loading or ready is ignored; a load
    // while one is on screen starts when it closes.
    void load_interstitial();
    bool is_interstitial_ready();
    void show_interstitial();  // nothing ready: interstitial_show_failed

    bool is_rewarded_video_available();
    void show_rewarded_video();  // nothing available: rewarded_video_show_failed

    // Exactly one of banner_loaded or banner_load_failed answers each load; a call made while a
    // load is under way is answered by that load. A loaded banner is displayed at once.
    void load_banner(BannerSize size, BannerPosition position);
    void display_banner();  // a loaded banner only
    void hide_banner();

    Events events;

    // Observers for tests and scenarios; not SDK calls, not journalled.
    bool initialised() const { return initialised_; }
    const std::string& app_key() const { return app_key_; }
    bool banner_loaded() const;
    bool banner_visible() const;
    BannerPosition banner_position() const { return banner_position_; }

  private:
    void fail_later(engine::Event<const Error&> Events::*event, ErrorCode code, std::string text);
    void fetch_rewarded();
    void report_availability(bool available);

    engine::World& world_;
    AdNetworks& hub_;
    bool initialised_ = false;
    std::string app_key_;
    std::unique_ptr<AdSlot> interstitial_;
    bool load_after_close_ = false;
    std::unique_ptr<AdSlot> rewarded_;
    bool reported_available_ = false;
    std::unique_ptr<AdSlot> banner_;
    BannerPosition banner_position_ = BannerPosition::Top;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

IronSource& ironsource(engine::World& world);

}  // namespace sdk::ironsource
