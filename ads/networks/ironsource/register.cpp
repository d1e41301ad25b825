#include "ads/networks/ironsource/register.hpp"

#include "ads/networks/ironsource/ads_irns_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_ironsource_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<Ads_IrnSHandler>("Ads_IrnSHandler");
}

}  // namespace ads
