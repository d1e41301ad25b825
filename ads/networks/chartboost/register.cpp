#include "ads/networks/chartboost/register.hpp"

#include "ads/mediation/network_table.hpp"
#include "ads/networks/chartboost/ads_chartboost_controller.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_chartboost_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<AdsChartboostController>("AdsChartboostController");
    // What mediation asks of this network, by order token.
    auto& table = NetworkTable::global();
    table.add(
        "cb", AdKind::Interstitial,
        adapter_hooks<AdsChartboostController, &AdsChartboostController::interstitial_available,
                      &AdsChartboostController::show_interstitial,
                      &AdsChartboostController::load_interstitial>());
    table.add("cb", AdKind::Video,
              adapter_hooks<AdsChartboostController,
                            &AdsChartboostController::is_Chartboost_VideoAvailable,
                            &AdsChartboostController::show_rewardedvideo,
                            &AdsChartboostController::load_rewardedvideo>());
}

}  // namespace ads
