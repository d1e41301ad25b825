#pragma once
// Simulated AppLovin SDK: one preloaded interstitial, one rewarded video and one banner. It
// reports its events as text messages: on the frame loop it looks up the listener object by
// name and sends each text to the method "onAppLovinEventReceived" of its components. With no
// such active object at that moment the message is dropped.
//
// Initialise succeeds only with a key set before it, not empty. Loads before that fail with
// their failure message (the listener may be named at any time); consent, user name, shows
// and banner calls before it are ignored.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace sdk {
class AdNetworks;
class AdSlot;
}  // namespace sdk

namespace sdk::applovin {

inline constexpr std::string_view kEventMethod = "onAppLovinEventReceived";

// Event messages.
inline constexpr std::string_view kLoadedInter = "LOADEDINTER";
inline constexpr std::string_view kLoadInterFailed = "LOADINTERFAILED";
inline constexpr std::string_view kDisplayedInter = "DISPLAYEDINTER";
inline constexpr std::string_view kHiddenInter = "HIDDENINTER";
inline constexpr std::string_view kLoadedRewarded = "LOADEDREWARDED";
inline constexpr std::string_view kLoadRewardedFailed = "LOADREWARDEDFAILED";
inline constexpr std::string_view kDisplayedRewarded = "DISPLAYEDREWARDED";
inline constexpr std::string_view kRewardApproved =
    "REWARDAPPROVEDINFO";  // before the hidden message
inline constexpr std::string_view kHiddenRewarded = "HIDDENREWARDED";

// Banner coordinate: as y, the top edge; as x, centred.
inline constexpr float kPositionTop = -40000.0f;

// Per-world service: world.service<sdk::applovin::AppLovin>() or applovin(world).
class AppLovin {
  public:
    explicit AppLovin(engine::World& world);
    ~AppLovin();
    AppLovin(const AppLovin&) = delete;
    AppLovin& operator=(const AppLovin&) = delete;

    void set_sdk_key(const std::string& key);  // ignored once initialised
    void initialise();
    void set_event_listener(const std::string& object_name);
    void set_user_consent(const std::string& consent);
    void set_rewarded_video_username(const std::string& name);

    // A preload while one is loading, loaded or on screen is ignored.
    void preload_interstitial();
    bool has_preloaded_interstitial() const;
    void show_interstitial();  // nothing happens without a preloaded interstitial

    void load_rewarded_video();  // same rule as preload_interstitial
    bool is_rewarded_video_ready() const;
    void show_rewarded_video();

    // Loads the banner when needed; it appears once loaded unless hidden again before.
    void show_banner(float x, float y);
    void hide_banner();

    bool initialised() const { return initialised_; }
    const std::string& sdk_key() const { return key_; }
    const std::string& event_listener() const { return listener_; }
    const std::string& user_consent() const { return consent_; }
    const std::string& rewarded_video_username() const { return username_; }
    bool banner_visible() const;
    float banner_x() const { return banner_x_; }
    float banner_y() const { return banner_y_; }

  private:
    void send(std::string_view message);  // on the frame loop
    void start_load(std::unique_ptr<AdSlot>& slot, bool rewarded);
    void retire(std::unique_ptr<AdSlot> slot);

    engine::World& world_;
    AdNetworks& hub_;
    std::string key_;
    bool initialised_ = false;
    std::string listener_;
    std::string consent_;
    std::string username_;
    std::unique_ptr<AdSlot> interstitial_;
    std::unique_ptr<AdSlot> rewarded_;
    std::unique_ptr<AdSlot> banner_;
    std::vector<std::unique_ptr<AdSlot>> retired_;
    bool banner_wanted_ = false;
    float banner_x_ = 0;
    float banner_y_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

AppLovin& applovin(engine::World& world);

}  // namespace sdk::applovin
