/*
 * Drives one interstitial, one rewarded and one banner slot, all created by a successful init()
 * and kept for the life of the service. Interstitials and banners load on request, while rewarded
 * videos are fetched automatically after init, after each close and again after a failed load.
 * Slot callbacks turn into events, and calls that can't be carried out mostly answer through
 * fail_later(), so the error arrives after the call has returned. Before init the slots are null,
 * which is why methods test initialised_ or the pointer first.
 */
#include "platform/sdk/ironsource.hpp"

#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"

namespace sdk::ironsource {

namespace {

constexpr const char* kNetwork = "irns";

Error make_error(ErrorCode code, std::string text) {
    Error e;
    e.code = code;
    e.description = std::move(text);
    return e;
}

// Only the exact text "no fill" maps to NoFill; any other text, even "No fill", becomes Internal.
// The text itself is kept as the description.
Error load_error(const std::string& core_text) {
    return make_error(core_text == "no fill" ? ErrorCode::NoFill : ErrorCode::Internal, core_text);
}

const char* name_of(BannerSize) {
    return "standard";
}
const char* name_of(BannerPosition p) {
    return p == BannerPosition::Top ? "top" : "bottom";
}

}  // namespace

IronSource::IronSource(engine::World& world) : world_(world), hub_(world.service<AdNetworks>()) {}

IronSource::~IronSource() = default;

void IronSource::init(const std::string& app_key) {
    hub_.record(kNetwork, "init", {app_key});
    // An empty key leaves the service uninitialised, so a later init() with a real key still
    // works. After success, further calls are only journaled and the first key stays.
    if (initialised_ || app_key.empty()) return;
    initialised_ = true;
    app_key_ = app_key;

    // Handlers may call back into the SDK; slots are reused, never replaced, so no slot is
    // destroyed from inside its own callback.
    interstitial_ =
        std::make_unique<AdSlot>(world_, kNetwork, AdSlot::Kind::Interstitial, app_key_);
    // The slot lambdas capture this without an alive check because the slots belong to this
    // object.
    interstitial_->on_loaded = [this] { events.interstitial_ready.raise(); };
    interstitial_->on_failed = [this](const std::string& e) {
        events.interstitial_load_failed.raise(load_error(e));
    };
    interstitial_->on_opened = [this] { events.interstitial_opened.raise(); };
    interstitial_->on_closed = [this](ShowResult r) {
        if (load_after_close_) {
            // Cleared before the load, so one close starts one load however many
            // load_interstitial() calls came while the ad was showing.
            load_after_close_ = false;
            interstitial_->load();
        }
        // A failed show raises two events, show_failed and then closed, so a handler waiting for
        // closed runs in either case.
        if (r == ShowResult::Failed)
            events.interstitial_show_failed.raise(make_error(ErrorCode::ShowFailed, "show failed"));
        events.interstitial_closed.raise();
    };

    rewarded_ = std::make_unique<AdSlot>(world_, kNetwork, AdSlot::Kind::Rewarded, app_key_);
    rewarded_->on_loaded = [this] { report_availability(true); };
    rewarded_->on_failed = [this](const std::string&) {
        std::weak_ptr<bool> alive = alive_;
        // A failed load raises no event for the game; the fetch is simply repeated after the
        // delay, again and again until a video loads. The alive check stops the chain once the
        // service is gone.
        hub_.deliver(rewarded_retry_seconds, [this, alive] {
            if (!alive.expired()) fetch_rewarded();
        });
    };
    rewarded_->on_opened = [this] { events.rewarded_video_opened.raise(); };
    rewarded_->on_closed = [this](ShowResult r) {
        fetch_rewarded();  // before the handlers run, so they see the next video coming
        if (r == ShowResult::Failed)
            events.rewarded_video_show_failed.raise(
                make_error(ErrorCode::ShowFailed, "show failed"));
        // For a video watched to the end the order is ended, then closed; one that was cut short
        // raises only closed.
        if (r == ShowResult::Finished) events.rewarded_video_ended.raise();
        events.rewarded_video_closed.raise();
    };

    banner_ = std::make_unique<AdSlot>(world_, kNetwork, AdSlot::Kind::Banner, app_key_);
    banner_->on_loaded = [this] {
        // Shown before the event is raised, so a handler that calls hide_banner() has the last
        // word.
        banner_->show();
        events.banner_loaded.raise();
    };
    banner_->on_failed = [this](const std::string& e) {
        events.banner_load_failed.raise(load_error(e));
    };

    fetch_rewarded();
}

// Does nothing while a video is on screen; the close callback calls it again, so that fetch is
// made up for later.
void IronSource::fetch_rewarded() {
    if (rewarded_ && !rewarded_->showing()) rewarded_->load();
}

// Raises the event only on a change: reports of true, true, false give one event with true and one
// with false. The new value is stored first, so a handler that leads back here compares against
// it.
void IronSource::report_availability(bool available) {
    if (available == reported_available_) return;
    reported_available_ = available;
    events.rewarded_video_availability_changed.raise(available);
}

// The member pointer selects which event of Events to raise, so one helper serves all formats.
// Code and text are copied into the lambda, and alive is tested before this is touched.
void IronSource::fail_later(engine::Event<const Error&> Events::*event, ErrorCode code,
                            std::string text) {
    std::weak_ptr<bool> alive = alive_;
    hub_.deliver(0, [this, alive, event, code, text = std::move(text)] {
        if (!alive.expired()) (events.*event).raise(make_error(code, text));
    });
}

// ---- interstitial

void IronSource::load_interstitial() {
    hub_.record(kNetwork, "loadInterstitial");
    if (!initialised_)
        return fail_later(&Events::interstitial_load_failed, ErrorCode::NotInitialised,
                          "not initialised");
    if (interstitial_->showing()) {
        // The slot can't load while its ad is on screen, so the request is remembered and the
        // close callback carries it out.
        load_after_close_ = true;
        return;
    }
    interstitial_->load();
}

bool IronSource::is_interstitial_ready() {
    hub_.record(kNetwork, "isInterstitialReady");
    // initialised_ has to be tested first, as the slot pointer is null before init().
    return initialised_ && interstitial_->loaded();
}

void IronSource::show_interstitial() {
    hub_.record(kNetwork, "showInterstitial");
    if (!initialised_)
        return fail_later(&Events::interstitial_show_failed, ErrorCode::NotInitialised,
                          "not initialised");
    if (!interstitial_->show())
        fail_later(&Events::interstitial_show_failed, ErrorCode::NotReady, "no interstitial ready");
}

// ---- rewarded video

bool IronSource::is_rewarded_video_available() {
    hub_.record(kNetwork, "isRewardedVideoAvailable");
    return initialised_ && rewarded_->loaded();
}

void IronSource::show_rewarded_video() {
    hub_.record(kNetwork, "showRewardedVideo");
    if (!initialised_)
        return fail_later(&Events::rewarded_video_show_failed, ErrorCode::NotInitialised,
                          "not initialised");
    if (!rewarded_->show())
        return fail_later(&Events::rewarded_video_show_failed, ErrorCode::NotReady,
                          "no rewarded video available");
    std::weak_ptr<bool> alive = alive_;
    hub_.deliver(0, [this, alive] {
        // Reads the slot at delivery time instead of assuming false, so the report matches the
        // slot's state at that moment.
        if (!alive.expired()) report_availability(rewarded_->loaded());
    });
}

// ---- banner

void IronSource::load_banner(BannerSize size, BannerPosition position) {
    hub_.record(kNetwork, "loadBanner", {name_of(size), name_of(position)});
    if (!initialised_)
        return fail_later(&Events::banner_load_failed, ErrorCode::NotInitialised,
                          "not initialised");
    banner_position_ = position;
    // Set before the state checks, so the new position also applies to a load under way: Top
    // followed by Bottom during one load leaves the banner at the bottom. The placement is 320 by
    // 50 whatever size was passed; size only reaches the journal.
    banner_->set_placement({position == BannerPosition::Top ? AdSlot::Placement::Anchor::Top
                                                            : AdSlot::Placement::Anchor::Bottom,
                            320, 50});
    if (banner_->state() == AdSlot::State::Loading)
        return;  // that load's result answers this call too
    if (banner_->loaded()) {
        // Already loaded: shown again and confirmed, so every call still gets its answer.
        std::weak_ptr<bool> alive = alive_;
        hub_.deliver(0, [this, alive] {
            if (alive.expired()) return;
            // The banner may have changed between the call and this delivery, so show() is tried
            // now and its result picks the event.
            if (banner_->show())
                events.banner_loaded.raise();
            else
                events.banner_load_failed.raise(make_error(ErrorCode::Internal, "banner lost"));
        });
        return;
    }
    banner_->load();
}

void IronSource::display_banner() {
    hub_.record(kNetwork, "displayBanner");
    // Before init or without a loaded banner the call is only journaled, and no failure event
    // follows.
    if (banner_ && banner_->loaded()) banner_->show();
}

void IronSource::hide_banner() {
    hub_.record(kNetwork, "hideBanner");
    if (banner_) banner_->hide();
}

bool IronSource::banner_loaded() const {
    return banner_ && banner_->loaded();
}
bool IronSource::banner_visible() const {
    return banner_ && banner_->visible();
}

IronSource& ironsource(engine::World& world) {
    return world.service<IronSource>();
}

}  // namespace sdk::ironsource
