#include "ads/networks/admob/admob_adapter.hpp"

#include <algorithm>
#include <utility>

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"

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

}  // namespace

AdmobAdapter::AdmobAdapter(engine::Component& caller) : caller_(caller) {
    instance = this;
}

// The shared video object outlives this adapter; the views and interstitials do not.
AdmobAdapter::~AdmobAdapter() {
    instance.withdraw(this);
    detach_video_handlers();
    top_banner.reset();
    rectangle.reset();
    interstitial.reset();
    on_screen_.clear();
}

engine::World& AdmobAdapter::world() const {
    return caller_.world();
}

void AdmobAdapter::awake() {
    request_rectangle();
}

// The banner and rectangle flags start false and only their load results set them. An SDK that
// answers within the creation frame delivers before this first run, and clearing the flags
// here would then leave a loaded view that the caller believes is still missing, so only the
// interstitial state is reset.
void AdmobAdapter::start() {
    interstitial_failures = 0;
    interstitial_ready = false;
    if (!ads_removed()) request_interstitial();
}

void AdmobAdapter::first_request() {
    interstitial_ready = false;
    interstitial_failures = 0;
}

// ---- configuration --------------------------------------------------------------------------

const AdConfigValues* AdmobAdapter::config() const {
    return ReaderXMLController::instance.in(world());
}

bool AdmobAdapter::ads_removed() const {
    const auto* c = ReaderXMLController::instance.in(world());
    return c && c->ads_removed_by_purchase;
}

bool AdmobAdapter::on_android() const {
    return world().has_device() && world().device().platform() == device::RuntimePlatform::Android;
}

std::string AdmobAdapter::identifier(std::string AdConfigValues::*member) const {
    const AdConfigValues* c = config();
    return c ? c->*member : std::string();
}

// ---- top banner -----------------------------------------------------------------------------

bool AdmobAdapter::banner_up() const {
    return banner_ready && top_banner && top_banner->visible();
}

void AdmobAdapter::request_banner() {
    if (ads_removed() || !on_android()) return;
    if (banner_ready) {
        show_banner();
        return;
    }
    if (banner_loading) return;
    if (top_banner) top_banner->destroy();
    banner_loading = true;
    top_banner =
        std::make_unique<BannerView>(world(), identifier(&AdConfigValues::admob_rectangle_id),
                                     AdSize::banner(), AdPosition::Top);
    top_banner->loaded.add(this, &AdmobAdapter::banner_loaded);
    top_banner->failed_to_load.add(this, &AdmobAdapter::banner_failed);
    top_banner->opening.add(this, &AdmobAdapter::banner_opened);
    top_banner->closed.add(this, &AdmobAdapter::banner_closed);
    top_banner->left_application.add(this, &AdmobAdapter::banner_left_application);
    top_banner->load(default_request());
}

void AdmobAdapter::show_banner() {
    if (ads_removed() || !on_android() || !banner_ready) return;
    NetworkTable::global().hide_banner(world(), "applovin");
    if (top_banner) top_banner->show();
}

void AdmobAdapter::hide_banner() {
    if (ads_removed() || !on_android() || !banner_ready) return;
    if (top_banner) top_banner->hide();
}

void AdmobAdapter::banner_loaded() {
    const NetworkTable& chain = NetworkTable::global();
    chain.hide_banner(world(), "applovin");
    chain.hide_banner(world(), "irns");
    banner_loading = false;
    banner_ready = true;
    // A load asked for by an earlier failure higher in the chain may answer after that link's
    // banner went up: it must not show beside it.
    if (chain.banner_held_above(world(), "admob") && top_banner) top_banner->hide();
    device::log("HandleAdLoaded event received.");
}

void AdmobAdapter::banner_failed(const std::string& message) {
    banner_loading = false;
    banner_ready = false;
    // A stale failure (a link higher in the chain has come up since) does not pass the slot on.
    NetworkTable::global().pass_banner_on(world(), "admob");
    device::log("HandleFailedToReceiveAd event received with message: " + message);
}

void AdmobAdapter::banner_opened() {
    device::log("HandleAdOpened event received");
}
void AdmobAdapter::banner_closed() {
    device::log("HandleAdClosed event received");
}
void AdmobAdapter::banner_left_application() {
    device::log("HandleAdLeftApplication event received");
}

// ---- medium rectangle -----------------------------------------------------------------------

void AdmobAdapter::request_rectangle() {
    if (ads_removed() || !on_android()) return;
    if (rectangle_ready) {
        show_rectangle();
        return;
    }
    if (rectangle_loading) return;
    if (rectangle) rectangle->destroy();
    rectangle_loading = true;
    rectangle =
        std::make_unique<BannerView>(world(), identifier(&AdConfigValues::admob_rectangle_id),
                                     AdSize::medium_rectangle(), AdPosition::BottomLeft);
    rectangle->loaded.add(this, &AdmobAdapter::rectangle_loaded);
    rectangle->failed_to_load.add(this, &AdmobAdapter::rectangle_failed);
    rectangle->load(default_request());
}

void AdmobAdapter::show_rectangle() {
    if (ads_removed() || !on_android() || !rectangle_ready) return;
    if (rectangle) rectangle->show();
}

void AdmobAdapter::hide_rectangle() {
    if (ads_removed() || !on_android()) return;
    if (rectangle) rectangle->hide();
}

