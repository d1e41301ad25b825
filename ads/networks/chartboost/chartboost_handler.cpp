/*
 * Adapts the Chartboost SDK to mediation: loads, shows and availability tests pass straight to the
 * SDK's cache, and finished rewarded videos come back as an event that pays through the mediation
 * controller. awake() has to create the SDK before start() can configure it, subscribe and request
 * the first ads. After that the subscription follows the component's enabled state, with two flags
 * keeping it single and holding it back until the first run is done.
 */
#include "ads/networks/chartboost/chartboost_handler.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/chartboost.hpp"

namespace ads {

namespace cb = sdk::chartboost;

// The quoted names are lookup keys with their own spelling, which differs from the C++ names for
// the interstitial pair; changing one cuts off whoever calls by that string.
void ChartboostHandler::describe(engine::Describer<ChartboostHandler>& d) {
    d.method("load_instertital", &ChartboostHandler::load_interstitial)
        .method("show_instertitial", &ChartboostHandler::show_interstitial)
        .method("load_rewardedvideo", &ChartboostHandler::load_rewardedvideo)
        .method("show_rewardedvideo", &ChartboostHandler::show_rewardedvideo);
}

void ChartboostHandler::awake() {
    instance = this;
    world().keep_alive(&game_object());
    // Every other SDK call is ignored until this one.
    if (const auto* config = ReaderXMLController::instance.in(world()))
        cb::chartboost(world()).create_with_app_id(config->chartboost_app_id,
                                                   config->chartboost_app_signature);
    else
        device::log("Chartboost not created: no configuration controller");
}

void ChartboostHandler::start() {
    const auto* config = ReaderXMLController::instance.in(world());
    // Leaving here keeps first_run_done_ false, so a later on_enable() does not subscribe either.
    if (!config) {
        device::log("Chartboost not started: no configuration controller");
        return;
    }
    cb::chartboost(world()).set_auto_cache_ads(true);
    first_run_done_ = true;
    subscribe();
    // Rewarded videos stay on offer when ads are removed; interstitials do not.
    load_rewardedvideo();
    if (!config->ads_removed_by_purchase) load_interstitial();
}

void ChartboostHandler::on_enable() {
    // The first subscription belongs to the first run; a re-enabled adapter takes it up again
    // so that it keeps paying rewards.
    if (first_run_done_) subscribe();
}

// A video completed while the adapter is disabled pays nothing through it.
void ChartboostHandler::on_disable() {
    unsubscribe();
}

// Harmless after on_disable(): subscribed_ is already false by then, so the second unsubscribe
// returns at once.
void ChartboostHandler::on_destroy() {
    unsubscribe();
    instance.withdraw(this);
}

// Reached from both start() and on_enable(); the flag keeps a repeated call from adding the
// handler again.
void ChartboostHandler::subscribe() {
    if (subscribed_) return;
    cb::chartboost(world()).did_complete_rewarded_video.add(
        this, &ChartboostHandler::on_rewarded_video_completed);
    subscribed_ = true;
}

void ChartboostHandler::unsubscribe() {
    if (!subscribed_) return;
    // Cleared before the lookup, so the adapter counts as unsubscribed even when the service is
    // gone.
    subscribed_ = false;
    // Looked up, not created: at teardown the service may already be gone.
    if (auto* sdk = world().find_service<cb::Chartboost>())
        sdk->did_complete_rewarded_video.remove(this,
                                                &ChartboostHandler::on_rewarded_video_completed);
}

void ChartboostHandler::load_interstitial() {
    auto& sdk = cb::chartboost(world());
    if (!sdk.has_interstitial(cb::kDefaultLocation)) sdk.cache_interstitial(cb::kDefaultLocation);
}

// With nothing cached this does nothing and requests nothing; the caller has to load first.
void ChartboostHandler::show_interstitial() {
    auto& sdk = cb::chartboost(world());
    if (sdk.has_interstitial(cb::kDefaultLocation)) sdk.show_interstitial(cb::kDefaultLocation);
}

// The same test show_interstitial() makes, so mediation can pass over this network instead of
// making a show call that has no effect.
bool ChartboostHandler::interstitial_available() const {
    return cb::chartboost(world()).has_interstitial(cb::kDefaultLocation);
}

// Does not look at ads_removed_by_purchase, which start() applies to interstitials only.
void ChartboostHandler::load_rewardedvideo() {
    auto& sdk = cb::chartboost(world());
    if (!sdk.has_rewarded_video(cb::kDefaultLocation))
        sdk.cache_rewarded_video(cb::kDefaultLocation);
}

void ChartboostHandler::show_rewardedvideo() {
    auto& sdk = cb::chartboost(world());
    if (sdk.has_rewarded_video(cb::kDefaultLocation)) sdk.show_rewarded_video(cb::kDefaultLocation);
}

bool ChartboostHandler::rewarded_video_ready() const {
    return cb::chartboost(world()).has_rewarded_video(cb::kDefaultLocation);
}

// give_reward() takes no amount, so the size of the reward is not taken from the SDK. The
// controller is looked up at completion, not held from the time of the show.
void ChartboostHandler::on_rewarded_video_completed(const std::string& /*location*/,
                                                    int /*reward*/) {
    if (auto* manager = MainAdsManagerController::instance.in(world()))
        manager->give_reward();
    else
        device::log("Chartboost reward lost: no mediation controller");
}

}  // namespace ads
