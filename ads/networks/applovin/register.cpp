#include "ads/networks/applovin/register.hpp"

#include "ads/mediation/network_table.hpp"
#include "ads/networks/applovin/ads_applovin_event_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_applovin_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<AdsApplovinEventHandler>("AdsApplovinEventHandler");
    // What mediation asks of this network, by order token.
    auto& table = NetworkTable::global();
    table.add(
        "applovin", AdKind::Interstitial,
        adapter_hooks<AdsApplovinEventHandler, &AdsApplovinEventHandler::interstitial_available,
                      &AdsApplovinEventHandler::ShowInterstitial,
                      &AdsApplovinEventHandler::requestInterstitial>());
    table.add(
        "applovin", AdKind::Video,
        adapter_hooks<AdsApplovinEventHandler, &AdsApplovinEventHandler::is_AvailablerewardedVideo,
                      &AdsApplovinEventHandler::ShowRewardedInterstitial,
                      &AdsApplovinEventHandler::request_rewarded_video>());
    // Last in the top-banner chain: it shows whatever it has when the links above cannot fill.
    BannerLinkHooks banner;
    banner.present = &adapter_live<AdsApplovinEventHandler>;
    banner.load = &on_adapter<AdsApplovinEventHandler, &AdsApplovinEventHandler::showBanner>;
    banner.hide = &on_adapter<AdsApplovinEventHandler, &AdsApplovinEventHandler::hidebanner>;
    table.add_banner_link("applovin", 40, banner);
}

}  // namespace ads
