#pragma once
// Audience Network interstitial adapter for the mediation controller: keeps one interstitial
// loading or loaded in the background, walking the configuration's three interstitial
// placements while loads fail, and answers the controller through interstitial_available.
//
// The same class carries a rewarded-video placement that nothing in the game drives: nothing
// calls it, and its placement ("FBVideo_ID" in the settings store) is written by nothing, so
// it stays idle. Called anyway, it behaves coherently (load, show when loaded, load the next),
// and it never grants a reward.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"

namespace sdk::audience {
class InterstitialAd;
class RewardedVideoAd;
}  // namespace sdk::audience

namespace ads {

class AudienceInterstitialHandler : public engine::Component {
  public:
    inline static engine::LiveInstance<AudienceInterstitialHandler> instance;

    // Settings-store key of the rewarded placement.
    static constexpr const char* kRewardedPlacementKey = "FBVideo_ID";

    AudienceInterstitialHandler();
    ~AudienceInterstitialHandler() override;

    bool interstitial_available = false;  // loaded and not shown since
    bool rewarded_video_ready = false;    // a rewarded video is loaded
    bool video_completed = false;         // kept for its callers; nothing sets it
    bool first_ids_checked = false;       // the first placement failed since the last fill
    bool second_ids_checked = false;      // the second placement failed since the last fill

    // The most recently created ads; a load under way on a replaced one still reports.
    std::unique_ptr<sdk::audience::InterstitialAd> interstitial;
    std::unique_ptr<sdk::audience::RewardedVideoAd> rewarded_video;

    static void describe(engine::Describer<AudienceInterstitialHandler>& d);

    void awake() override;
    void start() override;
    void on_destroy() override;

    // Placement of the next interstitial load, from the two failure flags.
    std::string fbid() const;

    void load_interstitial();
    // Shows the loaded interstitial and asks for the next one; nothing when none is loaded.
    void show_interstitial();
    void load_rewarded_video();
    // Shows the loaded rewarded video and asks for the next one; nothing when none is loaded.
    void show_rewarded_video();

  private:
    void interstitial_failed(const std::string& error);

    // Shown ads still on screen, released once they have left it.
    std::vector<std::unique_ptr<sdk::audience::InterstitialAd>> on_screen_;
    std::vector<std::unique_ptr<sdk::audience::RewardedVideoAd>> videos_on_screen_;
};

}  // namespace ads
