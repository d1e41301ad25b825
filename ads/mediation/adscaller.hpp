#pragma once
// The AdMob caller: the game's one entry point for ads at fixed moments of play (placement
// hooks), the top-banner chain and the medium rectangle, and the AdMob adapter for the
// mediation controller's interstitials and rewarded videos.
//
// The ad objects are members of the one live caller rather than class-wide: an SDK ad object
// must not outlive its world, and the caller goes with its world.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/config/adscaller_link.hpp"
#include "ads/config/config_values.hpp"
#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/sdk/admob.hpp"
#include "platform/sdk/journal.hpp"

namespace ads {

class Adscaller : public engine::Component, public AdsCallerLink {
  public:
    inline static engine::LiveInstance<Adscaller> instance;

    // The top banner and the medium rectangle, each replaced at its next request; the newest
    // interstitial; the network's one shared rewarded-video object (taken at the first video
    // request, never replaced).
    std::unique_ptr<sdk::admob::BannerView> bannerView;
    std::unique_ptr<sdk::admob::BannerView> bannerRec;
    std::unique_ptr<sdk::admob::InterstitialAd> interstitial;
    sdk::admob::RewardBasedVideoAd* rewardedvideo = nullptr;

    bool checkisbanner = false;        // the top banner has loaded and not failed since
    bool checkisrectangle = false;     // the rectangle has loaded and not failed since
    bool checkisinterstitial = false;  // an interstitial has loaded; not cleared by a show
    bool checkisvideo = false;         // a rewarded video has loaded; not cleared by a show
    int count_intertitialAttempt = 0;  // interstitial load failures since the last load
    int pausecount = 0;                // next step of the pause cycle: 0, 1 or 2
    bool checkingrecad = false;        // a rectangle load is under way
    bool checkingbanad = false;        // a top-banner load is under way

    static void describe(engine::Describer<Adscaller>& d);
    void awake() override;
    void start() override;
    void on_destroy() override;

    // Placement hooks: each does nothing off Android or with its placement's switch on.
    void on_levelselection() override;
    void on_pause_AD();
    void on_fail_sucess_commercial_AD();
    void on_exit_AD();

    // Top banner and medium rectangle.
    void show_smartbanner() override;
    void request_smartbanner() override;
    void hide_smartbanner();
    void request_admob_smartbanner();
    void show_admob_smartbanner();
    void hide_admob_smartbanner();
    void request_admob_mediumrectangle();
    void show_admob_mediumrectangle();
    void hide_admob_mediumrectangle();

    // AdMob full-screen ads, for the mediation controller.
    void RequestInterstitial();
    void show_AdmobInsterstitial();
    void RequestVideo();
    void show_AdmobVideo();

    void startupadscaller();
    void request_firstadscaller();

  private:
    const AdConfigValues* config() const;
    bool ads_removed() const;
    bool on_android() const;
    std::string identifier(std::string AdConfigValues::*member) const;
    bool placement_skipped(bool AdConfigValues::*placement_switch) const;
    void ask_interstitial(int order_list);
    void note_placement(sdk::StaticName hook, int order_list);  // -1: the switch said no

    void banner_loaded();
    void banner_failed(const std::string& message);
    void banner_opened();
    void banner_closed();
    void banner_left_application();
    void rectangle_loaded();
    void rectangle_failed(const std::string& message);

    void interstitial_loaded();
    void interstitial_failed(const std::string& message);
    void interstitial_opening();
    void interstitial_closed(const sdk::admob::InterstitialAd* ad);
    void interstitial_left_application();
    void release_interstitial(std::unique_ptr<sdk::admob::InterstitialAd> ad);

    void video_loaded();
    void video_failed(const std::string& message);
    void video_opening();
    void video_closed();
    void video_rewarded(const std::string& type, double amount);
    void video_left_application();
    void attach_video_handlers();
    void detach_video_handlers();

    // Replaced interstitials still on screen, released when they close.
    std::vector<std::unique_ptr<sdk::admob::InterstitialAd>> on_screen_;
};

// Registers Adscaller, Levelselectionprefab and Gameplayprefab (idempotent).
void register_adscaller_types();

}  // namespace ads
