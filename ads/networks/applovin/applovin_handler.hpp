#pragma once
// AppLovin adapter: interstitials and rewarded videos for the mediation controller, and the
// last link of the top-banner chain. It keeps no state: readiness is always the SDK's answer.
// The SDK reports by text messages sent to the object named kEventListener, so this
// component must sit on that object for rewards and reloads to happen.

#include <string>

#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

class AppLovinHandler : public engine::Component {
  public:
    inline static engine::LiveInstance<AppLovinHandler> instance;

    static constexpr const char* kEventListener = "MainMenu";
    static constexpr const char* kUserConsent = "true";
    static constexpr const char* kRewardedUserName = "demo_user";

    static void describe(engine::Describer<AppLovinHandler>& d);

    void awake() override;
    void start() override;
    void on_destroy() override;

    void requestInterstitial();
    bool interstitial_available() const;
    void ShowInterstitial();
    void request_rewarded_video();
    bool is_AvailablerewardedVideo() const;
    void ShowRewardedInterstitial();
    // Top of the screen; hides first so a repeated call never stacks banners.
    void showBanner();
    void hidebanner();
    // Every SDK event text; only the reward and the two closes are acted on.
    void onAppLovinEventReceived(const std::string& ev);
};

}  // namespace ads
