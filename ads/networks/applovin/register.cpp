#include "ads/networks/applovin/register.hpp"

#include "ads/mediation/network_table.hpp"
#include "ads/networks/applovin/applovin_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_applovin_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<AppLovinHandler>("AdsApplovinEventHandler");
    // What mediation asks of this network, by order token.
    auto& table = NetworkTable::global();
    table.add("applovin", AdKind::Interstitial,
              adapter_hooks<AppLovinHandler, &AppLovinHandler::interstitial_available,
                            &AppLovinHandler::show_interstitial,
                            &AppLovinHandler::request_interstitial>());
    table.add("applovin", AdKind::Video,
              adapter_hooks<AppLovinHandler, &AppLovinHandler::rewarded_video_available,
                            &AppLovinHandler::show_rewarded_video,
                            &AppLovinHandler::request_rewarded_video>());
    // Last in the top-banner chain: it shows whatever it has when the links above cannot fill.
    BannerLinkHooks banner;
    banner.present = &adapter_live<AppLovinHandler>;
    banner.load = &on_adapter<AppLovinHandler, &AppLovinHandler::show_banner>;
    banner.hide = &on_adapter<AppLovinHandler, &AppLovinHandler::hidebanner>;
    table.add_banner_link("applovin", 40, banner);
}

}  // namespace ads
