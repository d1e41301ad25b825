#include "ads/networks/audience/audience_interstitial_handler.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/weak.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/audience_network.hpp"

namespace ads {

namespace fb = sdk::audience;

AudienceInterstitialHandler::AudienceInterstitialHandler() = default;
AudienceInterstitialHandler::~AudienceInterstitialHandler() = default;

void AudienceInterstitialHandler::describe(engine::Describer<AudienceInterstitialHandler>& d) {
    d.method("LoadInterstitial", &AudienceInterstitialHandler::LoadInterstitial)
        .method("ShowInterstitial", &AudienceInterstitialHandler::ShowInterstitial)
        .method("LoadRewardedVideo", &AudienceInterstitialHandler::LoadRewardedVideo)
        .method("ShowRewardedVideo", &AudienceInterstitialHandler::ShowRewardedVideo);
}

void AudienceInterstitialHandler::awake() {
    instance = this;
}

void AudienceInterstitialHandler::start() {
    interstitial_available = false;
    is_Available_RewardVideo = false;
    is_Complete_Video = false;
    // Without a controller there is no configuration to load for yet.
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config || config->Ads_Purchase) return;
    if (!world().has_device() || world().device().platform() != device::RuntimePlatform::Android)
        return;
    LoadInterstitial();
}

void AudienceInterstitialHandler::on_destroy() {
    if (interstitialAd) interstitialAd->dispose();
    on_screen_.clear();
    videos_on_screen_.clear();
    device::log("InterstitialAdTest was destroyed!");
    instance.withdraw(this);
}

std::string AudienceInterstitialHandler::fbid() const {
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) return {};
    if (!firstIDcheck) return config->audience_interstitial_id;
    return secondIDcheck ? config->audience_interstitial_id_3 : config->audience_interstitial_id_2;
}

void AudienceInterstitialHandler::LoadInterstitial() {
    interstitialAd = std::make_unique<fb::InterstitialAd>(world(), fbid());
    interstitialAd->register_game_object(&game_object());
    // Replaced ads keep reporting after this component may be gone.
    using Self = AudienceInterstitialHandler;
    fb::AdCallbacks callbacks;
    callbacks.loaded = engine::while_alive(this, [](Self& s) {
        device::log("Interstitial ad fb loaded.");
        s.firstIDcheck = false;
        s.secondIDcheck = false;
        s.interstitial_available = true;
    });
    callbacks.failed = engine::while_alive(
        this, [](Self& s, const std::string& error) { s.interstitial_failed(error); });
    callbacks.impression_logged = engine::while_alive(
        this, [](Self&) { device::log("Interstitial ad fb logged impression."); });
    callbacks.clicked =
        engine::while_alive(this, [](Self&) { device::log("Interstitial ad fb clicked."); });
    interstitialAd->set_callbacks(std::move(callbacks));
    interstitialAd->load();
}

void AudienceInterstitialHandler::interstitial_failed(const std::string& error) {
    device::log("Interstitial ad fb failed to load with error: " + error);
    interstitial_available = false;
    // One automatic chain asks each placement once; only a fill rearms it.
    if (!firstIDcheck) {
        firstIDcheck = true;
        LoadInterstitial();
    } else if (!secondIDcheck) {
        secondIDcheck = true;
        LoadInterstitial();
    }
}

// The shown ad is kept until it leaves the screen: releasing it at once would take it off the
// screen with no close, while the next one loads.
void AudienceInterstitialHandler::ShowInterstitial() {
    if (!interstitial_available || !interstitialAd) return;
    interstitialAd->show();
    interstitial_available = false;
    std::erase_if(on_screen_, [](const auto& ad) { return !ad->showing(); });
    on_screen_.push_back(std::move(interstitialAd));
    LoadInterstitial();
}

void AudienceInterstitialHandler::LoadRewardedVideo() {
    std::string placement;
    if (world().has_device())
        placement = world().device().settings().get_string(kRewardedPlacementKey);
    rewardedVideoAd = std::make_unique<fb::RewardedVideoAd>(world(), std::move(placement));
    rewardedVideoAd->register_game_object(&game_object());
    using Self = AudienceInterstitialHandler;
    fb::RewardedVideoCallbacks callbacks;
    callbacks.loaded = engine::while_alive(this, [](Self& s) {
        device::log("RewardedVideo ad loaded.");
        s.is_Available_RewardVideo = true;
    });
    callbacks.failed = engine::while_alive(this, [](Self& s, const std::string& error) {
        device::log("RewardedVideo ad failed to load with error: " + error);
        s.is_Available_RewardVideo = false;
    });
    callbacks.impression_logged = engine::while_alive(
        this, [](Self&) { device::log("RewardedVideo ad logged impression."); });
    callbacks.clicked =
        engine::while_alive(this, [](Self&) { device::log("RewardedVideo ad clicked."); });
    rewardedVideoAd->set_callbacks(std::move(callbacks));
    rewardedVideoAd->load();
}

void AudienceInterstitialHandler::ShowRewardedVideo() {
    // Gated on the flag its own load sets, so a caller that loads first can show.
    if (!is_Available_RewardVideo || !rewardedVideoAd) return;
    rewardedVideoAd->show();
    is_Available_RewardVideo = false;
    std::erase_if(videos_on_screen_, [](const auto& ad) { return !ad->showing(); });
    videos_on_screen_.push_back(std::move(rewardedVideoAd));
    LoadRewardedVideo();
}

}  // namespace ads
