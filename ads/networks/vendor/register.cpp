#include "ads/networks/vendor/register.hpp"

#include "ads/networks/vendor/unity_ads_event_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_vendor_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<UnityAdsEventHandler>("UnityAdsEventHandler");
}

}  // namespace ads
