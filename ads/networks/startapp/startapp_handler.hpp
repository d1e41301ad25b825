#pragma once
// StartApp adapter: keeps one StartApp interstitial loading or loaded for the mediation
// controller, which uses it under the order-list token "startapp" and as the second step of
// its interstitial fallback. A failing load is retried at most twice in a row; a success, a
// show or the controller resetting interstitial_retries rearms the retries.
//
// The application id is never passed here: the SDK starts itself from the settings store.
//
// Rewarded videos are deliberately inert. request_rewarded_video() asks StartApp to load one
// (the mediation controller calls it when its rewarded order finds nothing), but the
// mediation contract offers no StartApp rewarded show, so nothing ever shows that video and
// nothing here can grant a reward for it. The rewarded-state properties keep the values the
// first run gives them.

#include <memory>
#include <string>

#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/sdk/startapp.hpp"

namespace ads {

class StartAppHandler : public engine::Component {
  public:
    inline static engine::LiveInstance<StartAppHandler> instance;

    // Results of the interstitial loads.
    class InterstitialLoadListener : public sdk::startapp::AdEventListener {
      public:
        explicit InterstitialLoadListener(StartAppHandler& owner) : owner_(owner) {}
        void ad_received() override;
        void ad_failed_to_receive(const std::string& error) override;

      private:
        StartAppHandler& owner_;
    };

    // Display events of a shown interstitial: logged only.
    class InterstitialDisplayListener : public sdk::startapp::AdDisplayListener {
      public:
        void ad_hidden() override;
        void ad_displayed() override;
        void ad_clicked() override;
    };

    StartAppHandler();
    ~StartAppHandler() override;

    bool interstitial_available = false;  // the last load succeeded; a show does not clear it
    int interstitial_retries = 0;         // automatic retries since the last success, show or reset
    bool rewarded_video_ready = false;    // inert (see above)
    bool video_completed = false;         // inert
    int video_attempts = 0;               // inert

    // Created at the first run on Android; null elsewhere, and the adapter then stays idle.
    std::unique_ptr<InterstitialLoadListener> load_listener;
    std::unique_ptr<InterstitialDisplayListener> display_listener;
    // One ad object per use, so a rewarded load never replaces a received interstitial.
    std::unique_ptr<sdk::startapp::FullScreenAd> interstitial_ad;
    std::unique_ptr<sdk::startapp::FullScreenAd> rewarded_ad;

    static void describe(engine::Describer<StartAppHandler>& d);

    void awake() override;
    void start() override;
    void on_destroy() override;

    void request_interstitial();
    // Rearms the automatic retries and asks again (the mediation fallback's second step).
    void rearm_and_request();
    // Shows the received interstitial (if any) and at once asks for the next one.
    void show_interstitial();
    void request_rewarded_video();
    void show_rewarded_video();  // the same as request_rewarded_video()

  private:
    bool live(const char* request) const;
};

}  // namespace ads
