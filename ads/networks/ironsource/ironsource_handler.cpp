#include "ads/networks/ironsource/ironsource_handler.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "ads/mediation/network_table.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ironsource.hpp"

namespace ads {

namespace irs = sdk::ironsource;

void IronSourceHandler::describe(engine::Describer<IronSourceHandler>& d) {
    d.method("load_instertital", &IronSourceHandler::load_interstitial)
        .method("show_instertitial", &IronSourceHandler::show_interstitial)
        .method("load_rewardedvideo", &IronSourceHandler::load_rewardedvideo)
        .method("show_rewardedvideo", &IronSourceHandler::show_rewardedvideo)
        .method("loadbanner", &IronSourceHandler::loadbanner)
        .method("hidebanner", &IronSourceHandler::hidebanner)
        .method("showbanner", &IronSourceHandler::showbanner);
}

irs::IronSource& IronSourceHandler::network() const {
    return irs::ironsource(world());
}

void IronSourceHandler::awake() {
    instance = this;
    world().keep_alive(&game_object());
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) {
        device::log("ironSource: no configuration yet; the network is not started");
        return;
    }
    if (config->ironsource_app_key.empty()) {
        // Every later load then fails through the SDK's events, so the banner chain still
        // reaches AppLovin.
        device::log("ironSource: no application key; the network is not started");
        return;
    }
    network().init(config->ironsource_app_key);
    if (!config->ads_removed_by_purchase) load_interstitial();
}

void IronSourceHandler::start() {
    subscribe();
    const auto* config = ReaderXMLController::instance.in(world());
    if (config && !config->ads_removed_by_purchase) loadbanner();
}

// Only a re-enable after the first run subscribes here; the first run does it itself.
void IronSourceHandler::on_enable() {
    if (started()) subscribe();
}

void IronSourceHandler::on_disable() {
    unsubscribe();
}

void IronSourceHandler::on_destroy() {
    unsubscribe();
    instance.withdraw(this);
}

void IronSourceHandler::subscribe() {
    if (subscribed_) return;
    subscribed_ = true;
    auto& ev = network().events;
    ev.rewarded_video_ended.add(this, &IronSourceHandler::on_rewarded_video_completed);
    ev.banner_loaded.add(this, &IronSourceHandler::on_banner_loaded);
    ev.banner_load_failed.add(this, &IronSourceHandler::on_banner_load_failed);
}

void IronSourceHandler::unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    // At world teardown the SDK may already be gone; nothing is left to unsubscribe from then.
    auto* sdk = world().find_service<irs::IronSource>();
    if (!sdk) return;
    auto& ev = sdk->events;
    ev.rewarded_video_ended.remove(this, &IronSourceHandler::on_rewarded_video_completed);
    ev.banner_loaded.remove(this, &IronSourceHandler::on_banner_loaded);
    ev.banner_load_failed.remove(this, &IronSourceHandler::on_banner_load_failed);
}

// ---- full-screen ads --------------------------------------------------------------------------

bool IronSourceHandler::interstitial_ready() const {
    return network().is_interstitial_ready();
}

bool IronSourceHandler::rewarded_video_available() const {
    return network().is_rewarded_video_available();
}

void IronSourceHandler::load_interstitial() {
    if (!network().is_interstitial_ready()) network().load_interstitial();
}

void IronSourceHandler::show_interstitial() {
    if (network().is_interstitial_ready()) network().show_interstitial();
}

void IronSourceHandler::load_rewardedvideo() {
    if (!network().is_rewarded_video_available()) network().load_interstitial();
}

void IronSourceHandler::show_rewardedvideo() {
    if (network().is_rewarded_video_available()) network().show_rewarded_video();
}

void IronSourceHandler::on_rewarded_video_completed() {
    // Two adapters in one world would both hear the SDK; only the published one pays.
    if (instance != this) return;
    if (auto* m = MainAdsManagerController::instance.in(world()))
        m->give_reward();
    else
        device::log("ironSource: rewarded video ended with no mediation controller; reward lost");
}

// ---- banner -----------------------------------------------------------------------------------

void IronSourceHandler::loadbanner() {
    if (!isbanneravailable) {
        network().load_banner(irs::BannerSize::Standard, irs::BannerPosition::Top);
        return;
    }
    const NetworkTable& chain = NetworkTable::global();
    chain.hide_banner(world(), "applovin");
    chain.hide_banner(world(), "admob");
    network().display_banner();
}

void IronSourceHandler::hidebanner() {
    network().hide_banner();
}

void IronSourceHandler::showbanner() {
    if (isbanneravailable) network().display_banner();
}

void IronSourceHandler::on_banner_loaded() {
    NetworkTable::global().hide_banner(world(), "applovin");
    isbanneravailable = true;
    hidebanner();
}

void IronSourceHandler::on_banner_load_failed(const irs::Error&) {
    isbanneravailable = false;
    // The top banner is one slot: hand it on only when no higher link holds it (this failure
    // may answer a load made before a higher link's banner came up).
    NetworkTable::global().pass_banner_on(world(), "irns");
}

}  // namespace ads
