#pragma once
// The configuration controller's start-up interstitial: an Audience Network interstitial
// tried on the three interstitial placements in turn, then one StartApp automatic ad.
//
// It lives on the controller's own object, added there the first time the controller's
// show_startappadd() runs, and uses the controller's first_ids_checked / second_ids_checked. Those
// flags are never cleared: the start-up ad is a once-per-run affair, unlike the mediation adapter
// (AudienceInterstitialHandler), with which it shares no state.

#include <memory>
#include <string>

#include "platform/engine/type_registry.hpp"
#include "platform/sdk/startapp.hpp"

namespace sdk::audience {
class InterstitialAd;
}

namespace ads {

class ReaderXMLController;

class StartupInterstitial : public engine::Component {
  public:
    class AdDisplayListenerfirstImplementation : public sdk::startapp::AdDisplayListener {
      public:
        void ad_hidden() override;
        void ad_displayed() override;
        void ad_clicked() override;
    };

    class AdEventListenerfirstImplementation : public sdk::startapp::AdEventListener {
      public:
        explicit AdEventListenerfirstImplementation(StartupInterstitial& owner) : owner_(owner) {}
        void ad_received() override;
        void ad_failed_to_receive(const std::string& error) override;

        AdDisplayListenerfirstImplementation display_listener;

      private:
        StartupInterstitial& owner_;
    };

    StartupInterstitial();
    ~StartupInterstitial() override;

    std::unique_ptr<sdk::audience::InterstitialAd> interstitial;  // the current attempt
    AdEventListenerfirstImplementation load_listener{*this};
    std::unique_ptr<sdk::startapp::FullScreenAd> startapp_ad;  // made for the fallback only

    static void describe(engine::Describer<StartupInterstitial>& d);

    // The controller on this object; null when there is none.
    ReaderXMLController* controller() const;
    // Placement for the current flags of the controller.
    std::string get_fbid() const;
    void load_fbadfirst();

    // What the controller's show_startappadd() runs: finds or adds the component on the
    // controller's object and starts it.
    static void show_startappadd(ReaderXMLController& controller);

  private:
    void interstitial_failed(const std::string& error);
    void load_startapp();
};

// Registers the Audience Network adapters' types and serves the controller's start-up
// interstitial (idempotent).
void register_audience_types();

}  // namespace ads
