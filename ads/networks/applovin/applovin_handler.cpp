/*
 * Passes mediation's requests on to the AppLovin SDK object of the current world and turns the
 * SDK's text events back into rewards and reloads. Control starts in awake(), which hands over the
 * key, and goes on in start(), which initialises the SDK and asks for the first ads. From then on
 * on_event() keeps the supply going: each closed ad triggers the request for its successor.
 */
#include "ads/networks/applovin/applovin_handler.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/applovin.hpp"

namespace ads {

namespace al = sdk::applovin;

// These strings are the published names and are independent of the C++ ones, so a method can be
// renamed here but its string cannot. The kEventMethod entry is what ties the SDK's event texts to
// on_event().
void AppLovinHandler::describe(engine::Describer<AppLovinHandler>& d) {
    d.method("requestInterstitial", &AppLovinHandler::request_interstitial)
        .method("ShowInterstitial", &AppLovinHandler::show_interstitial)
        .method("requestRewardedInsterstitial", &AppLovinHandler::request_rewarded_video)
        .method("ShowRewardedInterstitial", &AppLovinHandler::show_rewarded_video)
        .method("showBanner", &AppLovinHandler::show_banner)
        .method("hidebanner", &AppLovinHandler::hidebanner)
        .method(std::string(al::kEventMethod), &AppLovinHandler::on_event);
}

void AppLovinHandler::awake() {
    instance = this;
    world().keep_alive(&game_object());
    // The key must reach the SDK before it is initialised at the first run.
    if (const auto* config = ReaderXMLController::instance.in(world()))
        al::applovin(world()).set_sdk_key(config->applovin_sdk_key);
    else
        device::log("AppLovin key not set: no configuration controller");
}

// Without a configuration this returns before the SDK is initialised, so no first ads are
// requested.
void AppLovinHandler::start() {
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) {
        device::log("AppLovin not started: no configuration controller");
        return;
    }
    // A wrong object name is only logged: setup goes on and ads are still requested, but their
    // events go to the other name.
    if (game_object().name() != kEventListener)
        device::log("AppLovin events go to the object named " + std::string(kEventListener) +
                    ", not to this adapter's object \"" + game_object().name() + "\"");
    auto& sdk = al::applovin(world());
    sdk.initialise();
    // The listener is named before the first requests below, so their events already have a
    // destination.
    sdk.set_event_listener(kEventListener);
    sdk.set_user_consent(kUserConsent);
    sdk.set_rewarded_video_username(kRewardedUserName);
    // Rewarded videos stay on offer when ads are removed; interstitials do not.
    request_rewarded_video();
    if (!config->ads_removed_by_purchase) request_interstitial();
}

void AppLovinHandler::on_destroy() {
    instance.withdraw(this);
}

void AppLovinHandler::request_interstitial() {
    al::applovin(world()).preload_interstitial();
}

bool AppLovinHandler::interstitial_available() const {
    return al::applovin(world()).has_preloaded_interstitial();
}

void AppLovinHandler::show_interstitial() {
    al::applovin(world()).show_interstitial();
}

void AppLovinHandler::request_rewarded_video() {
    al::applovin(world()).load_rewarded_video();
}

bool AppLovinHandler::rewarded_video_available() const {
    return al::applovin(world()).is_rewarded_video_ready();
}

void AppLovinHandler::show_rewarded_video() {
    al::applovin(world()).show_rewarded_video();
}

// The banner chain binds this as its load hook, so being asked to load means showing at once.
void AppLovinHandler::show_banner() {
    auto& sdk = al::applovin(world());
    sdk.hide_banner();
    sdk.show_banner(al::kPositionTop, al::kPositionTop);
}

void AppLovinHandler::hidebanner() {
    al::applovin(world()).hide_banner();
}

void AppLovinHandler::on_event(const std::string& ev) {
    // Exact texts only: the SDK sends other messages that mention REWARD and pay nothing.
    if (ev == al::kRewardApproved) {
        // The controller is looked up when the event arrives; if there is none, the reward is
        // logged as lost and not kept for later.
        if (auto* manager = MainAdsManagerController::instance.in(world()))
            manager->give_reward();
        else
            device::log("AppLovin reward lost: no mediation controller");
    } else if (ev == al::kHiddenInter) {
        device::log("interstiital closed. preload the interstitial");
        // Reloading waits for the close event, not the show call, so the next preload starts once
        // the current ad is gone.
        request_interstitial();
    } else if (ev == al::kHiddenRewarded) {
        device::log("rewarded video closed. Preload the next video");
        request_rewarded_video();
    }
}

}  // namespace ads
