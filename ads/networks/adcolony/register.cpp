#include "ads/networks/adcolony/register.hpp"

#include "ads/networks/adcolony/adcolony_ads_event_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_adcolony_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<AdColonyAdsEventHandler>("AdColonyAdsEventHandler");
}

}  // namespace ads