void AdmobAdapter::rectangle_loaded() {
    rectangle_ready = true;
    // Only a native panel that wants the rectangle shows it; hidden directly rather than through
    // hide_rectangle() so that a loaded rectangle never stays up whatever the switches say by
    // the time it arrives.
    if (rectangle) rectangle->hide();
    rectangle_loading = false;
    device::log("HandleAdLoaded event received.");
}

void AdmobAdapter::rectangle_failed(const std::string& message) {
    rectangle_ready = false;
    rectangle_loading = false;
    device::log("HandleFailedToReceiveAd event received with message: " + message);
}

// ---- interstitial ---------------------------------------------------------------------------

// The request made from the opening event replaces the interstitial that is on screen: that one
// stays until it closes. A replaced one that was never shown is released at once; nothing can
// show it any more, since a show always goes to the newest.
void AdmobAdapter::request_interstitial() {
    if (interstitial) {
        if (interstitial->on_screen())
            on_screen_.push_back(std::move(interstitial));
        else
            release_interstitial(std::move(interstitial));
    }
    interstitial = std::make_unique<InterstitialAd>(
        world(), identifier(&AdConfigValues::admob_interstitial_id));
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

void AdmobAdapter::show_interstitial() {
    if (interstitial) interstitial->show();
}

void AdmobAdapter::release_interstitial(std::unique_ptr<InterstitialAd> ad) {
    if (ad) ad->destroy();
}

void AdmobAdapter::interstitial_loaded() {
    interstitial_failures = 0;
    interstitial_ready = true;
    device::log("HandleInterstitialLoaded admob event received.");
}

void AdmobAdapter::interstitial_failed(const std::string& message) {
    interstitial_ready = false;
    ++interstitial_failures;
    if (interstitial_failures <= 1) request_interstitial();
    device::log("HandleInterstitialFailedToLoad admob event received with message: " + message);
}

void AdmobAdapter::interstitial_opening() {
    request_interstitial();
    device::log("HandleInterstitialOpened admob event received");
}

void AdmobAdapter::interstitial_closed(const InterstitialAd* ad) {
    device::log("HandleInterstitialClosed admob event received");
    auto it = std::find_if(on_screen_.begin(), on_screen_.end(),
                           [ad](const auto& p) { return p.get() == ad; });
    if (it == on_screen_.end()) return;
    std::unique_ptr<InterstitialAd> done = std::move(*it);
    on_screen_.erase(it);
    release_interstitial(std::move(done));
}

void AdmobAdapter::interstitial_left_application() {
    device::log("HandleInterstitialLeftApplication admob event received");
}

// ---- rewarded video -------------------------------------------------------------------------

void AdmobAdapter::request_video() {
    rewarded_video = &RewardBasedVideoAd::instance(world());
    attach_video_handlers();
    rewarded_video->load(default_request(), identifier(&AdConfigValues::admob_video_id));
}

void AdmobAdapter::show_video() {
    if (!rewarded_video) {
        rewarded_video = &RewardBasedVideoAd::instance(world());
        attach_video_handlers();
    }
    rewarded_video->show();
}

// The shared object's events live for the whole run while request_video() runs on every
// request and every opening: each handler is attached by identity, once, so one reward reaches
// give_reward() once and each load result is handled once.
void AdmobAdapter::attach_video_handlers() {
    detach_video_handlers();
    RewardBasedVideoAd& v = *rewarded_video;
    v.loaded.add(this, &AdmobAdapter::video_loaded);
    v.failed_to_load.add(this, &AdmobAdapter::video_failed);
    v.opening.add(this, &AdmobAdapter::video_opening);
    v.closed.add(this, &AdmobAdapter::video_closed);
    v.rewarded.add(this, &AdmobAdapter::video_rewarded);
    v.left_application.add(this, &AdmobAdapter::video_left_application);
}

void AdmobAdapter::detach_video_handlers() {
    if (!rewarded_video) return;
    RewardBasedVideoAd& v = *rewarded_video;
    while (v.loaded.remove(this, &AdmobAdapter::video_loaded)) {
    }
    while (v.failed_to_load.remove(this, &AdmobAdapter::video_failed)) {
    }
    while (v.opening.remove(this, &AdmobAdapter::video_opening)) {
    }
    while (v.closed.remove(this, &AdmobAdapter::video_closed)) {
    }
    while (v.rewarded.remove(this, &AdmobAdapter::video_rewarded)) {
    }
    while (v.left_application.remove(this, &AdmobAdapter::video_left_application)) {
    }
}

void AdmobAdapter::video_loaded() {
    video_ready = true;
    device::log("HandleVideoLoaded admob event received.");
}

void AdmobAdapter::video_failed(const std::string& message) {
    video_ready = false;
    device::log("HandleVideoFailedToLoad admob event received with message: " + message);
}

void AdmobAdapter::video_opening() {
    request_video();
    device::log("HandleVideoOpened admob event received");
}

void AdmobAdapter::video_closed() {
    device::log("HandleVideoClosed admob event received");
}

void AdmobAdapter::video_rewarded(const std::string&, double) {
    if (auto* m = MainAdsManagerController::instance.in(world())) m->give_reward();
}

void AdmobAdapter::video_left_application() {
    device::log("HandleVideoLeftApplication admob event received");
}

}  // namespace ads
