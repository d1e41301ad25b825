/*
 * Runs a cache and show cycle for full-screen ads, with one AdSlot per pair of kind and location.
 * The public calls journal themselves and then go to has(), cache() or show(), which serve both
 * kinds. Slot callbacks become delegate events, and a slot that has finished is replaced on the
 * next cache(), not loaded again. Replaced slots wait in retired_ until a delivery through the hub
 * destroys them.
 */
#include "platform/sdk/chartboost.hpp"

#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"

namespace sdk::chartboost {

namespace {
constexpr const char* kNetwork = "cb";
}

Chartboost::Chartboost(engine::World& world) : world_(world), hub_(world.service<AdNetworks>()) {}

Chartboost::~Chartboost() {
    *alive_ = false;
}

void Chartboost::create_with_app_id(const std::string& app_id, const std::string& signature) {
    hub_.record(kNetwork, "createWithAppId", {app_id, signature});
    created_ = true;
    app_id_ = app_id;
    signature_ = signature;
}

void Chartboost::set_auto_cache_ads(bool on) {
    hub_.record(kNetwork, "setAutoCacheAds", {on ? "true" : "false"});
    // Before create_with_app_id the call is journaled but the setting stays as it was.
    if (created_) auto_cache_ = on;
}

bool Chartboost::has(Kind kind, const std::string& location) const {
    if (!created_) return false;
    // Uses find() so that a mere query adds no empty slot to the map.
    auto it = slots_.find({kind, location});
    return it != slots_.end() && it->second->loaded();
}

bool Chartboost::has_interstitial(const std::string& location) const {
    hub_.record(kNetwork, "hasInterstitial", {location});
    return has(Kind::Interstitial, location);
}

bool Chartboost::has_rewarded_video(const std::string& location) const {
    hub_.record(kNetwork, "hasRewardedVideo", {location});
    return has(Kind::Rewarded, location);
}

void Chartboost::cache_interstitial(const std::string& location) {
    hub_.record(kNetwork, "cacheInterstitial", {location});
    cache(Kind::Interstitial, location);
}

void Chartboost::cache_rewarded_video(const std::string& location) {
    hub_.record(kNetwork, "cacheRewardedVideo", {location});
    cache(Kind::Rewarded, location);
}

void Chartboost::show_interstitial(const std::string& location) {
    hub_.record(kNetwork, "showInterstitial", {location});
    show(Kind::Interstitial, location);
}

void Chartboost::show_rewarded_video(const std::string& location) {
    hub_.record(kNetwork, "showRewardedVideo", {location});
    show(Kind::Rewarded, location);
}

void Chartboost::cache(Kind kind, const std::string& location) {
    if (!created_) return;
    const bool rewarded = kind == Kind::Rewarded;
    // Refers to an event member of this object, so the lambdas that capture it may use it only
    // while the service lives.
    auto& failed = rewarded ? did_fail_to_load_rewarded_video : did_fail_to_load_interstitial;
    std::weak_ptr<bool> alive = alive_;
    if (location.empty() || app_id_.empty() || signature_.empty()) {
        // An empty location wins over bad credentials: with both location and app id empty, the
        // error is EmptyLocation.
        CacheError e = location.empty() ? CacheError::EmptyLocation : CacheError::BadCredentials;
        hub_.deliver(0, [alive, &failed, location, e] {
            if (!alive.expired()) failed.raise(location, e);
        });
        return;
    }
    auto& slot = slots_[{kind, location}];
    if (slot) {
        auto s = slot->state();
        if (s == AdSlot::State::Loading || s == AdSlot::State::Loaded ||
            s == AdSlot::State::Showing)
            return;
    }
    // Leaves slot null, ready for the new one. On the first cache of a location it is null already
    // and retire() does nothing.
    retire(std::move(slot));
    slot = std::make_unique<AdSlot>(
        world_, kNetwork, rewarded ? AdSlot::Kind::Rewarded : AdSlot::Kind::Interstitial, location);
    // Slots die with this service, so their callbacks never outlive `this`.
    slot->on_loaded = [this, rewarded, location] {
        (rewarded ? did_cache_rewarded_video : did_cache_interstitial).raise(location);
    };
    slot->on_failed = [&failed, location](const std::string&) {
        failed.raise(location, CacheError::NoAdFound);
    };
    slot->on_opened = [this, rewarded, location] {
        (rewarded ? did_display_rewarded_video : did_display_interstitial).raise(location);
    };
    slot->on_closed = [this, kind, rewarded, location](ShowResult r) {
        // reward_amount_ is read when the video closes, so set_reward_amount(25) during playback
        // pays 25 even if the ad was cached at 10.
        if (rewarded && r == ShowResult::Finished)
            did_complete_rewarded_video.raise(location, reward_amount_);
        (rewarded ? did_dismiss_rewarded_video : did_dismiss_interstitial).raise(location);
        // Runs inside the old slot's own callback. cache() moves that slot to retired_ instead of
        // destroying it, which keeps this lambda and its captured location valid until it returns.
        if (auto_cache_) cache(kind, location);
    };
    slot->load();
}

void Chartboost::show(Kind kind, const std::string& location) {
    if (!has(kind, location)) return;
    // has() has just proved that the entry exists, so the index adds nothing and the pointer is
    // not null.
    slots_[{kind, location}]->show();
}

void Chartboost::retire(std::unique_ptr<AdSlot> slot) {
    // The old slot may be the one whose callback is running: it goes on a later frame.
    if (!slot) return;
    retired_.push_back(std::move(slot));
    std::weak_ptr<bool> alive = alive_;
    hub_.deliver(0, [this, alive] {
        // Empties the whole list, so if several slots were retired together, the first delivery
        // frees them all and later ones find nothing.
        if (!alive.expired()) retired_.clear();
    });
}

Chartboost& chartboost(engine::World& world) {
    return world.service<Chartboost>();
}

}  // namespace sdk::chartboost
