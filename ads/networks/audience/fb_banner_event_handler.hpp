#pragma once
// Audience Network top banner, the first link of the top-banner chain. The AdMob caller asks
// it for the banner; when none can be had it hands the slot back to the AdMob top banner, and
// when one arrives it hides the AdMob and AppLovin banners so only one banner is on screen.

#include <functional>
#include <memory>

#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/sdk/audience_network.hpp"

namespace ads {

class FB_BannerEventHandler : public engine::Component {
  public:
    inline static engine::LiveInstance<FB_BannerEventHandler> instance;

    // The other holders of the top-banner slot. live() reaches the AdMob caller and the
    // AppLovin adapter that exist at the moment of the call; a missing one is skipped.
    struct TopBannerPeers {
        std::function<void()> request_admob_smartbanner;
        std::function<void()> hide_admob_smartbanner;
        std::function<void()> hide_applovin_banner;
        static TopBannerPeers live();
    };

    FB_BannerEventHandler();
    ~FB_BannerEventHandler() override;

    bool is_baner_on = false;                       // a banner has loaded and is on screen
    std::unique_ptr<sdk::audience::AdView> adView;  // the most recently created view
    sdk::audience::AdPosition currentAdViewPosition = sdk::audience::AdPosition::Top;
    TopBannerPeers peers = TopBannerPeers::live();

    static void describe(engine::Describer<FB_BannerEventHandler>& d);

    void awake() override;
    void start() override;
    void on_destroy() override;

    // Loads and, once loaded, shows the banner at the top; any failure falls back to AdMob.
    void load_Banner();
    void on_failbanner();
    // Removes a banner that is on; a load still under way is left to finish and show.
    void ondestroy_Banner();
};

}  // namespace ads
