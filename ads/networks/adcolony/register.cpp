#include "ads/networks/adcolony/register.hpp"

#include "ads/mediation/network_table.hpp"
#include "ads/networks/adcolony/adcolony_ads_event_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_adcolony_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<AdColonyAdsEventHandler>("AdColonyAdsEventHandler");
    // What mediation asks of this network, by order token.
    auto& table = NetworkTable::global();
    table.add(
        "adcolony", AdKind::Interstitial,
        adapter_hooks<AdColonyAdsEventHandler, &AdColonyAdsEventHandler::interstitial_available,
                      &AdColonyAdsEventHandler::PlayAd, &AdColonyAdsEventHandler::RequestAd>());
    table.add("adcolony", AdKind::Video,
              adapter_hooks<AdColonyAdsEventHandler, &AdColonyAdsEventHandler::is_Available_video,
                            &AdColonyAdsEventHandler::Play_VideoAd,
                            &AdColonyAdsEventHandler::Adcolony_Videoads>());
}

}  // namespace ads
