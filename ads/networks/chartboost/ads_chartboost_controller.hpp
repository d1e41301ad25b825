#pragma once
// Chartboost adapter. SKELETON: the surface the mediation controller uses.

#include "platform/engine/type_registry.hpp"

namespace ads {

class AdsChartboostController : public engine::Component {
public:
    inline static AdsChartboostController* instance = nullptr;

    void load_instertital() {}
    void show_instertitial() {}
    bool is_AvailableInstertitial() const { return false; }
    void load_rewardedvideo() {}
    void show_rewardedvideo() {}
    bool is_Chartboost_VideoAvailable() const { return false; }
};

}  // namespace ads
