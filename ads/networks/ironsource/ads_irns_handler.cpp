#include "ads/networks/ironsource/ads_irns_handler.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "ads/mediation/network_table.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ironsource.hpp"

namespace ads {

namespace irs = sdk::ironsource;

void Ads_IrnSHandler::describe(engine::Describer<Ads_IrnSHandler>& d) {
    d.method("load_instertital", &Ads_IrnSHandler::load_interstitial)
        .method("show_instertitial", &Ads_IrnSHandler::show_interstitial)
        .method("load_rewardedvideo", &Ads_IrnSHandler::load_rewardedvideo)
        .method("show_rewardedvideo", &Ads_IrnSHandler::show_rewardedvideo)
        .method("loadbanner", &Ads_IrnSHandler::loadbanner)
        .method("hidebanner", &Ads_IrnSHandler::hidebanner)
        .method("showbanner", &Ads_IrnSHandler::showbanner);
}

irs::IronSource& Ads_IrnSHandler::network() const {
    return irs::ironsource(world());
}

void Ads_IrnSHandler::awake() {
    instance = this;
    world().keep_alive(&game_object());
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) {
        device::log("ironSource: no configuration yet; the network is not started");
        return;
    }
    if (config->IronSKey.empty()) {
        // Every later load then fails through the SDK's events, so the banner chain still
        // reaches AppLovin.
        device::log("ironSource: no application key; the network is not started");
        return;
    }
    network().init(config->IronSKey);
    if (!config->Ads_Purchase) load_interstitial();
}

void Ads_IrnSHandler::start() {
    subscribe();
    const auto* config = ReaderXMLController::instance.in(world());
    if (config && !config->Ads_Purchase) loadbanner();
}

// Only a re-enable after the first run subscribes here; the first run does it itself.
void Ads_IrnSHandler::on_enable() {
    if (started()) subscribe();
}

void Ads_IrnSHandler::on_disable() {
    // A disabled adapter hears no banner events, so isbanneravailable keeps its last value until
    // it is enabled again.
    unsubscribe();
}

void Ads_IrnSHandler::on_destroy() {
    unsubscribe();
    instance.withdraw(this);
}

void Ads_IrnSHandler::subscribe() {
    if (subscribed_) return;
    subscribed_ = true;
    auto& ev = network().events;
    // These three registrations must match the removals in unsubscribe(); one missing there would
    // leave the SDK calling a disabled or destroyed component.
    ev.rewarded_video_ended.add(this, &Ads_IrnSHandler::didCompleteRewardedVideo);
    ev.banner_loaded.add(this, &Ads_IrnSHandler::BannerAdLoadedEvent);
    ev.banner_load_failed.add(this, &Ads_IrnSHandler::BannerAdLoadFailedEvent);
}

void Ads_IrnSHandler::unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    // At world teardown the SDK may already be gone; nothing is left to unsubscribe from then.
    auto* sdk = world().find_service<irs::IronSource>();
    if (!sdk) return;
    auto& ev = sdk->events;
    ev.rewarded_video_ended.remove(this, &Ads_IrnSHandler::didCompleteRewardedVideo);
    ev.banner_loaded.remove(this, &Ads_IrnSHandler::BannerAdLoadedEvent);
    ev.banner_load_failed.remove(this, &Ads_IrnSHandler::BannerAdLoadFailedEvent);
}

// ---- full-screen ads --------------------------------------------------------------------------

bool Ads_IrnSHandler::interstitial_ready() const {
    return network().is_interstitial_ready();
}

bool Ads_IrnSHandler::rewarded_video_available() const {
    return network().is_rewarded_video_available();
}

void Ads_IrnSHandler::load_interstitial() {
    if (!network().is_interstitial_ready()) network().load_interstitial();
}

void Ads_IrnSHandler::show_interstitial() {
    if (network().is_interstitial_ready()) network().show_interstitial();
}

void Ads_IrnSHandler::load_rewardedvideo() {
    if (!network().is_rewarded_video_available()) network().load_interstitial();
}

void Ads_IrnSHandler::show_rewardedvideo() {
    if (network().is_rewarded_video_available()) network().show_rewarded_video();
}

void Ads_IrnSHandler::didCompleteRewardedVideo() {
    // Two adapters in one world would both hear the SDK; only the published one pays.
    if (instance != this) return;
    if (auto* m = MainAdsManagerController::instance.in(world()))
        m->give_reward();
    else
        device::log("ironSource: rewarded video ended with no mediation controller; reward lost");
}

// ---- banner -----------------------------------------------------------------------------------

void Ads_IrnSHandler::loadbanner() {
    if (!isbanneravailable) {
        network().load_banner(irs::BannerSize::Standard, irs::BannerPosition::Top);
        return;
    }
    const NetworkTable& chain = NetworkTable::global();
    chain.hide_banner(world(), "applovin");
    chain.hide_banner(world(), "admob");
    network().display_banner();
}

void Ads_IrnSHandler::hidebanner() {
    network().hide_banner();
}

void Ads_IrnSHandler::showbanner() {
    if (isbanneravailable) network().display_banner();
}

void Ads_IrnSHandler::BannerAdLoadedEvent() {
    NetworkTable::global().hide_banner(world(), "applovin");
    isbanneravailable = true;
    hidebanner();
}

void Ads_IrnSHandler::BannerAdLoadFailedEvent(const irs::Error&) {
    isbanneravailable = false;
    // The top banner is one slot: hand it on only when no higher link holds it (this failure
    // may answer a load made before a higher link's banner came up).
    NetworkTable::global().pass_banner_on(world(), "irns");
}

}  // namespace ads
