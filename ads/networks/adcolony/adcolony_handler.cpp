/*
 * Connects mediation to AdColony through two zones, each with a stored ad and an availability
 * flag. Requests go out from start or from the request methods, and the SDK answers later through
 * the listeners: on_filled stores the ad and marks it available, and the other ad events mark it
 * unavailable. Mediation reads the flag, then calls show_interstitial or show_video, which hand
 * the stored ad back to the SDK. Grants take a separate path to the mediation controller. start
 * must have run for any answer to be heard, and on_destroy ends the listening.
 */
#include "ads/networks/adcolony/adcolony_handler.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"

namespace ads {

namespace ac = sdk::adcolony;

AdColonyHandler::AdColonyHandler() = default;
AdColonyHandler::~AdColonyHandler() = default;

// The registered names differ from the method names: "Play_VideoAd" runs show_video. Methods can
// be renamed freely, but changing a string breaks whatever looks the operation up by it.
void AdColonyHandler::describe(engine::Describer<AdColonyHandler>& d) {
    d.method("RequestAd", &AdColonyHandler::request_interstitial)
        .method("Adcolony_Videoads", &AdColonyHandler::request_video)
        .method("PlayAd", &AdColonyHandler::show_interstitial)
        .method("Play_VideoAd", &AdColonyHandler::show_video);
}

void AdColonyHandler::awake() {
    instance = this;
    world().keep_alive(&game_object());
}

void AdColonyHandler::start() {
    interstitial_available = false;
    video_available = false;
    if (!world().has_device() || world().device().platform() != device::RuntimePlatform::Android)
        return;
    const auto* config = ReaderXMLController::instance.in(world());
    // The zone identifiers come from this controller, so it has to exist before start runs; start
    // does not wait or try again.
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
    // Configuring comes before the zone reward and the requests, as the SDK must know its app and
    // zones before it can serve them. Both zones are named even when purchases keep the
    // interstitial from being requested below.
    sdk.configure(config->adcolony_app_id, options,
                  {config->adcolony_zone_id, config->adcolony_video_zone_id});
    // The rewarded zone's grant is network-side configuration, set up here because the
    // simulated network has no dashboard.
    if (!config->adcolony_video_zone_id.empty())
        sdk.set_zone_reward(config->adcolony_video_zone_id, kRewardName, kRewardAmount);
    if (!subscribed_) {
        sdk.on_request_interstitial.add(this, &AdColonyHandler::on_filled);
        sdk.on_expiring.add(this, &AdColonyHandler::on_expiring);
        sdk.on_closed.add(this, &AdColonyHandler::on_closed);
        sdk.on_request_interstitial_failed.add(this, &AdColonyHandler::on_request_failed);
        sdk.on_reward_granted.add(this, &AdColonyHandler::on_reward_granted);
        subscribed_ = true;
    }
    // Rewarded videos stay on offer when ads are removed; interstitials do not.
    request_video();
    if (!config->ads_removed_by_purchase) request_interstitial();
}

// Listeners are dropped while the object is still whole; an event arriving after its destruction
// would call into freed memory.
void AdColonyHandler::on_destroy() {
    unsubscribe();
    instance.withdraw(this);
}

void AdColonyHandler::unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    // Looked up, not created: at teardown the service may already be gone.
    auto* sdk = world().find_service<ac::AdColony>();
    if (!sdk) return;
    sdk->on_request_interstitial.remove(this, &AdColonyHandler::on_filled);
    sdk->on_expiring.remove(this, &AdColonyHandler::on_expiring);
    sdk->on_closed.remove(this, &AdColonyHandler::on_closed);
    sdk->on_request_interstitial_failed.remove(this, &AdColonyHandler::on_request_failed);
    sdk->on_reward_granted.remove(this, &AdColonyHandler::on_reward_granted);
}

// Configuration is looked up for each request instead of being kept from start, so the current
// zone identifier is used and a missing controller costs only a log line.
void AdColonyHandler::request_interstitial() {
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) {
        device::log("AdColony interstitial not requested: no configuration controller");
        return;
    }
    ac::adcolony(world()).request_interstitial_ad(config->adcolony_zone_id);
}

void AdColonyHandler::request_video() {
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) {
        device::log("AdColony video not requested: no configuration controller");
        return;
    }
    ac::AdOptions options;
    options.show_pre_popup = false;
    options.show_post_popup = false;
    ac::adcolony(world()).request_interstitial_ad(config->adcolony_video_zone_id, options);
}

void AdColonyHandler::show_interstitial() {
    play(_ad);
}
void AdColonyHandler::show_video() {
    play(video_ad);
}

// An empty ad means that no fill has arrived for the zone yet, and the call ends silently. Showing
// does not clear the stored ad or its flag.
void AdColonyHandler::play(const ac::Ad& ad) {
    // The flag is not consulted: the mediation controller reads it before calling, and it
    // falls only when the SDK says the ad closed.
    if (!ad) return;
    device::log("adc ad is persent");
    ac::adcolony(world()).show_ad(ad);
}

AdColonyHandler::Zone AdColonyHandler::zone_of(const std::string& zone_id) const {
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) return Zone::None;
    // Interstitial first: with both zones on one identifier every event is an interstitial's.
    if (zone_id == config->adcolony_zone_id) return Zone::Interstitial;
    if (zone_id == config->adcolony_video_zone_id) return Zone::Video;
    return Zone::None;
}

// Zone::None matches neither branch, so an event for a zone that is not configured here changes
// nothing.
void AdColonyHandler::set_available(Zone zone, bool available) {
    if (zone == Zone::Interstitial)
        interstitial_available = available;
    else if (zone == Zone::Video)
        video_available = available;
}

// Both zones report through this one event, and the ad's own zone identifier picks the slot. A
// fill for the video zone sets video_ad and video_available and leaves the interstitial pair
// alone; one from an unknown zone is logged and dropped.
void AdColonyHandler::on_filled(const ac::Ad& ad) {
    device::log("adcolony ad SIMPLE onreqinst");
    if (!ad) return;
    switch (zone_of(ad->zone_id())) {
        case Zone::Interstitial:
            _ad = ad;
            interstitial_available = true;
            break;
        case Zone::Video:
            video_ad = ad;
            video_available = true;
            break;
        case Zone::None:
            break;
    }
}

void AdColonyHandler::on_expiring(const ac::Ad& ad) {
    if (ad) set_available(zone_of(ad->zone_id()), false);
}

void AdColonyHandler::on_closed(const ac::Ad& ad) {
    if (ad) set_available(zone_of(ad->zone_id()), false);
}

// A failure brings only the zone identifier, as there is no ad to carry it. No retry is made here,
// so another attempt needs a new request.
void AdColonyHandler::on_request_failed(const std::string& zone_id) {
    device::log("AdColony.Ads.OnRequestInterstitialFailedWithZone called, zone: " + zone_id);
    set_available(zone_of(zone_id), false);
}

// None of the arguments is used: a grant from either zone leads to one give_reward call. Without a
// mediation controller the reward is not kept for later.
void AdColonyHandler::on_reward_granted(const std::string& /*zone_id*/, bool /*success*/,
                                        const std::string& /*name*/, int /*amount*/) {
    // Paid on every grant, a skipped view (success false) included: the network decides.
    device::log("Reward granted to user");
    if (auto* manager = MainAdsManagerController::instance.in(world()))
        manager->give_reward();
    else
        device::log("AdColony reward lost: no mediation controller");
}

}  // namespace ads
