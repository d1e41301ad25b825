#include "ads/networks/unityads/register.hpp"

#include "ads/mediation/network_table.hpp"
#include "ads/networks/unityads/unity_ads_event_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_unityads_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<UnityAdsEventHandler>("UnityAdsEventHandler");
    // What mediation asks of this network, by order token.
    auto& table = NetworkTable::global();
    table.add("unityad", AdKind::Interstitial,
              adapter_hooks<UnityAdsEventHandler, &UnityAdsEventHandler::interstitial_available,
                            &UnityAdsEventHandler::show_interstitial>());
    table.add("unityad", AdKind::Video,
              adapter_hooks<UnityAdsEventHandler, &UnityAdsEventHandler::is_VideoAD_Available,
                            &UnityAdsEventHandler::show_RewardVideo_Ad>());
}

}  // namespace ads
