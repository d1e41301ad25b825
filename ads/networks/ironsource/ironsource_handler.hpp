#pragma once
// ironSource adapter: the interstitial and rewarded video the mediation controller asks for,
// and the banner that is the third link of the top-banner chain (after the AdMob top banner,
// before the AppLovin banner).
//
// Readiness of the full-screen ads is always asked from the SDK; the adapter remembers only
// whether a banner has loaded. A banner that has just loaded is kept hidden: it is displayed
// by the next loadbanner() (the next AdMob top-banner failure) or showbanner().

#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"

namespace sdk::ironsource {
struct Error;
class IronSource;
}  // namespace sdk::ironsource

namespace ads {

class IronSourceHandler : public engine::Component {
  public:
    inline static engine::LiveInstance<IronSourceHandler> instance;

    bool isbanneravailable = false;  // a banner has loaded and no load has failed since

    static void describe(engine::Describer<IronSourceHandler>& d);

    void awake() override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    // What the mediation controller asks the network directly.
    bool interstitial_ready() const;
    bool rewarded_video_available() const;

    void load_interstitial();
    void show_interstitial();
    // The SDK has no rewarded-video load (it keeps one coming by itself): this loads an
    // interstitial instead, so an unavailable video still leaves something ready next time.
    void load_rewardedvideo();
    void show_rewardedvideo();
    void loadbanner();
    void hidebanner();
    void showbanner();

    // SDK event handlers.
    void on_rewarded_video_completed();
    void on_banner_loaded();
    void on_banner_load_failed(const sdk::ironsource::Error& error);

  private:
    sdk::ironsource::IronSource& network() const;
    void subscribe();
    void unsubscribe();

    bool subscribed_ = false;
};

}  // namespace ads
