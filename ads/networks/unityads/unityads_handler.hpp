#pragma once
// Adapter for the engine vendor's ad network. It initialises the network once (Android only,
// where the network says it is supported) and never asks it to load: the network keeps its
// placements loaded by itself. Readiness is always asked afresh; a rewarded video pays only
// when watched to the end.

#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/sdk/ad_slot.hpp"

namespace sdk::unity_ads {
class UnityAds;
}

namespace ads {

class UnityAdsHandler : public engine::Component {
  public:
    inline static engine::LiveInstance<UnityAdsHandler> instance;

    static void describe(engine::Describer<UnityAdsHandler>& d);

    void awake() override;
    void start() override;
    void on_destroy() override;

    bool interstitial_available() const;
    bool video_ready() const;
    // Each shows its placement if it is ready; otherwise nothing happens and nothing is heard.
    void show_interstitial();
    void show_rewarded_video();

    // Show results.
    void interstitial_result(sdk::ShowResult result);
    void on_video_result(sdk::ShowResult result);

  private:
    sdk::unity_ads::UnityAds& network() const;
    void show(const char* placement, void (UnityAdsHandler::*handler)(sdk::ShowResult));
};

}  // namespace ads
