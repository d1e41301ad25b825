#include "ads/networks/applovin/register.hpp"

#include "ads/networks/applovin/ads_applovin_event_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_applovin_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<AdsApplovinEventHandler>("AdsApplovinEventHandler");
}

}  // namespace ads
