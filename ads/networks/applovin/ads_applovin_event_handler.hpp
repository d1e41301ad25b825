#pragma once
// AppLovin adapter, also the last link of the top-banner chain. SKELETON: the surface others use.

#include <string>

#include "platform/engine/type_registry.hpp"

namespace ads {

class AdsApplovinEventHandler : public engine::Component {
public:
    inline static AdsApplovinEventHandler* instance = nullptr;

    void requestInterstitial() {}
    bool is_AvailableInstertitial() const { return false; }
    void ShowInterstitial() {}
    void requestRewardedInsterstitial() {}
    bool is_AvailablerewardedVideo() const { return false; }
    void ShowRewardedInterstitial() {}
    void showBanner() {}
    void hidebanner() {}
    void onAppLovinEventReceived(const std::string&) {}
};

}  // namespace ads
