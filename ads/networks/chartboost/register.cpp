#include "ads/networks/chartboost/register.hpp"

#include "ads/mediation/network_table.hpp"
#include "ads/networks/chartboost/chartboost_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_chartboost_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<ChartboostHandler>("AdsChartboostController");
    // What mediation asks of this network, by order token.
    auto& table = NetworkTable::global();
    table.add("cb", AdKind::Interstitial,
              adapter_hooks<ChartboostHandler, &ChartboostHandler::interstitial_available,
                            &ChartboostHandler::show_interstitial,
                            &ChartboostHandler::load_interstitial>());
    table.add("cb", AdKind::Video,
              adapter_hooks<ChartboostHandler, &ChartboostHandler::rewarded_video_ready,
                            &ChartboostHandler::show_rewardedvideo,
                            &ChartboostHandler::load_rewardedvideo>());
}

}  // namespace ads
