/*
 * Runs a load, retry and show cycle for full-screen ads, with callbacks tied to the component's
 * lifetime. start() makes the first request on Android unless ads were removed by purchase. Each
 * failure sets one of two flags, fbid() turns those flags into the next placement, and a fill
 * clears both. Showing moves the ad into an on-screen list, which frees the member pointer for the
 * successor requested at once. Rewarded videos follow the same cycle with a single placement and
 * no retry.
 */
#include "ads/networks/audience/audience_interstitial_handler.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/weak.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/audience_network.hpp"

namespace ads {

namespace fb = sdk::audience;

// Defined here rather than in the header, which only forward-declares the ad types: the unique_ptr
// members need the complete types to destroy what they hold.
AudienceInterstitialHandler::AudienceInterstitialHandler() = default;
AudienceInterstitialHandler::~AudienceInterstitialHandler() = default;

void AudienceInterstitialHandler::describe(engine::Describer<AudienceInterstitialHandler>& d) {
    d.method("LoadInterstitial", &AudienceInterstitialHandler::load_interstitial)
        .method("ShowInterstitial", &AudienceInterstitialHandler::show_interstitial)
        .method("LoadRewardedVideo", &AudienceInterstitialHandler::load_rewarded_video)
        .method("ShowRewardedVideo", &AudienceInterstitialHandler::show_rewarded_video);
}

void AudienceInterstitialHandler::awake() {
    instance = this;
}

void AudienceInterstitialHandler::start() {
    interstitial_available = false;
    rewarded_video_ready = false;
    video_completed = false;
    // Without a controller there is no configuration to load for yet.
    const auto* config = ReaderXMLController::instance.in(world());
    // This check covers the automatic first load only; load_interstitial() does not look at the
    // purchase flag or the platform itself.
    if (!config || config->ads_removed_by_purchase) return;
    if (!world().has_device() || world().device().platform() != device::RuntimePlatform::Android)
        return;
    load_interstitial();
}

void AudienceInterstitialHandler::on_destroy() {
    if (interstitial) interstitial->dispose();
    // Ads that were shown have been moved out of the member pointers, so clearing these lists is
    // what releases them.
    on_screen_.clear();
    videos_on_screen_.clear();
    device::log("InterstitialAdTest was destroyed!");
    instance.withdraw(this);
}

std::string AudienceInterstitialHandler::fbid() const {
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) return {};
    // With no failure the first placement is used, with only the first flag set the second, with
    // both set the third. Once all three have failed, both flags stay set, so a later manual load
    // asks for the third again until a fill clears them.
    if (!first_ids_checked) return config->audience_interstitial_id;
    return second_ids_checked ? config->audience_interstitial_id_3
                              : config->audience_interstitial_id_2;
}

void AudienceInterstitialHandler::load_interstitial() {
    interstitial = std::make_unique<fb::InterstitialAd>(world(), fbid());
    interstitial->register_game_object(&game_object());
    // Replaced ads keep reporting after this component may be gone.
    using Self = AudienceInterstitialHandler;
    fb::AdCallbacks callbacks;
    callbacks.loaded = engine::while_alive(this, [](Self& s) {
        device::log("Interstitial ad fb loaded.");
        // Clearing both flags makes the next load start from the first placement again.
        s.first_ids_checked = false;
        s.second_ids_checked = false;
        s.interstitial_available = true;
    });
    callbacks.failed = engine::while_alive(
        this, [](Self& s, const std::string& error) { s.interstitial_failed(error); });
    callbacks.impression_logged = engine::while_alive(
        this, [](Self&) { device::log("Interstitial ad fb logged impression."); });
    callbacks.clicked =
        engine::while_alive(this, [](Self&) { device::log("Interstitial ad fb clicked."); });
    // Callbacks are attached before load(), so no result can arrive without a handler.
    interstitial->set_callbacks(std::move(callbacks));
    interstitial->load();
}

void AudienceInterstitialHandler::interstitial_failed(const std::string& error) {
    device::log("Interstitial ad fb failed to load with error: " + error);
    interstitial_available = false;
    // One automatic chain asks each placement once; only a fill rearms it.
    if (!first_ids_checked) {
        // The flag has to change before the reload, because fbid() reads it while the new ad is
        // being built; otherwise the same placement would be asked again.
        first_ids_checked = true;
        load_interstitial();
    } else if (!second_ids_checked) {
        second_ids_checked = true;
        load_interstitial();
    }
}

// The shown ad is kept until it leaves the screen: releasing it at once would take it off the
// screen with no close, while the next one loads.
void AudienceInterstitialHandler::show_interstitial() {
    if (!interstitial_available || !interstitial) return;
    interstitial->show();
    // Lowered before the next load, whose loaded callback is what raises it again.
    interstitial_available = false;
    // Pruning comes before the push, so the ad just shown is not tested yet. A closed ad therefore
    // stays held until the following show.
    std::erase_if(on_screen_, [](const auto& ad) { return !ad->showing(); });
    // The move leaves the member null; without it, the assignment in load_interstitial() would
    // destroy the ad on screen.
    on_screen_.push_back(std::move(interstitial));
    load_interstitial();
}

void AudienceInterstitialHandler::load_rewarded_video() {
    std::string placement;
    if (world().has_device())
        placement = world().device().settings().get_string(kRewardedPlacementKey);
    rewarded_video = std::make_unique<fb::RewardedVideoAd>(world(), std::move(placement));
    rewarded_video->register_game_object(&game_object());
    using Self = AudienceInterstitialHandler;
    fb::RewardedVideoCallbacks callbacks;
    callbacks.loaded = engine::while_alive(this, [](Self& s) {
        device::log("RewardedVideo ad loaded.");
        s.rewarded_video_ready = true;
    });
    // A failure only lowers the flag here; another attempt needs a new call to
    // load_rewarded_video().
    callbacks.failed = engine::while_alive(this, [](Self& s, const std::string& error) {
        device::log("RewardedVideo ad failed to load with error: " + error);
        s.rewarded_video_ready = false;
    });
    callbacks.impression_logged = engine::while_alive(
        this, [](Self&) { device::log("RewardedVideo ad logged impression."); });
    callbacks.clicked =
        engine::while_alive(this, [](Self&) { device::log("RewardedVideo ad clicked."); });
    rewarded_video->set_callbacks(std::move(callbacks));
    rewarded_video->load();
}

void AudienceInterstitialHandler::show_rewarded_video() {
    // Gated on the flag its own load sets, so a caller that loads first can show.
    if (!rewarded_video_ready || !rewarded_video) return;
    rewarded_video->show();
    rewarded_video_ready = false;
    std::erase_if(videos_on_screen_, [](const auto& ad) { return !ad->showing(); });
    videos_on_screen_.push_back(std::move(rewarded_video));
    load_rewarded_video();
}

}  // namespace ads
