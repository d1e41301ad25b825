#pragma once
// The engine vendor's ad network adapter. SKELETON: the surface the mediation controller uses.

#include "platform/engine/type_registry.hpp"

namespace ads {

class UnityAdsEventHandler : public engine::Component {
public:
    inline static UnityAdsEventHandler* instance = nullptr;

    bool is_interestitialAD_Available() const { return false; }
    bool is_VideoAD_Available() const { return false; }
    void show_Interst_Ad() {}
    void show_RewardVideo_Ad() {}
};

}  // namespace ads
