/*
 * Runs StartApp ads on Android. start() builds the two ad objects and their listeners; while they
 * are missing, live() turns each request or show into a log line. The load listener writes its
 * results into the handler's public fields, which mediation reads, and drives the retries, while
 * the display listener only logs. Each interstitial show asks for the next ad straight away, so
 * one load follows another without mediation having to ask.
 */
#include "ads/networks/startapp/startapp_handler.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"

namespace ads {

namespace sa = sdk::startapp;

namespace {
// Retries allowed after a failed load before the adapter waits for someone else to ask.
constexpr int kMaxInterstitialRetries = 2;
}  // namespace

// ---- listeners --------------------------------------------------------------------------------

void StartAppHandler::InterstitialLoadListener::ad_received() {
    device::log("Ad startappreceived");
    owner_.interstitial_available = true;
    owner_.interstitial_retries = 0;
}

// The count rises before the new request, so failures in a row take it from 0 to 1, then from 1 to
// 2, and the third finds it at the limit and stops: one request plus two retries. After that a
// plain request_interstitial() gets a single attempt, because only a success, a show or
// rearm_and_request() sets the count back to 0.
void StartAppHandler::InterstitialLoadListener::ad_failed_to_receive(const std::string&) {
    device::log("Ad startappfailed to receive");
    owner_.interstitial_available = false;
    if (owner_.interstitial_retries < kMaxInterstitialRetries) {
        ++owner_.interstitial_retries;
        owner_.request_interstitial();
    }
}

void StartAppHandler::InterstitialDisplayListener::ad_hidden() {
    device::log("Ad startappInstHidden");
}
void StartAppHandler::InterstitialDisplayListener::ad_displayed() {
    device::log("Ad startappInstDisplayed");
}
void StartAppHandler::InterstitialDisplayListener::ad_clicked() {
    device::log("Ad startappInstClicked");
}

// ---- component --------------------------------------------------------------------------------

StartAppHandler::StartAppHandler() = default;
StartAppHandler::~StartAppHandler() = default;

void StartAppHandler::describe(engine::Describer<StartAppHandler>& d) {
    d.method("request_interest", &StartAppHandler::request_interstitial)
        .method("show_Interestad", &StartAppHandler::show_interstitial)
        .method("request_rewardvideo", &StartAppHandler::request_rewarded_video)
        .method("show_InterestVideoad", &StartAppHandler::show_rewarded_video);
}

void StartAppHandler::awake() {
    instance = this;
    world().keep_alive(&game_object());
}

void StartAppHandler::start() {
    // Leaving here keeps interstitial_ad null, which is the state live() tests for.
    if (!world().has_device() || world().device().platform() != device::RuntimePlatform::Android)
        return;
    load_listener = std::make_unique<InterstitialLoadListener>(*this);
    display_listener = std::make_unique<InterstitialDisplayListener>();
    interstitial_ad = std::make_unique<sa::FullScreenAd>(world());
    rewarded_ad = std::make_unique<sa::FullScreenAd>(world());
    interstitial_retries = 0;
    video_attempts = 0;
    interstitial_available = false;
    rewarded_video_ready = false;
    video_completed = false;

    const auto* config = ReaderXMLController::instance.in(world());
    // The ad objects and listeners already exist at this point, so this return and the next one
    // skip only the first loads; a later request from mediation still goes through.
    if (!config) {
        device::log("StartApp: no configuration yet; nothing is loaded at start");
        return;
    }
    if (config->ads_removed_by_purchase) return;
    request_interstitial();
    request_rewarded_video();
}

void StartAppHandler::on_destroy() {
    // The ads go before their listeners; the SDK drops callbacks of a listener that is gone.
    interstitial_ad.reset();
    rewarded_ad.reset();
    load_listener.reset();
    display_listener.reset();
    instance.withdraw(this);
}

// Before the first run, and for good off Android, there are no listeners and no ad objects.
bool StartAppHandler::live(const char* request) const {
    // One pointer answers for both ads: start() creates them together and on_destroy() resets them
    // together.
    if (interstitial_ad) return true;
    device::log(std::string("StartApp: adapter not ready; ") + request + " skipped");
    return false;
}

void StartAppHandler::request_interstitial() {
    if (!live("interstitial request")) return;
    interstitial_ad->load_ad(sa::AdMode::Automatic, load_listener.get());
}

void StartAppHandler::show_interstitial() {
    if (!live("interstitial show")) return;
    interstitial_ad->show_ad(display_listener.get());
    // Cleared before the request so that the next ad has both retries, even when the loads before
    // this show had used them up.
    interstitial_retries = 0;
    request_interstitial();
}

void StartAppHandler::request_rewarded_video() {
    if (!live("rewarded video request")) return;
    // No listener is passed, so the outcome of this load does not come back to the handler.
    rewarded_ad->load_ad(sa::AdMode::RewardedVideo);
}

void StartAppHandler::show_rewarded_video() {
    request_rewarded_video();
}

void StartAppHandler::rearm_and_request() {
    interstitial_retries = 0;
    request_interstitial();
}

}  // namespace ads
