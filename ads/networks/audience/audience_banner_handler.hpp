#pragma once
// Audience Network top banner, the first link of the top-banner chain. The ads caller asks
// it for the banner; when none can be had it hands the slot on down the chain, and when one
// arrives it hides the AdMob and AppLovin banners so only one banner is on screen.

#include <functional>
#include <memory>

#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/sdk/audience_network.hpp"

namespace ads {

class AudienceBannerHandler : public engine::Component {
  public:
    inline static engine::LiveInstance<AudienceBannerHandler> instance;

    // The other holders of the top-banner slot. live() reaches them through the banner chain
    // by token; a network that is missing (not built, or not live) is skipped.
    struct TopBannerPeers {
        std::function<void(engine::World&)> pass_on;
        std::function<void(engine::World&)> hide_admob;
        std::function<void(engine::World&)> hide_applovin;
        static TopBannerPeers live();
    };

    AudienceBannerHandler();
    ~AudienceBannerHandler() override;

    bool is_baner_on = false;                            // a banner has loaded and is on screen
    std::unique_ptr<sdk::audience::AdView> banner_view;  // the most recently created view
    sdk::audience::AdPosition banner_position = sdk::audience::AdPosition::Top;
    TopBannerPeers peers = TopBannerPeers::live();

    static void describe(engine::Describer<AudienceBannerHandler>& d);

    void awake() override;
    void start() override;
    void on_destroy() override;

    // Loads and, once loaded, shows the banner at the top; any failure falls back to AdMob.
    void load_banner();
    void on_failbanner();
    // Removes a banner that is on; a load still under way is left to finish and show.
    void destroy_banner();
};

}  // namespace ads
