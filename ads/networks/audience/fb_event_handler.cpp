/*
 * Runs a load, show and reload loop for an interstitial and a separate one for a rewarded video. A
 * load method builds a new ad object, attaches callbacks and starts the request; the callbacks
 * later set or clear the availability flag that the matching show method tests. When an
 * interstitial fails, two failure flags advance and fbid() turns them into the placement for the
 * next try. start() begins the interstitial loop on Android, and on_destroy() disposes the held
 * interstitial and withdraws the instance.
 */
#include "ads/networks/audience/fb_event_handler.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/weak.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/audience_network.hpp"

namespace ads {

namespace fb = sdk::audience;

FBEventHandler::FBEventHandler() = default;
FBEventHandler::~FBEventHandler() = default;

void FBEventHandler::describe(engine::Describer<FBEventHandler>& d) {
    d.method("LoadInterstitial", &FBEventHandler::LoadInterstitial)
        .method("ShowInterstitial", &FBEventHandler::ShowInterstitial)
        .method("LoadRewardedVideo", &FBEventHandler::LoadRewardedVideo)
        .method("ShowRewardedVideo", &FBEventHandler::ShowRewardedVideo);
}

void FBEventHandler::awake() {
    instance = this;
}

void FBEventHandler::start() {
    is_Available_Interest = false;
    is_Available_RewardVideo = false;
    is_Complete_Video = false;
    // Without a controller there is no configuration to load for yet.
    const auto* config = ReaderXMLController::instance.get();
    // LoadInterstitial() does not test Ads_Purchase itself, so this check covers the automatic
    // first load and not a direct call.
    if (!config || config->Ads_Purchase) return;
    if (!world().has_device() || world().device().platform() != device::RuntimePlatform::Android)
        return;
    LoadInterstitial();
}

void FBEventHandler::on_destroy() {
    if (interstitialAd) interstitialAd->dispose();
    device::log("InterstitialAdTest was destroyed!");
    instance.withdraw(this);
}

std::string FBEventHandler::fbid() const {
    const auto* config = ReaderXMLController::instance.get();
    if (!config) return {};
    // Both flags clear gives FB_InterId, the first set gives FB_2InterId, both set gives
    // FB_3InterId. secondIDcheck has no effect until firstIDcheck is set.
    if (!firstIDcheck) return config->FB_InterId;
    return secondIDcheck ? config->FB_3InterId : config->FB_2InterId;
}

void FBEventHandler::LoadInterstitial() {
    // The placement is read from the failure flags at this point, so a caller that wants the next
    // placement must change the flags before calling.
    interstitialAd = std::make_unique<fb::InterstitialAd>(world(), fbid());
    interstitialAd->register_game_object(&game_object());
    // Replaced ads keep reporting after this component may be gone.
    engine::Weak<FBEventHandler> self(this);
    fb::AdCallbacks callbacks;
    callbacks.loaded = [self] {
        auto* s = self.get();
        if (!s) return;
        device::log("Interstitial ad fb loaded.");
        // Clearing both flags sends the load after this ad's showing back to FB_InterId, even when
        // the fill came from the third placement.
        s->firstIDcheck = false;
        s->secondIDcheck = false;
        s->is_Available_Interest = true;
    };
    callbacks.failed = [self](const std::string& error) {
        if (auto* s = self.get()) s->interstitial_failed(error);
    };
    callbacks.impression_logged = [self] {
        if (self) device::log("Interstitial ad fb logged impression.");
    };
    callbacks.clicked = [self] {
        if (self) device::log("Interstitial ad fb clicked.");
    };
    // Attached before load() so that a result cannot arrive while no callback is in place.
    interstitialAd->set_callbacks(std::move(callbacks));
    interstitialAd->load();
}

// Three failures in a row go like this: the first asks FB_2InterId, the second asks FB_3InterId,
// and the third finds both flags set and stops. The flags then stay set, so a later
// LoadInterstitial() asks FB_3InterId again.
void FBEventHandler::interstitial_failed(const std::string& error) {
    device::log("Interstitial ad fb failed to load with error: " + error);
    is_Available_Interest = false;
    // One automatic chain asks each placement once; only a fill rearms it.
    if (!firstIDcheck) {
        firstIDcheck = true;
        LoadInterstitial();
    } else if (!secondIDcheck) {
        secondIDcheck = true;
        LoadInterstitial();
    }
}

void FBEventHandler::ShowInterstitial() {
    if (!is_Available_Interest || !interstitialAd) return;
    interstitialAd->show();
    // Cleared before the reload, because clearing it afterwards could erase the true set by the
    // new ad's loaded callback.
    is_Available_Interest = false;
    LoadInterstitial();
}

void FBEventHandler::LoadRewardedVideo() {
    std::string placement;
    if (world().has_device())
        placement = world().device().settings().get_string(kRewardedPlacementKey);
    rewardedVideoAd = std::make_unique<fb::RewardedVideoAd>(world(), std::move(placement));
    rewardedVideoAd->register_game_object(&game_object());
    engine::Weak<FBEventHandler> self(this);
    fb::RewardedVideoCallbacks callbacks;
    callbacks.loaded = [self] {
        auto* s = self.get();
        if (!s) return;
        device::log("RewardedVideo ad loaded.");
        s->is_Available_RewardVideo = true;
    };
    callbacks.failed = [self](const std::string& error) {
        auto* s = self.get();
        if (!s) return;
        device::log("RewardedVideo ad failed to load with error: " + error);
        // There is a single rewarded placement, so a failure ends here without a retry; another
        // attempt needs a new LoadRewardedVideo() call.
        s->is_Available_RewardVideo = false;
    };
    callbacks.impression_logged = [self] {
        if (self) device::log("RewardedVideo ad logged impression.");
    };
    callbacks.clicked = [self] {
        if (self) device::log("RewardedVideo ad clicked.");
    };
    rewardedVideoAd->set_callbacks(std::move(callbacks));
    rewardedVideoAd->load();
}

void FBEventHandler::ShowRewardedVideo() {
    // Gated on the flag its own load sets, so a caller that loads first can show.
    if (!is_Available_RewardVideo || !rewardedVideoAd) return;
    rewardedVideoAd->show();
    is_Available_RewardVideo = false;
    LoadRewardedVideo();
}

}  // namespace ads
