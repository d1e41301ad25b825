#pragma once
// AdMob: the top banner (the chain's second link), the medium rectangle that native panels
// fall back to, and interstitials and rewarded videos for the mediation controller.
//
// The adapter is a part of the ads-caller object rather than a component of its own: the
// caller runs it in its own lifecycle, so its requests go out where the caller's always did,
// and its ad objects go with the caller's world (an SDK ad object must not outlive it).

#include <memory>
#include <string>
#include <vector>

#include "ads/config/config_values.hpp"
#include "ads/mediation/network_table.hpp"
#include "platform/engine/per_world.hpp"
#include "platform/sdk/admob.hpp"

namespace ads {

class AdmobAdapter : public CallerPart {
  public:
    inline static engine::LiveInstance<AdmobAdapter> instance;

    explicit AdmobAdapter(engine::Component& caller);
    ~AdmobAdapter() override;
    engine::World& world() const;

    // The top banner and the medium rectangle, each replaced at its next request; the newest
    // interstitial; the network's one shared rewarded-video object (taken at the first video
    // request, never replaced).
    std::unique_ptr<sdk::admob::BannerView> top_banner;
    std::unique_ptr<sdk::admob::BannerView> rectangle;
    std::unique_ptr<sdk::admob::InterstitialAd> interstitial;
    sdk::admob::RewardBasedVideoAd* rewarded_video = nullptr;

    bool banner_ready = false;        // the top banner has loaded and not failed since
    bool rectangle_ready = false;     // the rectangle has loaded and not failed since
    bool interstitial_ready = false;  // an interstitial has loaded; not cleared by a show
    bool video_ready = false;         // a rewarded video has loaded; not cleared by a show
    int interstitial_failures = 0;    // interstitial load failures since the last load
    bool rectangle_loading = false;   // a rectangle load is under way
    bool banner_loading = false;      // a top-banner load is under way

    void awake() override;
    void start() override;
    void first_request() override;

    // The top banner's shown state: loaded and on screen.
    bool banner_up() const;
    void request_banner();
    void show_banner();
    void hide_banner();
    void request_rectangle();
    void show_rectangle();
    void hide_rectangle();

    void request_interstitial();
    void show_interstitial();
    void request_video();
    void show_video();

  private:
    const AdConfigValues* config() const;
    bool ads_removed() const;
    bool on_android() const;
    std::string identifier(std::string AdConfigValues::*member) const;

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

    engine::Component& caller_;
    // Replaced interstitials still on screen, released when they close.
    std::vector<std::unique_ptr<sdk::admob::InterstitialAd>> on_screen_;
};

}  // namespace ads
