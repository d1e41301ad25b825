#include "ads/mediation/adscaller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "ads/mediation/rewarded_video_caller.hpp"

namespace ads {

void register_mediation_types() {
    register_adscaller_types();
    auto& r = engine::TypeRegistry::global();
    if (!r.find("MainAdsManagerController"))
        r.add<MainAdsManagerController>("MainAdsManagerController");
    if (!r.find("RewardedVideoCaller")) r.add<RewardedVideoCaller>("RewardedVideoCaller");
}

}  // namespace ads
