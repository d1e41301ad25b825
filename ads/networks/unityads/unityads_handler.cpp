/*
 * Connects mediation to the Unity ad network through two placements, one for interstitials and one
 * for rewarded videos. After start() has initialised the network, both show calls go through
 * show(), which checks readiness and attaches the handler for that placement's result.
 * Interstitial results are only logged, while a finished rewarded video is passed to the mediation
 * controller as a reward.
 */
#include "ads/networks/unityads/unityads_handler.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/weak.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/unity_ads.hpp"

namespace ads {

namespace va = sdk::unity_ads;

void UnityAdsHandler::describe(engine::Describer<UnityAdsHandler>& d) {
    d.method("show_Interst_Ad", &UnityAdsHandler::show_interstitial)
        .method("show_RewardVideo_Ad", &UnityAdsHandler::show_rewarded_video);
}

// Fetched from the world on each call, so the adapter holds no reference of its own to the
// network.
va::UnityAds& UnityAdsHandler::network() const {
    return va::unity_ads(world());
}

void UnityAdsHandler::awake() {
    // Published in awake(), before start() has run, so the adapter can be found before the network
    // is initialised.
    instance = this;
    world().keep_alive(&game_object());
}

void UnityAdsHandler::start() {
    if (!world().has_device() || world().device().platform() != device::RuntimePlatform::Android)
        return;
    if (!network().is_supported()) return;
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) {
        device::log("Vendor ad network: no configuration yet; the network is not started");
        return;
    }
    // An empty id is logged apart from a missing configuration, so the log tells which of the two
    // kept the network from starting.
    if (config->unity_game_id.empty()) {
        device::log("Vendor ad network: no game id; the network is not started");
        return;
    }
    network().initialize(config->unity_game_id, true);
}

void UnityAdsHandler::on_destroy() {
    instance.withdraw(this);
}

bool UnityAdsHandler::interstitial_available() const {
    return network().is_ready(va::kInterstitialPlacement);
}

bool UnityAdsHandler::video_ready() const {
    return network().is_ready(va::kRewardedPlacement);
}

void UnityAdsHandler::show_interstitial() {
    show(va::kInterstitialPlacement, &UnityAdsHandler::interstitial_result);
}

void UnityAdsHandler::show_rewarded_video() {
    show(va::kRewardedPlacement, &UnityAdsHandler::on_video_result);
}

void UnityAdsHandler::show(const char* placement,
                           void (UnityAdsHandler::*handler)(sdk::ShowResult)) {
    if (!network().is_ready(placement)) return;
    // The result may arrive after this adapter is gone; it is then dropped.
    va::ShowParams params;
    // The member pointer is captured by value because show() may have returned by the time the
    // result arrives. It selects interstitial_result() or on_video_result(), so both placements
    // share this one path.
    params.result_callback = engine::while_alive(
        this, [handler](UnityAdsHandler& s, sdk::ShowResult result) { (s.*handler)(result); });
    network().show(placement, std::move(params));
}

// No branch touches the mediation controller: an interstitial earns nothing, however it ends.
void UnityAdsHandler::interstitial_result(sdk::ShowResult result) {
    switch (result) {
        case sdk::ShowResult::Finished:
            device::log("Ad unityInterstFinished");
            break;
        case sdk::ShowResult::Skipped:
            device::log("Ad unityInterstSkipped");
            break;
        case sdk::ShowResult::Failed:
            device::log("Ad unityInterstFailed");
            break;
        default:
            break;
    }
}

void UnityAdsHandler::on_video_result(sdk::ShowResult result) {
    switch (result) {
        case sdk::ShowResult::Finished:
            device::log("Ad VideoFinished");
            // The controller is looked up when the result arrives, not when the video starts, so
            // the reward goes to the one live at that moment. Skipped and failed videos do not
            // reach this lookup.
            if (auto* m = MainAdsManagerController::instance.in(world()))
                m->give_reward();
            else
                device::log(
                    "Vendor ad network: video finished with no mediation controller; reward lost");
            break;
        case sdk::ShowResult::Skipped:
            device::log("Ad VideoSkipped");
            break;
        case sdk::ShowResult::Failed:
            device::log("Ad VideoFailed");
            break;
        default:
            break;
    }
}

}  // namespace ads
