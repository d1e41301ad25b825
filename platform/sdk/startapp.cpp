/*
 * Runs full-screen ads as one entry per load request, each with its own slot and listeners, on top
 * of a service that starts itself from device settings. An entry waits in entries_ while it loads,
 * becomes ready_ when received, is shown once, and moves to spent_ when it fails, closes or is
 * replaced. Slot callbacks update this bookkeeping before they call a listener, except where the
 * entry's state does not change. Work deferred to a later frame holds a weak token and checks it
 * before touching the object.
 */
#include "platform/sdk/startapp.hpp"

#include <algorithm>

#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/sdk/recycler.hpp"

namespace sdk::startapp {

namespace {
constexpr const char* kNetwork = "startapp";

// Checks the token before anyone dereferences the raw pointer; called when a callback fires, not
// when the listener is registered.
template <class L>
L* live(L* listener, const std::weak_ptr<int>& alive) {
    return listener && !alive.expired() ? listener : nullptr;
}
}  // namespace

// One per load request: recycled storage.
struct FullScreenAd::Entry : detail::Recycled {
    // Lets a deferred click look the entry up again instead of keeping a pointer that may be freed
    // by then.
    std::uint64_t id = 0;
    std::unique_ptr<AdSlot> slot;
    AdEventListener* load_listener = nullptr;
    std::weak_ptr<int> load_alive;
    AdDisplayListener* display_listener = nullptr;
    std::weak_ptr<int> display_alive;
};

// ---- FullScreenAd ---------------------------------------------------------------------------

FullScreenAd::FullScreenAd(engine::World& world) : world_(world), sdk_(world.service<StartApp>()) {
    // Kept in construction order; click_on_screen walks it backwards.
    sdk_.ads_.push_back(this);
}

FullScreenAd::~FullScreenAd() {
    sdk_.ads_.erase(std::remove(sdk_.ads_.begin(), sdk_.ads_.end(), this), sdk_.ads_.end());
}

void FullScreenAd::load_ad(AdMode mode, AdEventListener* listener) {
    sdk_.ensure_started();  // not started: the slot has no id and fails through the listener
    sdk_.hub().record(kNetwork, "loadAd",
                      {std::to_string(static_cast<int>(mode)), listener ? "listener" : "none"});

    auto owned = std::make_unique<Entry>();
    Entry* e = owned.get();
    e->id = next_id_++;
    e->load_listener = listener;
    if (listener) e->load_alive = listener->liveness();
    const auto kind =
        mode == AdMode::RewardedVideo ? AdSlot::Kind::Rewarded : AdSlot::Kind::Interstitial;
    e->slot = std::make_unique<AdSlot>(world_, kNetwork, kind, sdk_.application_id());
    entries_.push_back(std::move(owned));

    // Bookkeeping first, the game's listener last: it may load or show again from inside.
    e->slot->on_loaded = [this, e] {
        if (ready_ && ready_ != e) retire(ready_);  // the newer ad replaces one never shown
        ready_ = e;
        if (auto* l = live(e->load_listener, e->load_alive)) l->ad_received();
    };
    e->slot->on_failed = [this, e](const std::string& error) {
        // The listener is fetched first and called last, so a load or show made from inside it
        // finds the failed entry already out of entries_.
        auto* l = live(e->load_listener, e->load_alive);
        retire(e);
        if (l) l->ad_failed_to_receive(error);
    };
    e->slot->on_opened = [e] {
        if (auto* l = live(e->display_listener, e->display_alive)) l->ad_displayed();
    };
    // The video listener belongs to the ad object, not to the entry: whichever one is set when the
    // video ends is called, even if it was set after the load.
    e->slot->on_rewarded = [this] {
        if (auto* l = live(video_listener_, video_alive_)) l->video_completed();
    };
    e->slot->on_closed = [this, e](ShowResult) {
        auto* l = live(e->display_listener, e->display_alive);
        retire(e);
        if (l) l->ad_hidden();
    };
    // Started only after every callback is in place, so no result can be missed.
    e->slot->load();
}

bool FullScreenAd::show_ad(AdDisplayListener* listener) {
    sdk_.hub().record(kNetwork, "showAd", {listener ? "listener" : "none"});
    if (!ready_) return false;
    Entry* e = ready_;
    // Cleared before the show, so a second show_ad returns false until another ad is received. The
    // entry itself stays in entries_ until its slot closes.
    ready_ = nullptr;
    e->display_listener = listener;
    if (listener) e->display_alive = listener->liveness();
    return e->slot->show();
}

void FullScreenAd::set_video_listener(VideoListener* listener) {
    sdk_.hub().record(kNetwork, "setVideoListener", {listener ? "listener" : "none"});
    video_listener_ = listener;
    video_alive_ = listener ? listener->liveness() : std::weak_ptr<int>();
}

bool FullScreenAd::showing() const {
    return newest_showing() != nullptr;
}

FullScreenAd::Entry* FullScreenAd::newest_showing() const {
    // Entries are appended per request, so the reverse walk meets the latest request first.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if ((*it)->slot->showing()) return it->get();
    return nullptr;
}

FullScreenAd::Entry* FullScreenAd::find(std::uint64_t id) const {
    for (auto& e : entries_)
        if (e->id == id) return e.get();
    return nullptr;
}

// A finished entry may be the one whose callback is running, so it is freed on a later frame.
void FullScreenAd::retire(Entry* e) {
    // Without this, ready_ would point at an entry that is about to be freed.
    if (ready_ == e) ready_ = nullptr;
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [e](const auto& p) { return p.get() == e; });
    // Already retired: a second call for the same entry does nothing.
    if (it == entries_.end()) return;
    // A non-empty spent_ means a sweep is already due. If two entries retire before it runs, the
    // first schedules it and the one clear() frees both.
    const bool sweep_pending = !spent_.empty();
    // Only ownership moves; the entry keeps its address, so the pointer held by its running
    // callback stays valid.
    spent_.push_back(std::move(*it));
    entries_.erase(it);
    if (sweep_pending) return;
    // The ad object may be destroyed before the sweep runs, so the token is tested before spent_
    // is touched.
    std::weak_ptr<bool> alive = alive_;
    sdk_.hub().deliver(0, [this, alive] {
        if (!alive.expired()) spent_.clear();
    });
}

