#pragma once
// Audience Network interstitial (and rewarded video) adapter.
// SKELETON: the public surface the mediation controller uses; the adapter's author fills it in.

#include "platform/engine/type_registry.hpp"

namespace ads {

class FBEventHandler : public engine::Component {
public:
    inline static FBEventHandler* instance = nullptr;

    bool is_Available_Interest = false;
    bool is_Available_RewardVideo = false;
    bool is_Complete_Video = false;
    bool firstIDcheck = false;
    bool secondIDcheck = false;

    void LoadInterstitial() {}
    void ShowInterstitial() {}
    void LoadRewardedVideo() {}
    void ShowRewardedVideo() {}
};

}  // namespace ads
