#include "ads/networks/adcolony/register.hpp"

#include "ads/mediation/network_table.hpp"
#include "ads/networks/adcolony/adcolony_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_adcolony_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<AdColonyHandler>("AdColonyAdsEventHandler");
    // What mediation asks of this network, by order token.
    auto& table = NetworkTable::global();
    table.add("adcolony", AdKind::Interstitial,
              adapter_hooks<AdColonyHandler, &AdColonyHandler::interstitial_available,
                            &AdColonyHandler::show_interstitial,
                            &AdColonyHandler::request_interstitial>());
    table.add("adcolony", AdKind::Video,
              adapter_hooks<AdColonyHandler, &AdColonyHandler::video_available,
                            &AdColonyHandler::show_video, &AdColonyHandler::request_video>());
}

}  // namespace ads
