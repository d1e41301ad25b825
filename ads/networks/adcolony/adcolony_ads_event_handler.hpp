#pragma once
// AdColony adapter. SKELETON: the surface the mediation controller uses.

#include "platform/engine/type_registry.hpp"

namespace ads {

class AdColonyAdsEventHandler : public engine::Component {
public:
    inline static AdColonyAdsEventHandler* instance = nullptr;

    bool is_Available_interst = false;
    bool is_Available_video = false;

    void RequestAd() {}
    void Adcolony_Videoads() {}
    void PlayAd() {}
    void Play_VideoAd() {}
};

}  // namespace ads
