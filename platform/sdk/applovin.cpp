/*
 * Turns requests for one interstitial, one rewarded video and one banner into work on ad slots,
 * and slot callbacks into text messages for the listener. Requests are journaled before any check,
 * so ignored ones leave a trace too. Both full-screen kinds share start_load, which builds a fresh
 * slot for each accepted load, while replaced slots wait in the retired list until a later
 * delivery clears it.
 */
#include "platform/sdk/applovin.hpp"

#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"

namespace sdk::applovin {

namespace {
constexpr const char* kNetwork = "applovin";

// std::to_string gives six decimals, and the trailing zeros go, then a bare point: 12.5 becomes
// "12.500000", then "12.5", and -40000 passes through "-40000." to "-40000". The point stops the
// trimming, so zeros of the whole part stay.
std::string coordinate(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

bool busy(const std::unique_ptr<AdSlot>& slot) {
    if (!slot) return false;
    auto s = slot->state();
    return s == AdSlot::State::Loading || s == AdSlot::State::Loaded || s == AdSlot::State::Showing;
}
}  // namespace

AppLovin::AppLovin(engine::World& world) : world_(world), hub_(world.service<AdNetworks>()) {}

AppLovin::~AppLovin() {
    *alive_ = false;
}

void AppLovin::set_sdk_key(const std::string& key) {
    hub_.record(kNetwork, "setSdkKey", {key});
    // New slots are built with this key, so it is frozen once initialise has succeeded.
    if (!initialised_) key_ = key;
}

void AppLovin::initialise() {
    hub_.record(kNetwork, "initialise");
    if (!key_.empty()) initialised_ = true;
}

void AppLovin::set_event_listener(const std::string& object_name) {
    hub_.record(kNetwork, "setEventListener", {object_name});
    listener_ = object_name;
}

void AppLovin::set_user_consent(const std::string& consent) {
    hub_.record(kNetwork, "setUserConsent", {consent});
    if (initialised_) consent_ = consent;
}

void AppLovin::set_rewarded_video_username(const std::string& name) {
    hub_.record(kNetwork, "setRewardedVideoUsername", {name});
    if (initialised_) username_ = name;
}

void AppLovin::send(std::string_view message) {
    // The name is resolved anew for each message, so a changed listener also receives events of
    // loads begun earlier.
    engine::GameObject* target = listener_.empty() ? nullptr : world_.find(listener_);
    if (!target) return;
    std::string text(message);
    // The receiver gets a pointer to this local string, valid only while send_message runs.
    target->send_message(kEventMethod, &text);
}

void AppLovin::start_load(std::unique_ptr<AdSlot>& slot, bool rewarded) {
    // The delivery below may come due after this service is gone. The weak copy expires together
    // with alive_, and the lambda then leaves `this` alone.
    std::weak_ptr<bool> alive = alive_;
    // Both constants live as long as the program, so the callbacks can hold this view after the
    // call returns.
    const std::string_view failed = rewarded ? kLoadRewardedFailed : kLoadInterFailed;
    if (!initialised_) {
        hub_.deliver(0, [this, alive, failed] {
            if (!alive.expired()) send(failed);
        });
        return;
    }
    if (busy(slot)) return;
    retire(std::move(slot));
    slot = std::make_unique<AdSlot>(
        world_, kNetwork, rewarded ? AdSlot::Kind::Rewarded : AdSlot::Kind::Interstitial, key_);
    // The slot dies with this service, so its callbacks never outlive `this`.
    slot->on_loaded = [this, rewarded] { send(rewarded ? kLoadedRewarded : kLoadedInter); };
    slot->on_failed = [this, failed](const std::string&) { send(failed); };
    slot->on_opened = [this, rewarded] { send(rewarded ? kDisplayedRewarded : kDisplayedInter); };
    slot->on_rewarded = [this] { send(kRewardApproved); };
    slot->on_closed = [this, rewarded](ShowResult) {
        send(rewarded ? kHiddenRewarded : kHiddenInter);
    };
    slot->load();
}

void AppLovin::retire(std::unique_ptr<AdSlot> slot) {
    // The old slot may be the one whose callback is running: it goes on a later frame.
    if (!slot) return;
    retired_.push_back(std::move(slot));
    std::weak_ptr<bool> alive = alive_;
    hub_.deliver(0, [this, alive] {
        if (!alive.expired()) retired_.clear();
    });
}

void AppLovin::preload_interstitial() {
    hub_.record(kNetwork, "preloadInterstitial");
    start_load(interstitial_, false);
}

bool AppLovin::has_preloaded_interstitial() const {
    hub_.record(kNetwork, "hasPreloadedInterstitial");
    return interstitial_ && interstitial_->loaded();
}

void AppLovin::show_interstitial() {
    hub_.record(kNetwork, "showInterstitial");
    if (interstitial_) interstitial_->show();
}

void AppLovin::load_rewarded_video() {
    hub_.record(kNetwork, "loadRewardedVideo");
    start_load(rewarded_, true);
}

bool AppLovin::is_rewarded_video_ready() const {
    hub_.record(kNetwork, "isRewardedVideoReady");
    return rewarded_ && rewarded_->loaded();
}

void AppLovin::show_rewarded_video() {
    hub_.record(kNetwork, "showRewardedVideo");
    if (rewarded_) rewarded_->show();
}

// A loaded banner is moved and shown at once, and one still loading is only moved, since its load
// callback will show it. In any other case, such as the first call, a new slot takes over.
void AppLovin::show_banner(float x, float y) {
    hub_.record(kNetwork, "showBanner", {coordinate(x), coordinate(y)});
    if (!initialised_) return;
    banner_wanted_ = true;
    banner_x_ = x;
    banner_y_ = y;
    // Only the top edge has a name; any other y is read as the bottom, centred across.
    const AdSlot::Placement at{
        y == kPositionTop ? AdSlot::Placement::Anchor::Top : AdSlot::Placement::Anchor::Bottom, 320,
        50};
    if (banner_ && banner_->loaded()) {
        banner_->set_placement(at);
        banner_->show();
        return;
    }
    if (banner_ && banner_->state() == AdSlot::State::Loading) {
        banner_->set_placement(at);
        return;
    }
    retire(std::move(banner_));
    banner_ = std::make_unique<AdSlot>(world_, kNetwork, AdSlot::Kind::Banner, key_);
    banner_->set_placement(at);
    banner_->on_loaded = [this] {
        // Read when the load ends, not when it starts: a hide followed by another show during the
        // load still ends with a visible banner.
        if (banner_wanted_) banner_->show();
    };
    banner_->load();
}

void AppLovin::hide_banner() {
    hub_.record(kNetwork, "hideBanner");
    banner_wanted_ = false;
    if (banner_) banner_->hide();
}

bool AppLovin::banner_visible() const {
    return banner_ && banner_->visible();
}

AppLovin& applovin(engine::World& world) {
    return world.service<AppLovin>();
}

}  // namespace sdk::applovin
