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
        adapter_hooks<AdsApplovinEventHandler, &AdsApplovinEventHandler::is_AvailableInstertitial,
                      &AdsApplovinEventHandler::ShowInterstitial,
                      &AdsApplovinEventHandler::requestInterstitial>());
    table.add(
        "applovin", AdKind::Video,
        adapter_hooks<AdsApplovinEventHandler, &AdsApplovinEventHandler::is_AvailablerewardedVideo,
                      &AdsApplovinEventHandler::ShowRewardedInterstitial,
                      &AdsApplovinEventHandler::requestRewardedInsterstitial>());
}

}  // namespace ads
