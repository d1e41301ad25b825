/*
 * Runs AdColony's interstitial and rewarded video zones for mediation. start configures the SDK,
 * subscribes to its events and requests the first ads; a fill then stores the ad and raises its
 * zone's flag, and PlayAd or Play_VideoAd shows what was stored. Expiry, closing and a failed
 * request lower the flag again. SDK events are sorted by zone identifier, read from the
 * configuration controller each time, while reward grants go straight to the mediation controller.
 * The subscriptions carry this object's address, so they must be removed before it is destroyed.
 */
#include "ads/networks/adcolony/adcolony_ads_event_handler.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"

namespace ads {

namespace ac = sdk::adcolony;

AdColonyAdsEventHandler::AdColonyAdsEventHandler() = default;
AdColonyAdsEventHandler::~AdColonyAdsEventHandler() = default;

void AdColonyAdsEventHandler::describe(engine::Describer<AdColonyAdsEventHandler>& d) {
    d.method("RequestAd", &AdColonyAdsEventHandler::RequestAd)
        .method("Adcolony_Videoads", &AdColonyAdsEventHandler::Adcolony_Videoads)
        .method("PlayAd", &AdColonyAdsEventHandler::PlayAd)
        .method("Play_VideoAd", &AdColonyAdsEventHandler::Play_VideoAd);
}

// The instance is set here rather than in start, so a lookup can find the handler before the SDK
// is configured; until a fill arrives its flags say that nothing is ready.
void AdColonyAdsEventHandler::awake() {
    instance = this;
    world().keep_alive(&game_object());
}

void AdColonyAdsEventHandler::start() {
    interstitial_available = false;
    is_Available_video = false;
    // Without a device, or on another platform, start ends with both flags down, no listeners and
    // no requests. The device is tested for first because the platform is read from it.
    if (!world().has_device() || world().device().platform() != device::RuntimePlatform::Android)
        return;
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) {
        device::log("AdColony not started: no configuration controller");
        return;
    }
    ac::AppOptions options;
    options.orientation = ac::Orientation::All;
    options.user_id = "foo";
    options.gdpr_required = true;
    options.gdpr_consent_string = "1";
    auto& sdk = ac::adcolony(world());
    sdk.configure(config->Adcolony_AppId, options, {config->AdcolonyId, config->AdcolonyIdVideo});
    // The rewarded zone's grant is network-side configuration, set up here because the
    // simulated network has no dashboard.
    if (!config->AdcolonyIdVideo.empty())
        sdk.set_zone_reward(config->AdcolonyIdVideo, kRewardName, kRewardAmount);
    // Listeners go in before the requests below, so that an answer finds someone to receive it.
    // The flag keeps a repeated start from adding them again.
    if (!subscribed_) {
        sdk.on_request_interstitial.add(this, &AdColonyAdsEventHandler::on_filled);
        sdk.on_expiring.add(this, &AdColonyAdsEventHandler::on_expiring);
        sdk.on_closed.add(this, &AdColonyAdsEventHandler::on_closed);
        sdk.on_request_interstitial_failed.add(this, &AdColonyAdsEventHandler::on_request_failed);
        sdk.on_reward_granted.add(this, &AdColonyAdsEventHandler::on_reward_granted);
        subscribed_ = true;
    }
    // Rewarded videos stay on offer when ads are removed; interstitials do not.
    Adcolony_Videoads();
    if (!config->Ads_Purchase) RequestAd();
}

void AdColonyAdsEventHandler::on_destroy() {
    unsubscribe();
    instance.withdraw(this);
}

// Mirrors the five additions in start: a listener added there needs its removal here. The flag
// drops first, so a second call does nothing, even when the service was already gone.
void AdColonyAdsEventHandler::unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    // Looked up, not created: at teardown the service may already be gone.
    auto* sdk = world().find_service<ac::AdColony>();
    if (!sdk) return;
    sdk->on_request_interstitial.remove(this, &AdColonyAdsEventHandler::on_filled);
    sdk->on_expiring.remove(this, &AdColonyAdsEventHandler::on_expiring);
    sdk->on_closed.remove(this, &AdColonyAdsEventHandler::on_closed);
    sdk->on_request_interstitial_failed.remove(this, &AdColonyAdsEventHandler::on_request_failed);
    sdk->on_reward_granted.remove(this, &AdColonyAdsEventHandler::on_reward_granted);
}

