/*
 * Simulates an ad network on top of AdSlot objects and turns their callbacks into events. A
 * request creates one ad, keeps it in live_ and starts its slot loading; fill, failure, opening,
 * reward, closing and expiry then come back as events carrying the ad or its zone id. The service
 * shares ownership of ads with the game, and drops its share through a deferred forget() once an
 * ad fails, closes or expires. Work queued on the hub holds a weak pointer to alive_, so it does
 * nothing once the service is gone.
 */
#include "platform/sdk/adcolony.hpp"

#include <algorithm>

#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"

namespace sdk::adcolony {

namespace {
constexpr const char* kNetwork = "adcolony";

// All leaves the switch and shares the final return with any value outside the enum.
const char* orientation_name(Orientation o) {
    switch (o) {
        case Orientation::Portrait:
            return "portrait";
        case Orientation::Landscape:
            return "landscape";
        case Orientation::All:
            break;
    }
    return "all";
}

std::string flag(bool b) {
    return b ? "true" : "false";
}
}  // namespace

// ---- InterstitialAd ---------------------------------------------------------------------------

InterstitialAd::InterstitialAd(engine::World& world, std::string zone_id, bool rewarded)
    : zone_id_(std::move(zone_id)),
      slot_(std::make_unique<AdSlot>(world, kNetwork,
                                     rewarded ? AdSlot::Kind::Rewarded : AdSlot::Kind::Interstitial,
                                     zone_id_)) {}

// Defined here because the header only forward-declares AdSlot, and unique_ptr needs the complete
// type to delete it.
InterstitialAd::~InterstitialAd() = default;

bool InterstitialAd::closed() const {
    return slot_->state() == AdSlot::State::Closed;
}
bool InterstitialAd::showing() const {
    return slot_->showing();
}

// ---- AdColony ---------------------------------------------------------------------------------

AdColony::AdColony(engine::World& world) : world_(world), hub_(world.service<AdNetworks>()) {}

AdColony::~AdColony() {
    *alive_ = false;
    // Ads the game still holds may outlive the service; their callbacks point at it.
    for (auto& a : live_) a->slot_->mute();
}

void AdColony::configure(const std::string& app_id, const AppOptions& options,
                         const std::vector<std::string>& zone_ids) {
    // Recorded arguments are the app id, one string of options joined by semicolons, then the
    // zones: two zones give four arguments.
    std::vector<std::string> args{
        app_id, std::string("orientation=") + orientation_name(options.orientation) + ";user_id=" +
                    options.user_id + ";gdpr_required=" + flag(options.gdpr_required) +
                    ";gdpr_consent=" + options.gdpr_consent_string};
    args.insert(args.end(), zone_ids.begin(), zone_ids.end());
    hub_.record(kNetwork, "configure", std::move(args));
    // With an empty id the settings below are still replaced, but each request fails until a later
    // call supplies an id.
    configured_ = !app_id.empty();
    app_id_ = app_id;
    app_options_ = options;
    zone_ids_ = zone_ids;
}

void AdColony::request_interstitial_ad(const std::string& zone_id,
                                       const std::optional<AdOptions>& options) {
    // The popup options only reach the record, for example "pre_popup=true;post_popup=false"; they
    // don't change how the ad behaves.
    hub_.record(kNetwork, "requestInterstitialAd",
                {zone_id, options ? "pre_popup=" + flag(options->show_pre_popup) +
                                        ";post_popup=" + flag(options->show_post_popup)
                                  : std::string("none")});
    std::weak_ptr<bool> alive = alive_;
    if (!configured_) {
        hub_.deliver(0, [this, alive, zone_id] {
            if (!alive.expired()) on_request_interstitial_failed.raise(zone_id);
        });
        return;
    }
    // Whether the ad is rewarded is fixed here, so a reward set for the zone after this request
    // doesn't change the kind of this ad.
    auto reward =
        std::find_if(rewards_.begin(), rewards_.end(), [&](auto& r) { return r.first == zone_id; });
    // A fresh ad per request. Its slot lives and dies with it, so a callback that runs finds
    // the ad alive, and holds it for the length of the callback. When this service goes first,
    // it mutes the slots of the ads still under way. So the callbacks capture two pointers
    // only, small enough to be stored without an allocation of their own.
    Ad ad(new InterstitialAd(world_, zone_id, reward != rewards_.end()),
          std::default_delete<InterstitialAd>(), detail::RecyclingAllocator<InterstitialAd>());
    live_.push_back(ad);
    // Captured as a raw pointer: the ad owns the slot and the slot owns the callbacks, so a shared
    // pointer in them would form a cycle and the ad would never be freed.
    InterstitialAd* raw = ad.get();
    AdSlot& slot = *ad->slot_;
    slot.on_loaded = [this, raw] {
        Ad a = raw->shared_from_this();
        std::weak_ptr<bool> alive = alive_;
        std::weak_ptr<InterstitialAd> weak = a;
        // The lifetime runs from the fill, with the value set at that moment. The timer holds the
        // ad weakly, and skips one that is no longer loaded or has already expired.
        hub_.deliver(ad_lifetime_, [this, alive, weak] {
            Ad b = weak.lock();
            if (!alive.expired() && b && b->slot_->loaded() && !b->expired_) expire(b);
        });
        on_request_interstitial.raise(a);
    };
    slot.on_failed = [this, raw](const std::string&) {
        Ad a = raw->shared_from_this();
        forget(a.get());
        on_request_interstitial_failed.raise(a->zone_id());
    };
    slot.on_opened = [this, raw] {
        Ad a = raw->shared_from_this();
        on_opened.raise(a);
    };
    slot.on_closed = [this, raw](ShowResult r) {
        Ad a = raw->shared_from_this();
        forget(a.get());
        // A skipped view still raises the event, with success false; a failed show raises none.
        if (a->slot_->kind() == AdSlot::Kind::Rewarded && r != ShowResult::Failed) {
            // The reward is read again at closing and copied. If the zone's amount goes from 10 to
            // 20 while the ad is up, 20 is granted, and a handler may change rewards_ without
            // disturbing the values passed to it.
            Reward granted;
            for (auto& [zone, rw] : rewards_)
                if (zone == a->zone_id()) granted = rw;
            on_reward_granted.raise(a->zone_id(), r == ShowResult::Finished, granted.name,
                                    granted.amount);
        }
        on_closed.raise(a);
    };
    // Loading starts only after the callbacks are set and live_ holds the ad, so no outcome can
    // find either missing.
    slot.load();
}

bool AdColony::show_ad(const Ad& ad) {
    hub_.record(kNetwork, "showAd", {ad ? ad->zone_id() : std::string()});
    if (!ad || ad->expired_) return false;
    return ad->slot_->show();
}

// Keeps one entry per zone: a known zone is overwritten in place, a new one appended.
void AdColony::set_zone_reward(const std::string& zone_id, std::string name, int amount) {
    Reward r;
    r.name = std::move(name);
    r.amount = amount;
    for (auto& [zone, rw] : rewards_)
        if (zone == zone_id) {
            rw = r;
            return;
        }
    rewards_.emplace_back(zone_id, r);
}

// Gathers the ads first, so nothing expire() sets off can disturb the walk over live_.
void AdColony::expire_filled() {
    std::vector<Ad> filled;
    for (auto& a : live_)
        if (a->slot_->loaded() && !a->expired_) filled.push_back(a);
    for (auto& a : filled) expire(a);
}

// The flag is set at once, so show_ad() refuses the ad even before on_expiring is raised. Callers
// check the flag first, which keeps the timer and expire_filled() from expiring one ad twice.
void AdColony::expire(const Ad& ad) {
    ad->expired_ = true;
    // Stays held until its event is raised: the app may never have kept it.
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<InterstitialAd> weak = ad;
    hub_.deliver(0, [this, alive, weak] {
        Ad a = weak.lock();
        if (alive.expired() || !a) return;
        forget(a.get());
        on_expiring.raise(a);
    });
}

// The pointer is only compared, never dereferenced, and an ad no longer listed is simply not
// found.
void AdColony::forget(const InterstitialAd* ad) {
    // Called from the ad's own callbacks: it is let go on a later frame, once they returned.
    std::weak_ptr<bool> alive = alive_;
    hub_.deliver(0, [this, alive, ad] {
        if (alive.expired()) return;
        live_.erase(
            std::remove_if(live_.begin(), live_.end(), [&](const Ad& a) { return a.get() == ad; }),
            live_.end());
    });
}

AdColony& adcolony(engine::World& world) {
    return world.service<AdColony>();
}

}  // namespace sdk::adcolony
