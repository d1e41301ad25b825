#pragma once
// ironSource adapter, also the third link of the top-banner chain. SKELETON: the surface others use.

#include "platform/engine/type_registry.hpp"

namespace ads {

class Ads_IrnSHandler : public engine::Component {
public:
    inline static Ads_IrnSHandler* instance = nullptr;

    // What the mediation controller asks the network directly.
    bool interstitial_ready() const { return false; }
    bool rewarded_video_available() const { return false; }

    void load_instertital() {}
    void show_instertitial() {}
    void load_rewardedvideo() {}
    void show_rewardedvideo() {}
    void loadbanner() {}
    void hidebanner() {}
    void showbanner() {}
};

}  // namespace ads