void AdColonyAdsEventHandler::RequestAd() {
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) {
        device::log("AdColony interstitial not requested: no configuration controller");
        return;
    }
    ac::adcolony(world()).request_interstitial_ad(config->AdcolonyId);
}

// Uses the same SDK call as RequestAd; the zone identifier is what makes this the video request.
// Both popups are turned off so that the SDK puts no dialog of its own around the view.
void AdColonyAdsEventHandler::Adcolony_Videoads() {
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) {
        device::log("AdColony video not requested: no configuration controller");
        return;
    }
    ac::AdOptions options;
    options.show_pre_popup = false;
    options.show_post_popup = false;
    ac::adcolony(world()).request_interstitial_ad(config->AdcolonyIdVideo, options);
}

void AdColonyAdsEventHandler::PlayAd() {
    play(_ad);
}
void AdColonyAdsEventHandler::Play_VideoAd() {
    play(video_ad);
}

void AdColonyAdsEventHandler::play(const ac::Ad& ad) {
    // The flag is not consulted: the mediation controller reads it before calling, and it
    // falls only when the SDK says the ad closed.
    if (!ad) return;
    device::log("adc ad is persent");
    ac::adcolony(world()).show_ad(ad);
}

// Returns None for an unknown zone, and for every zone while there is no configuration controller;
// callers then leave both flags as they are.
AdColonyAdsEventHandler::Zone AdColonyAdsEventHandler::zone_of(const std::string& zone_id) const {
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) return Zone::None;
    // Interstitial first: with both zones on one identifier every event is an interstitial's.
    if (zone_id == config->AdcolonyId) return Zone::Interstitial;
    if (zone_id == config->AdcolonyIdVideo) return Zone::Video;
    return Zone::None;
}

// Each call in this handler passes false. Flags are raised in on_filled instead, where the ad to
// show is at hand.
void AdColonyAdsEventHandler::set_available(Zone zone, bool available) {
    if (zone == Zone::Interstitial)
        interstitial_available = available;
    else if (zone == Zone::Video)
        is_Available_video = available;
}

void AdColonyAdsEventHandler::on_filled(const ac::Ad& ad) {
    device::log("adcolony ad SIMPLE onreqinst");
    if (!ad) return;
    switch (zone_of(ad->zone_id())) {
        case Zone::Interstitial:
            // The ad is stored before its flag goes up, so a raised flag means there is something
            // to play. A later fill for the same zone replaces the stored ad.
            _ad = ad;
            interstitial_available = true;
            break;
        case Zone::Video:
            video_ad = ad;
            is_Available_video = true;
            break;
        case Zone::None:
            break;
    }
}

void AdColonyAdsEventHandler::on_expiring(const ac::Ad& ad) {
    if (ad) set_available(zone_of(ad->zone_id()), false);
}

// Closing requests nothing. The zone stays unavailable until RequestAd or Adcolony_Videoads is
// called again and that request fills.
void AdColonyAdsEventHandler::on_closed(const ac::Ad& ad) {
    if (ad) set_available(zone_of(ad->zone_id()), false);
}

void AdColonyAdsEventHandler::on_request_failed(const std::string& zone_id) {
    device::log("AdColony.Ads.OnRequestInterstitialFailedWithZone called, zone: " + zone_id);
    set_available(zone_of(zone_id), false);
}

void AdColonyAdsEventHandler::on_reward_granted(const std::string& /*zone_id*/, bool /*success*/,
                                                const std::string& /*name*/, int /*amount*/) {
    // Paid on every grant, a skipped view (success false) included: the network decides.
    device::log("Reward granted to user");
    // give_reward takes no amount, so the name and amount set on the zone in start do not decide
    // what the player gets.
    if (auto* manager = MainAdsManagerController::instance.in(world()))
        manager->give_reward();
    else
        device::log("AdColony reward lost: no mediation controller");
}

}  // namespace ads
