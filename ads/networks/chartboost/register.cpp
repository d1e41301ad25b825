#include "ads/networks/chartboost/register.hpp"

#include "ads/networks/chartboost/ads_chartboost_controller.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_chartboost_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<AdsChartboostController>("AdsChartboostController");
}

}  // namespace ads