// ---- StartApp -------------------------------------------------------------------------------

StartApp::StartApp(engine::World& world) : world_(world), hub_(world.service<AdNetworks>()) {}

// Defined here because the header only declares AdSlot, and destroying splash_ needs the full
// type.
StartApp::~StartApp() = default;

// Changes nothing until a non-empty id is read, so a call without a device or key can simply be
// repeated. "init" is therefore journalled once, at the call that succeeds.
bool StartApp::ensure_started() {
    if (started_) return true;
    if (!world_.has_device()) return false;
    std::string id = world_.device().settings().get_string(kSettingsKey);
    if (id.empty()) return false;
    started_ = true;
    app_id_ = std::move(id);
    hub_.record(kNetwork, "init", {app_id_});
    return true;
}

void StartApp::show_splash() {
    // Runs before the record below, so on a first call "init" precedes "showSplash" in the
    // journal.
    const bool ready = ensure_started();
    hub_.record(kNetwork, "showSplash");
    if (!ready) return;
    if (!splash_) {
        // Reused, never replaced: nothing frees it from inside its own callback.
        splash_ = std::make_unique<AdSlot>(world_, kNetwork, AdSlot::Kind::Interstitial, app_id_);
        // Receiving the splash is what displays it. After a failure or a close, the next
        // show_splash loads the same slot again.
        splash_->on_loaded = [this] { splash_->show(); };
    }
    if (splash_->state() == AdSlot::State::Loading || splash_->showing()) return;
    splash_->load();
}

bool StartApp::splash_on_screen() const {
    return splash_ && splash_->showing();
}

bool StartApp::click_on_screen() {
    // Searches from the ad object constructed last, and within each object takes the latest
    // request still on screen.
    for (auto it = ads_.rbegin(); it != ads_.rend(); ++it) {
        FullScreenAd* ad = *it;
        FullScreenAd::Entry* e = ad->newest_showing();
        if (!e) continue;
        std::weak_ptr<bool> alive = ad->alive_;
        // By delivery time the ad object may be destroyed or the ad closed. The token is checked
        // first, because find() needs a live object; then the entry must still exist and be
        // showing.
        hub_.deliver(0, [ad, alive, id = e->id] {
            if (alive.expired()) return;
            FullScreenAd::Entry* entry = ad->find(id);
            if (!entry || !entry->slot->showing()) return;
            if (auto* l = live(entry->display_listener, entry->display_alive)) l->ad_clicked();
        });
        // Means an ad was found, not that a listener heard the click: it may have none, or the ad
        // may close first.
        return true;
    }
    return false;
}

StartApp& startapp(engine::World& world) {
    return world.service<StartApp>();
}

}  // namespace sdk::startapp
