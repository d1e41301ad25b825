#include "ads/mediation/adscaller.hpp"

#include <algorithm>
#include <utility>

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "ads/networks/applovin/ads_applovin_event_handler.hpp"
#include "ads/networks/audience/fb_banner_event_handler.hpp"
#include "ads/networks/ironsource/ads_irns_handler.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/journal.hpp"
#include "platform/sdk/startapp.hpp"

namespace ads {

namespace {

using sdk::admob::AdPosition;
using sdk::admob::AdRequest;
using sdk::admob::AdSize;
using sdk::admob::BannerView;
using sdk::admob::InterstitialAd;
using sdk::admob::RewardBasedVideoAd;

AdRequest default_request() {
    return AdRequest::Builder().build();
}

void hide_applovin_banner() {
    if (auto* a = AdsApplovinEventHandler::instance.get()) a->hidebanner();
}

}  // namespace

void Adscaller::describe(engine::Describer<Adscaller>& d) {
    d.method("on_levelselection", &Adscaller::on_levelselection)
        .method("on_pause_AD", &Adscaller::on_pause_AD)
        .method("on_fail_sucess_commercial_AD", &Adscaller::on_fail_sucess_commercial_AD)
        .method("on_exit_AD", &Adscaller::on_exit_AD)
        .method("show_smartbanner", &Adscaller::show_smartbanner)
        .method("request_smartbanner", &Adscaller::request_smartbanner)
        .method("hide_smartbanner", &Adscaller::hide_smartbanner)
        .method("request_admob_smartbanner", &Adscaller::request_admob_smartbanner)
        .method("show_admob_smartbanner", &Adscaller::show_admob_smartbanner)
        .method("hide_admob_smartbanner", &Adscaller::hide_admob_smartbanner)
        .method("request_admob_mediumrectangle", &Adscaller::request_admob_mediumrectangle)
        .method("show_admob_mediumrectangle", &Adscaller::show_admob_mediumrectangle)
        .method("hide_admob_mediumrectangle", &Adscaller::hide_admob_mediumrectangle)
        .method("RequestInterstitial", &Adscaller::RequestInterstitial)
        .method("show_AdmobInsterstitial", &Adscaller::show_AdmobInsterstitial)
        .method("RequestVideo", &Adscaller::RequestVideo)
        .method("show_AdmobVideo", &Adscaller::show_AdmobVideo)
        .method("startupadscaller", &Adscaller::startupadscaller)
        .method("request_firstadscaller", &Adscaller::request_firstadscaller);
}

// ---- lifecycle ------------------------------------------------------------------------------

void Adscaller::awake() {
    instance = this;
    world().service<RunState>().caller = this;
    world().keep_alive(&game_object());
    startupadscaller();
    request_admob_mediumrectangle();
}

// The banner and rectangle flags start false and only their load results set them. An SDK that
// answers within the creation frame delivers before this first run, and clearing the flags
// here would then leave a loaded view that the caller believes is still missing, so only the
// interstitial state is reset.
void Adscaller::start() {
    count_intertitialAttempt = 0;
    checkisinterstitial = false;
    if (!ads_removed()) RequestInterstitial();
}

void Adscaller::on_destroy() {
    instance.withdraw(this);
    if (auto& link = world().service<RunState>().caller; link == this) link = nullptr;
    // The shared video object outlives this component; the views and interstitials do not.
    detach_video_handlers();
    bannerView.reset();
    bannerRec.reset();
    interstitial.reset();
    on_screen_.clear();
}

// ---- configuration --------------------------------------------------------------------------

const AdConfigValues* Adscaller::config() const {
    return ReaderXMLController::instance;
}

bool Adscaller::ads_removed() const {
    return ReaderXMLController::instance && ReaderXMLController::instance->Ads_Purchase;
}

bool Adscaller::on_android() const {
    return world().has_device() && world().device().platform() == device::RuntimePlatform::Android;
}

std::string Adscaller::identifier(std::string AdConfigValues::*member) const {
    const AdConfigValues* c = config();
    return c ? c->*member : std::string();
}

bool Adscaller::placement_skipped(bool AdConfigValues::*placement_switch) const {
    const AdConfigValues* c = config();
    return (c && c->*placement_switch) || !on_android();
}

void Adscaller::ask_interstitial(int order_list) {
    if (auto* m = MainAdsManagerController::instance.get()) m->show_AD_Inster_NOW(order_list);
}

// ---- placement hooks ------------------------------------------------------------------------

// Each hook is journalled under "placement" with what it did (the order list it asked, or
// "skipped"), so a run shows which screen asked for which ad, beside the SDK calls it caused.
void Adscaller::note_placement(sdk::StaticName hook, int order_list) {
    const std::string what = order_list < 0 ? "skipped" : "order " + std::to_string(order_list);
    world().service<sdk::Journal>().record("placement", hook, {what});
}

void Adscaller::on_levelselection() {
    if (placement_skipped(&AdConfigValues::checkFull_LevelMain))
        return note_placement("on_levelselection", -1);
    note_placement("on_levelselection", 0);
    ask_interstitial(0);
}

void Adscaller::on_pause_AD() {
    if (placement_skipped(&AdConfigValues::checkFull_Pause))
        return note_placement("on_pause_AD", -1);
    const int step = pausecount == 1 || pausecount == 2 ? pausecount : 0;
    note_placement("on_pause_AD", step);
    ask_interstitial(step);
    pausecount = (step + 1) % 3;
}

void Adscaller::on_fail_sucess_commercial_AD() {
    if (placement_skipped(&AdConfigValues::checkFull_SuccessFail))
        return note_placement("on_fail_sucess_commercial_AD", -1);
    note_placement("on_fail_sucess_commercial_AD", 1);
    ask_interstitial(1);
}

void Adscaller::on_exit_AD() {
    if (placement_skipped(&AdConfigValues::checkFull_Exit)) return note_placement("on_exit_AD", -1);
    note_placement("on_exit_AD", 2);
    ask_interstitial(2);
}

// ---- top banner -----------------------------------------------------------------------------

void Adscaller::show_smartbanner() {
    if (ads_removed() || !on_android()) return;
    auto* fb = FB_BannerEventHandler::instance.get();
    if (fb && !fb->is_baner_on) fb->load_Banner();
}

void Adscaller::request_smartbanner() {
    if (!FB_BannerEventHandler::instance) return;
    show_smartbanner();
}

void Adscaller::hide_smartbanner() {
    if (auto* fb = FB_BannerEventHandler::instance.get()) fb->ondestroy_Banner();
    hide_admob_smartbanner();
    hide_applovin_banner();
}

void Adscaller::request_admob_smartbanner() {
    if (ads_removed() || !on_android()) return;
    if (checkisbanner) {
        show_admob_smartbanner();
        return;
    }
    if (checkingbanad) return;
    if (bannerView) bannerView->destroy();
    checkingbanad = true;
    bannerView = std::make_unique<BannerView>(world(), identifier(&AdConfigValues::AdmobRec),
                                              AdSize::banner(), AdPosition::Top);
    bannerView->loaded.add(this, &Adscaller::banner_loaded);
    bannerView->failed_to_load.add(this, &Adscaller::banner_failed);
    bannerView->opening.add(this, &Adscaller::banner_opened);
    bannerView->closed.add(this, &Adscaller::banner_closed);
    bannerView->left_application.add(this, &Adscaller::banner_left_application);
    bannerView->load(default_request());
}

void Adscaller::show_admob_smartbanner() {
    if (ads_removed() || !on_android() || !checkisbanner) return;
    hide_applovin_banner();
    if (bannerView) bannerView->show();
}

void Adscaller::hide_admob_smartbanner() {
    if (ads_removed() || !on_android() || !checkisbanner) return;
    if (bannerView) bannerView->hide();
}

namespace {
// The top banner is one slot: the Audience Network link holds it while its banner is on.
bool audience_banner_on() {
    auto* fb = FB_BannerEventHandler::instance.get();
    return fb && fb->is_baner_on;
}
}  // namespace

void Adscaller::banner_loaded() {
    hide_applovin_banner();
    if (auto* irns = Ads_IrnSHandler::instance.get()) irns->hidebanner();
    checkingbanad = false;
    checkisbanner = true;
    // A load asked for by an earlier Audience Network failure may answer after a later
    // Audience Network banner went up: it must not show beside it.
    if (audience_banner_on() && bannerView) bannerView->hide();
    device::log("HandleAdLoaded event received.");
}

void Adscaller::banner_failed(const std::string& message) {
    checkingbanad = false;
    checkisbanner = false;
    // A stale failure (the Audience Network banner has come up since) does not pass the slot on.
    if (!audience_banner_on())
        if (auto* irns = Ads_IrnSHandler::instance.get()) irns->loadbanner();
    device::log("HandleFailedToReceiveAd event received with message: " + message);
}

void Adscaller::banner_opened() {
    device::log("HandleAdOpened event received");
}
void Adscaller::banner_closed() {
    device::log("HandleAdClosed event received");
}
void Adscaller::banner_left_application() {
    device::log("HandleAdLeftApplication event received");
}

// ---- medium rectangle -----------------------------------------------------------------------

void Adscaller::request_admob_mediumrectangle() {
    if (ads_removed() || !on_android()) return;
    if (checkisrectangle) {
        show_admob_mediumrectangle();
        return;
    }
    if (checkingrecad) return;
    if (bannerRec) bannerRec->destroy();
    checkingrecad = true;
    bannerRec = std::make_unique<BannerView>(world(), identifier(&AdConfigValues::AdmobRec),
                                             AdSize::medium_rectangle(), AdPosition::BottomLeft);
    bannerRec->loaded.add(this, &Adscaller::rectangle_loaded);
    bannerRec->failed_to_load.add(this, &Adscaller::rectangle_failed);
    bannerRec->load(default_request());
}

void Adscaller::show_admob_mediumrectangle() {
    if (ads_removed() || !on_android() || !checkisrectangle) return;
    if (bannerRec) bannerRec->show();
}

void Adscaller::hide_admob_mediumrectangle() {
    if (ads_removed() || !on_android()) return;
    if (bannerRec) bannerRec->hide();
}

void Adscaller::rectangle_loaded() {
    checkisrectangle = true;
    // Only a native panel that wants the rectangle shows it; hidden directly rather than through
    // hide_admob_mediumrectangle() so that a loaded rectangle never stays up whatever the
    // switches say by the time it arrives.
    if (bannerRec) bannerRec->hide();
    checkingrecad = false;
    device::log("HandleAdLoaded event received.");
}

void Adscaller::rectangle_failed(const std::string& message) {
    checkisrectangle = false;
    checkingrecad = false;
    device::log("HandleFailedToReceiveAd event received with message: " + message);
}

// ---- interstitial ---------------------------------------------------------------------------

// The request made from the opening event replaces the interstitial that is on screen: that one
// stays until it closes. A replaced one that was never shown is released at once; nothing can
// show it any more, since a show always goes to the newest.
void Adscaller::RequestInterstitial() {
    if (interstitial) {
        if (interstitial->on_screen())
            on_screen_.push_back(std::move(interstitial));
        else
            release_interstitial(std::move(interstitial));
    }
    interstitial =
        std::make_unique<InterstitialAd>(world(), identifier(&AdConfigValues::AdmobInter));
    InterstitialAd* ad = interstitial.get();
    // A fresh ad per request, so its handlers are never removed one by one: plain lambdas,
    // small enough to be stored without an allocation of their own.
    ad->loaded.add([this] { interstitial_loaded(); });
    ad->failed_to_load.add([this](const std::string& message) { interstitial_failed(message); });
    ad->opening.add([this] { interstitial_opening(); });
    ad->closed.add([this, ad] { interstitial_closed(ad); });
    ad->left_application.add([this] { interstitial_left_application(); });
    ad->load(default_request());
}

void Adscaller::show_AdmobInsterstitial() {
    if (interstitial) interstitial->show();
}

void Adscaller::release_interstitial(std::unique_ptr<InterstitialAd> ad) {
    if (ad) ad->destroy();
}

void Adscaller::interstitial_loaded() {
    count_intertitialAttempt = 0;
    checkisinterstitial = true;
    device::log("HandleInterstitialLoaded admob event received.");
}

void Adscaller::interstitial_failed(const std::string& message) {
    checkisinterstitial = false;
    ++count_intertitialAttempt;
    if (count_intertitialAttempt <= 1) RequestInterstitial();
    device::log("HandleInterstitialFailedToLoad admob event received with message: " + message);
}

void Adscaller::interstitial_opening() {
    RequestInterstitial();
    device::log("HandleInterstitialOpened admob event received");
}

void Adscaller::interstitial_closed(const InterstitialAd* ad) {
    device::log("HandleInterstitialClosed admob event received");
    auto it = std::find_if(on_screen_.begin(), on_screen_.end(),
                           [ad](const auto& p) { return p.get() == ad; });
    if (it == on_screen_.end()) return;
    std::unique_ptr<InterstitialAd> done = std::move(*it);
    on_screen_.erase(it);
    release_interstitial(std::move(done));
}

void Adscaller::interstitial_left_application() {
    device::log("HandleInterstitialLeftApplication admob event received");
}

// ---- rewarded video -------------------------------------------------------------------------

void Adscaller::RequestVideo() {
    rewardedvideo = &RewardBasedVideoAd::instance(world());
    attach_video_handlers();
    rewardedvideo->load(default_request(), identifier(&AdConfigValues::AdmobVideo));
}

void Adscaller::show_AdmobVideo() {
    if (!rewardedvideo) {
        rewardedvideo = &RewardBasedVideoAd::instance(world());
        attach_video_handlers();
    }
    rewardedvideo->show();
}

// The shared object's events live for the whole run while RequestVideo() runs on every request
// and every opening: each handler is attached by identity, once, so one reward reaches
// give_Reward() once and each load result is handled once.
void Adscaller::attach_video_handlers() {
    detach_video_handlers();
    RewardBasedVideoAd& v = *rewardedvideo;
    v.loaded.add(this, &Adscaller::video_loaded);
    v.failed_to_load.add(this, &Adscaller::video_failed);
    v.opening.add(this, &Adscaller::video_opening);
    v.closed.add(this, &Adscaller::video_closed);
    v.rewarded.add(this, &Adscaller::video_rewarded);
    v.left_application.add(this, &Adscaller::video_left_application);
}

void Adscaller::detach_video_handlers() {
    if (!rewardedvideo) return;
    RewardBasedVideoAd& v = *rewardedvideo;
    while (v.loaded.remove(this, &Adscaller::video_loaded)) {
    }
    while (v.failed_to_load.remove(this, &Adscaller::video_failed)) {
    }
    while (v.opening.remove(this, &Adscaller::video_opening)) {
    }
    while (v.closed.remove(this, &Adscaller::video_closed)) {
    }
    while (v.rewarded.remove(this, &Adscaller::video_rewarded)) {
    }
    while (v.left_application.remove(this, &Adscaller::video_left_application)) {
    }
}

void Adscaller::video_loaded() {
    checkisvideo = true;
    device::log("HandleVideoLoaded admob event received.");
}

void Adscaller::video_failed(const std::string& message) {
    checkisvideo = false;
    device::log("HandleVideoFailedToLoad admob event received with message: " + message);
}

void Adscaller::video_opening() {
    RequestVideo();
    device::log("HandleVideoOpened admob event received");
}

void Adscaller::video_closed() {
    device::log("HandleVideoClosed admob event received");
}

void Adscaller::video_rewarded(const std::string&, double) {
    if (auto* m = MainAdsManagerController::instance.get()) m->give_Reward();
}

void Adscaller::video_left_application() {
    device::log("HandleVideoLeftApplication admob event received");
}

// ---- start-up -------------------------------------------------------------------------------

void Adscaller::startupadscaller() {
    if (on_android()) request_smartbanner();
}

void Adscaller::request_firstadscaller() {
    checkisinterstitial = false;
    count_intertitialAttempt = 0;
    if (on_android()) sdk::startapp::startapp(world()).show_splash();
}

}  // namespace ads
