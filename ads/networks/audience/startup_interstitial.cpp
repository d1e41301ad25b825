/*
 * Runs a fallback chain for one full-screen ad, each step started by the failure of the one
 * before. show_startappadd() puts the component on the controller's object and calls
 * load_fbadfirst(); a loaded ad is shown at once, while a failure reaches interstitial_failed(),
 * which advances the controller's two flags and loads again. The flags alone mark the position in
 * the chain, and get_fbid() turns them into a placement.
 */
#include "ads/networks/audience/startup_interstitial.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/weak.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/audience_network.hpp"

namespace ads {

namespace fb = sdk::audience;

// ---- StartApp listeners ------------------------------------------------------------------------

void StartupInterstitial::AdDisplayListenerfirstImplementation::ad_hidden() {
    device::log("Ad Hidden");
}
void StartupInterstitial::AdDisplayListenerfirstImplementation::ad_displayed() {
    device::log("Ad Displayed");
}
void StartupInterstitial::AdDisplayListenerfirstImplementation::ad_clicked() {
    device::log("Ad Clicked");
}

void StartupInterstitial::AdEventListenerfirstImplementation::ad_received() {
    device::log("Ad received");
    // display_listener is part of the load listener, itself a member of the component, so this
    // pointer is good only while the component lives.
    if (owner_.startapp_ad) owner_.startapp_ad->show_ad(&display_listener);
}

// End of the chain: nothing further is tried.
void StartupInterstitial::AdEventListenerfirstImplementation::ad_failed_to_receive(
    const std::string&) {
    device::log("Ad failed to receive");
}

// ---- the component
// -------------------------------------------------------------------------------

StartupInterstitial::StartupInterstitial() = default;
// Defined here because the header only forward-declares InterstitialAd, and unique_ptr needs the
// complete type to delete it.
StartupInterstitial::~StartupInterstitial() = default;

void StartupInterstitial::describe(engine::Describer<StartupInterstitial>& d) {
    d.method("load_fbadfirst", &StartupInterstitial::load_fbadfirst);
}

ReaderXMLController* StartupInterstitial::controller() const {
    return game_object().get_component<ReaderXMLController>();
}

// Flags false/false give the first placement, true/false the second, true/true the third.
std::string StartupInterstitial::get_fbid() const {
    const auto* c = controller();
    if (!c) return {};
    if (!c->first_ids_checked) return c->audience_interstitial_id;
    return c->second_ids_checked ? c->audience_interstitial_id_3 : c->audience_interstitial_id_2;
}

void StartupInterstitial::load_fbadfirst() {
    interstitial = std::make_unique<fb::InterstitialAd>(world(), get_fbid());
    interstitial->register_game_object(&game_object());
    // The failover replaces the ad from inside its own callback; the weak reference covers
    // a component destroyed while a load is under way.
    fb::AdCallbacks callbacks;
    callbacks.loaded = engine::while_alive(this, [](StartupInterstitial& s) {
        device::log("Interstitial ad fb loaded.");
        if (s.interstitial) s.interstitial->show();
    });
    callbacks.failed = engine::while_alive(
        this,
        [](StartupInterstitial& s, const std::string& error) { s.interstitial_failed(error); });
    interstitial->set_callbacks(std::move(callbacks));
    interstitial->load();
}

void StartupInterstitial::interstitial_failed(const std::string& error) {
    device::log("Interstitial ad fb failed to load with error: " + error);
    auto* c = controller();
    // Without a controller the step cannot be recorded, so the chain stops here, StartApp
    // included.
    if (!c) return;
    if (!c->first_ids_checked) {
        // Set before reloading, because get_fbid() reads it to pick the second placement.
        c->first_ids_checked = true;
        load_fbadfirst();
    } else if (!c->second_ids_checked) {
        c->second_ids_checked = true;
        load_fbadfirst();
    } else {
        load_startapp();
    }
}

void StartupInterstitial::load_startapp() {
    if (!startapp_ad) startapp_ad = std::make_unique<sdk::startapp::FullScreenAd>(world());
    startapp_ad->load_ad(sdk::startapp::AdMode::Automatic, &load_listener);
}

// A repeat call reuses the component and goes on from the flags as they stand: with both set, it
// asks for the third placement, then StartApp.
void StartupInterstitial::show_startappadd(ReaderXMLController& controller) {
    engine::GameObject& holder = controller.game_object();
    auto* s = holder.get_component<StartupInterstitial>();
    if (!s) s = holder.add_component<StartupInterstitial>();
    s->load_fbadfirst();
}

}  // namespace ads
