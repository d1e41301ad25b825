#pragma once
// Simulated AdMob SDK: banner views placed at a screen position, interstitials that load once
// and show once, and the network's one shared rewarded-video object. Every outcome is raised
// through engine::Event members on the frame loop, never inside the call that caused it, so an
// adapter can attach and detach its handlers by (object, method) identity.
//
// Ad objects belong to the caller and must not outlive their world. Releasing one at any
// moment is safe, including from inside one of its own handlers (an adapter that replaces its
// interstitial in the failure handler does exactly that): it simply raises nothing more.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/event.hpp"
#include "platform/sdk/recycler.hpp"

namespace engine {
class World;
}

namespace sdk {
class AdNetworks;
class AdSlot;
}  // namespace sdk

namespace sdk::admob {

// What to ask the network for. The game only ever sends the default one: no targeting.
class AdRequest {
  public:
    class Builder {
      public:
        AdRequest build() const { return AdRequest{}; }
    };

    bool targeted() const { return false; }

  private:
    AdRequest() = default;
};

struct AdSize {
    int width = 0;
    int height = 0;

    static AdSize banner() { return {320, 50}; }
    static AdSize medium_rectangle() { return {300, 250}; }
    bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

std::string to_string(AdSize size);               // "banner", "medium_rectangle" or "WxH"
std::string_view to_string(AdPosition position);  // "top", "bottom_left", ...

// Keeps released ads' slots alive to the end of the frame, so that a handler may release the
// ad that is raising it. Internal to the SDK.
class SlotBin;

// A view that loads one ad and then shows itself at its position. show() and hide() change
// visibility at once; a view hidden before its ad arrives stays hidden when it does.
class BannerView {
  public:
    BannerView(engine::World& world, std::string ad_unit_id, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void load(const AdRequest& request);  // the first load only; later ones are ignored
    void show();
    void hide();
    void destroy();  // releases the view: off screen, no more events, later calls ignored

    engine::Event<> loaded;
    engine::Event<const std::string&> failed_to_load;  // the network's message
    engine::Event<> opening;                           // the user tapped the ad
    engine::Event<> closed;                            // the user came back from it
    engine::Event<> left_application;

    bool visible() const;
    bool is_loaded() const;
    bool destroyed() const { return destroyed_; }
    const std::string& ad_unit_id() const { return unit_id_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

    // The user taps the visible ad: opening, left_application, then closed, on the frame loop.
    // Ignored when the view is not visible.
    void simulate_click();

  private:
    AdNetworks& hub_;
    SlotBin& bin_;
    std::string unit_id_;
    AdSize size_;
    AdPosition position_;
    std::unique_ptr<AdSlot> slot_;
    bool load_asked_ = false;
    bool wants_visible_ = true;
    bool destroyed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A full-screen ad for one ad unit: loads once, shows once, then is spent. The game makes a
// fresh one per request, so their storage is recycled.
class InterstitialAd : public detail::Recycled {
  public:
    InterstitialAd(engine::World& world, std::string ad_unit_id);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void load(const AdRequest& request);  // the first load only; later ones are ignored
    void show();                          // ignored unless loaded and not shown yet
    void destroy();                       // no more events; later calls ignored

    engine::Event<> loaded;
    engine::Event<const std::string&> failed_to_load;
    engine::Event<> opening;  // on screen
    engine::Event<> closed;   // gone, however it ended
    engine::Event<> left_application;

    bool is_loaded() const;  // loaded and not shown yet
    bool on_screen() const;
    bool destroyed() const { return destroyed_; }
    const std::string& ad_unit_id() const { return unit_id_; }

    // The user taps the ad on screen and leaves the app; ignored when it is not on screen.
    void simulate_click();

  private:
    AdNetworks& hub_;
    SlotBin& bin_;
    std::string unit_id_;
    std::unique_ptr<AdSlot> slot_;
    bool load_asked_ = false;
    bool destroyed_ = false;
    std::shared_ptr<bool> alive_;  // guards a pending click
};

// The network's one rewarded-video object per world. Each accepted load is a fresh ad, so the
// next video can load while the previous one is still on screen, and that one still reports
// its reward and its close here. The events are the same objects for the whole run: handlers
// attached on every request pile up unless the caller removes them first.
class RewardBasedVideoAd {
  public:
    // Constructed by the world as a service; reach it through instance().
    explicit RewardBasedVideoAd(engine::World& world);
    ~RewardBasedVideoAd();
    RewardBasedVideoAd(const RewardBasedVideoAd&) = delete;
    RewardBasedVideoAd& operator=(const RewardBasedVideoAd&) = delete;

    static RewardBasedVideoAd& instance(engine::World& world);

    // Ignored while a video is loading or loaded and not shown yet: one result per load.
    void load(const AdRequest& request, const std::string& ad_unit_id);
    void show();  // ignored unless a video is loaded
    bool is_loaded() const;

    engine::Event<> loaded;
    engine::Event<const std::string&> failed_to_load;
    engine::Event<> opening;
    engine::Event<> started;  // playback began; raised right after opening
    engine::Event<> closed;
    engine::Event<const std::string&, double> rewarded;  // type, amount; before closed
    engine::Event<> left_application;

    // Network side: the reward the ad unit is set up to grant.
    void set_reward(std::string type, double amount);
    void simulate_click();  // the user taps the newest video on screen and leaves the app

  private:
    void retire(AdSlot* slot);

    engine::World& world_;
    AdNetworks& hub_;
    SlotBin& bin_;
    std::unique_ptr<AdSlot> current_;             // the newest load, until it is shown
    std::vector<std::unique_ptr<AdSlot>> shown_;  // on screen, until they close
    std::string reward_type_ = "coins";
    double reward_amount_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sdk::admob
