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

    void request_interstitial();
    bool interstitial_available() const;
    void show_interstitial();
    void request_rewarded_video();
    bool rewarded_video_available() const;
    void show_rewarded_video();
    // Top of the screen; hides first so a repeated call never stacks banners.
    void show_banner();
    void hidebanner();
    // Every SDK event text; only the reward and the two closes are acted on.
    void on_event(const std::string& ev);
};

}  // namespace ads
