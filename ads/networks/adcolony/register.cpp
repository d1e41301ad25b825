#include "ads/networks/adcolony/adcolony_ads_event_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_adcolony_types() {
    auto& r = engine::TypeRegistry::global();
    // Registering again would replace the declaration that live components point at.
    if (!r.find("AdColonyAdsEventHandler"))
        r.add<AdColonyAdsEventHandler>("AdColonyAdsEventHandler");
}

}  // namespace ads
