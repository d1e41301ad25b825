#pragma once
// StartApp adapter, also the second step of the interstitial fallback. SKELETON.

#include "platform/engine/type_registry.hpp"

namespace ads {

class StartAppEventHandler : public engine::Component {
public:
    inline static StartAppEventHandler* instance = nullptr;

    bool is_Available_Interest = false;
    int count_InterestAttempt = 0;

    void request_interest() {}
    void show_Interestad() {}
    void request_rewardvideo() {}
    void show_InterestVideoad() {}
};

}  // namespace ads
