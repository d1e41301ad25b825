#include "ads/networks/ironsource/register.hpp"

#include "ads/mediation/network_table.hpp"
#include "ads/networks/ironsource/ironsource_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_ironsource_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<IronSourceHandler>("Ads_IrnSHandler");
    // What mediation asks of this network, by order token.
    auto& table = NetworkTable::global();
    table.add("irns", AdKind::Interstitial,
              adapter_hooks<IronSourceHandler, &IronSourceHandler::interstitial_ready,
                            &IronSourceHandler::show_interstitial,
                            &IronSourceHandler::load_interstitial>());
    table.add("irns", AdKind::Video,
              adapter_hooks<IronSourceHandler, &IronSourceHandler::rewarded_video_available,
                            &IronSourceHandler::show_rewardedvideo,
                            &IronSourceHandler::load_rewardedvideo>());
    // Third in the top-banner chain. Its banner is hidden as soon as it loads and shown only
    // by its own load call, so clearing the slot leaves it alone.
    BannerLinkHooks banner;
    banner.present = &adapter_live<IronSourceHandler>;
    banner.load = &on_adapter<IronSourceHandler, &IronSourceHandler::loadbanner>;
    banner.hide = &on_adapter<IronSourceHandler, &IronSourceHandler::hidebanner>;
    banner.clears_with_slot = false;
    table.add_banner_link("irns", 30, banner);
}

}  // namespace ads
