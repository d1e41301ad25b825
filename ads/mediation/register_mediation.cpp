#include "ads/mediation/register_mediation.hpp"

#include "ads/mediation/adscaller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "ads/mediation/register_adscaller.hpp"
#include "ads/mediation/rewarded_video_caller.hpp"

namespace ads {

// The house ad's row, next to the fallback sequence that also shows it.
void register_house_ad();

void register_mediation_types() {
    register_adscaller_types();
    register_house_ad();
    auto& r = engine::TypeRegistry::global();
    r.add<MainAdsManagerController>("MainAdsManagerController");
    r.add<RewardedVideoCaller>("RewardedVideoCaller");
}

}  // namespace ads
