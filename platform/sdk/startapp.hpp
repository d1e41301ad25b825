#pragma once
// Simulated StartApp SDK. The app never hands it an application id: the SDK starts itself on
// its first call by reading the id from the device settings store (key "StartAppID"), and
// keeps trying on later calls while that key is missing or empty; loads made before it has
// started fail.
//
// The game implements the listener interfaces (typically as nested classes of a component)
// and passes raw pointers. Listeners carry a liveness token, so one destroyed while a callback
// is pending is simply not called. Every callback arrives on the frame loop.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace sdk {
class AdNetworks;
class AdSlot;
}  // namespace sdk

namespace sdk::startapp {

inline constexpr const char* kSettingsKey = "StartAppID";

enum class AdMode { Automatic = 1, RewardedVideo = 4 };

class Listener {
  public:
    virtual ~Listener() = default;
    std::weak_ptr<int> liveness() const { return alive_; }

  protected:
    Listener() = default;
    Listener(const Listener&) {}  // a copy is a different listener with its own token
    Listener& operator=(const Listener&) { return *this; }

  private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Exactly one of the two per load request.
class AdEventListener : public Listener {
  public:
    virtual void ad_received() = 0;
    virtual void ad_failed_to_receive(const std::string& error) = 0;
};

// displayed when the ad is on screen, hidden when it is gone; clicked in between if tapped.
class AdDisplayListener : public Listener {
  public:
    virtual void ad_hidden() = 0;
    virtual void ad_displayed() = 0;
    virtual void ad_clicked() = 0;
};

// A rewarded-video-mode ad watched to the end; called before the display listener's hidden.
class VideoListener : public Listener {
  public:
    virtual void video_completed() = 0;
};

class StartApp;

// One ad object of the app. Requests may overlap; each gets its own result. The newest ad
// received is the one a show displays; an ad is shown once.
class FullScreenAd {
  public:
    explicit FullScreenAd(engine::World& world);
    ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    void load_ad(AdMode mode, AdEventListener* listener = nullptr);
    // False with nothing received and not shown yet: nothing is displayed and the listener
    // hears nothing.
    bool show_ad(AdDisplayListener* listener = nullptr);
    void set_video_listener(VideoListener* listener);

    // Observers for tests and scenarios; not SDK calls, not journalled.
    bool loaded() const { return ready_ != nullptr; }
    bool showing() const;

  private:
    friend class StartApp;
    struct Entry;
    void retire(Entry* e);
    Entry* find(std::uint64_t id) const;
    Entry* newest_showing() const;

    engine::World& world_;
    StartApp& sdk_;
    std::vector<std::unique_ptr<Entry>> entries_;  // loading, received or on screen
    std::vector<std::unique_ptr<Entry>> spent_;    // done; freed on a later frame
    Entry* ready_ = nullptr;
    std::uint64_t next_id_ = 1;
    VideoListener* video_listener_ = nullptr;
    std::weak_ptr<int> video_alive_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Per-world service: world.service<sdk::startapp::StartApp>() or startapp(world).
class StartApp {
  public:
    explicit StartApp(engine::World& world);
    ~StartApp();
    StartApp(const StartApp&) = delete;
    StartApp& operator=(const StartApp&) = delete;

    // A full-screen splash, loaded and displayed by the SDK itself; no callbacks. Ignored while
    // one is already loading or on screen.
    void show_splash();

    // Observers and hooks for tests and scenarios; not SDK calls, not journalled.
    bool started() const { return started_; }
    const std::string& application_id() const { return app_id_; }
    bool splash_on_screen() const;
    // The user taps the newest StartApp ad on screen (splash excluded): its display listener
    // hears clicked on the next frame. False when no such ad is on screen.
    bool click_on_screen();

  private:
    friend class FullScreenAd;
    bool ensure_started();
    AdNetworks& hub() { return hub_; }

    engine::World& world_;
    AdNetworks& hub_;
    bool started_ = false;
    std::string app_id_;
    std::vector<FullScreenAd*> ads_;
    std::unique_ptr<AdSlot> splash_;
};

StartApp& startapp(engine::World& world);

}  // namespace sdk::startapp
