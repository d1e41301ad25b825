#include "ads/networks/unityads/register.hpp"

#include "ads/mediation/network_table.hpp"
#include "ads/networks/unityads/unityads_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_unityads_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<UnityAdsHandler>("UnityAdsEventHandler");
    // What mediation asks of this network, by order token.
    auto& table = NetworkTable::global();
    table.add("unityad", AdKind::Interstitial,
              adapter_hooks<UnityAdsHandler, &UnityAdsHandler::interstitial_available,
                            &UnityAdsHandler::show_interstitial>());
    table.add("unityad", AdKind::Video,
              adapter_hooks<UnityAdsHandler, &UnityAdsHandler::video_ready,
                            &UnityAdsHandler::show_rewarded_video>());
}

}  // namespace ads
