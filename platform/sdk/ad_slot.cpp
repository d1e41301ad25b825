/*
 * Simulates ad networks inside the engine: slots ask for ads, and the hub answers later from
 * per-network profiles, forced outcomes or random draws. A slot's load() or show() changes its
 * state at once and queues timed events with the hub. The hub's early frame hook hands due events
 * back to the slot, which advances its state, writes the journal and fires the game's callbacks.
 * The end-of-frame hook then journals impressions for slots that are drawn. Slots register with
 * the hub on construction and unregister on destruction, which also blanks their queued events.
 */
#include "platform/sdk/ad_slot.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/json_text.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/journal.hpp"

namespace sdk {

// ---- AdNetworks -----------------------------------------------------------------------------

AdNetworks::AdNetworks(engine::World& world) : world_(world), journal_(world.service<Journal>()) {
    // Both hooks capture `this`, so the destructor has to remove them before the hub goes away.
    hook_ = world_.add_frame_hook(engine::FramePhase::Early, [this](engine::World&) { step(); });
    end_hook_ = world_.add_frame_hook(engine::FramePhase::End,
                                      [this](engine::World&) { note_impressions(); });
}

// Closes each showing slot on the spot, without queueing a Closed event, so no game callback runs
// as the run ends. It walks the copy that on_screen() returns, not the live slot list.
void AdNetworks::close_for_run_end() {
    for (AdSlot* s : on_screen()) s->close_if_showing("run ended");
}

AdNetworks::~AdNetworks() {
    world_.remove_frame_hook(hook_);
    world_.remove_frame_hook(end_hook_);
}

// Collects first and marks afterwards: a slot counts once per showing, because impressed_ stays
// set until show() clears it.
void AdNetworks::note_impressions() {
    fresh_.clear();  // keeps its storage: a steady screen costs no allocation
    for (AdSlot* s : slots_)
        if (!s->impressed_ && s->drawn()) fresh_.push_back(s);
    // In creation order, so that the journal reads the same whatever the slot list's order.
    std::sort(fresh_.begin(), fresh_.end(),
              [](const AdSlot* a, const AdSlot* b) { return a->created_ < b->created_; });
    for (AdSlot* s : fresh_) {
        s->impressed_ = true;
        s->note("impression");
    }
}

double AdNetworks::now() const {
    return world_.time().unscaled_time;
}

// Seeding waits for the first draw, so the stream depends on the device's seed at that moment, and
// later draws continue the same stream.
device::Random& AdNetworks::random() {
    if (!random_seeded_) {
        random_seeded_ = true;
        // A fixed odd constant keeps the stream apart from the game's, which starts at the seed.
        const std::uint64_t seed =
            world_.has_device() ? world_.device().random().current_seed() : 1;
        random_.seed(seed ^ 0x9E3779B97F4A7C15ull);
    }
    return random_;
}

// The two certain cases return before touching the generator, so a rate of 0 or 1 uses up no
// random number and does not shift later draws. Without a device any rate below 1 comes out false:
// a fill rate of 0.9 then never fills.
bool AdNetworks::draw(double probability) {
    if (probability >= 1.0) return true;
    if (probability <= 0.0) return false;
    if (world_.has_device()) return random().value() < probability;
    return false;
}

NetworkProfile AdNetworks::profile(const std::string& network) const {
    auto it = profiles_.find(network);
    return it == profiles_.end() ? default_profile_ : it->second;
}

namespace {
// Fields j names replace those of `base`.
base::Result<NetworkProfile> read_profile(const nlohmann::json& j, NetworkProfile p) {
    if (!j.is_object()) return base::error("a profile is an object");
    for (auto& [k, v] : j.items()) {
        // Points into the local copy `p`, so a profile that fails halfway leaves the caller's base
        // untouched.
        double* field = k == "fill_rate"         ? &p.fill_rate
                        : k == "latency_seconds" ? &p.latency_seconds
                        : k == "show_seconds"    ? &p.show_seconds
                        : k == "finish_rate"     ? &p.finish_rate
                                                 : nullptr;
        if (!field) return base::error("unknown profile field \"" + k + "\"");
        if (!v.is_number() || v.get<double>() < 0)
            return base::error("\"" + k + "\" expects a number of at least 0");
        *field = v.get<double>();
    }
    // Checked once all fields are in, and only for the two rates; latency_seconds and show_seconds
    // may exceed 1.
    if (p.fill_rate > 1 || p.finish_rate > 1) return base::error("rates are between 0 and 1");
    return p;
}

const char* to_text(AdSlot::Kind k) {
    switch (k) {
        case AdSlot::Kind::Interstitial:
            return "interstitial";
        case AdSlot::Kind::Rewarded:
            return "rewarded";
        case AdSlot::Kind::Banner:
            return "banner";
        case AdSlot::Kind::Native:
            return "native";
    }
    return "?";
}

const char* to_text(ShowResult r) {
    switch (r) {
        case ShowResult::Failed:
            return "failed";
        case ShowResult::Skipped:
            return "skipped";
        case ShowResult::Finished:
            return "finished";
    }
    return "?";
}
}  // namespace

// Everything is read into locals and stored only at the end, so any error leaves the current
// profiles as they were. Success replaces the whole set: a network absent from the new text falls
// back to the default.
base::Result<void> AdNetworks::load_profiles_json(const std::string& text) {
    auto parsed = engine::parse_json_text(text);
    if (!parsed) return base::error(parsed.error());
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) return base::error("expects {\"default\": {...}, \"networks\": {...}}");
    NetworkProfile def;
    std::map<std::string, NetworkProfile> nets;
    for (auto& [k, v] : j.items()) {
        if (k == "description") continue;
        if (k != "default" && k != "networks") return base::error("unknown key \"" + k + "\"");
    }
    // The default is read before the networks whatever their order in the text, since each network
    // starts from it. With a default fill_rate of 0.5 and a network naming only latency_seconds 2,
    // that network gets 0.5 and 2.
    if (j.contains("default")) {
        auto read = read_profile(j["default"], def);
        if (!read) return base::error(read.error());
        def = *read;
    }
    if (j.contains("networks")) {
        if (!j["networks"].is_object()) return base::error("\"networks\" expects an object");
        for (auto& [name, v] : j["networks"].items()) {
            auto read = read_profile(v, def);
            if (!read) return base::error(name + ": " + read.error());
            nets[name] = *read;
        }
    }
    default_profile_ = def;
    profiles_ = std::move(nets);
    return {};
}

base::Result<void> AdNetworks::load_profiles(const std::string& path) {
    std::ifstream in(path);
    if (!in) return base::error(path + ": cannot open");
    std::stringstream ss;
    ss << in.rdbuf();
    if (auto loaded = load_profiles_json(ss.str()); !loaded)
        return base::error(path + ": " + loaded.error());
    return {};
}

// Forced outcomes queue per network and are used up first in, first out, one per load; forcing
// false then true makes the next load fail and the one after it fill.
void AdNetworks::force_next_load(const std::string& network, bool fill) {
    forced_loads_[network].push_back(fill);
}

void AdNetworks::force_next_show(const std::string& network, ShowResult result) {
    forced_shows_[network].push_back(result);
}

std::optional<bool> AdNetworks::take_forced_load(const std::string& network) {
    auto it = forced_loads_.find(network);
    if (it == forced_loads_.end() || it->second.empty()) return std::nullopt;
    bool v = it->second.front();
    it->second.pop_front();
    return v;
}

std::optional<ShowResult> AdNetworks::take_forced_show(const std::string& network) {
    auto it = forced_shows_.find(network);
    if (it == forced_shows_.end() || it->second.empty()) return std::nullopt;
    ShowResult v = it->second.front();
    it->second.pop_front();
    return v;
}

std::vector<AdSlot*> AdNetworks::on_screen() const {
    std::vector<AdSlot*> out;
    for (auto* s : slots_)
        if (s->showing()) out.push_back(s);
    // remove_slot() reorders slots_, so creation order has to be restored here.
    std::sort(out.begin(), out.end(),
              [](const AdSlot* a, const AdSlot* b) { return a->created_ < b->created_; });
    return out;
}

// Ends the most recently created matching slot, which need not be the one shown last. An empty
// network matches all of them; false means nothing matched.
bool AdNetworks::end_on_screen(const std::string& network, ShowResult r, bool by_player) {
    AdSlot* newest = nullptr;
    for (AdSlot* s : slots_)
        if (s->showing() && (network.empty() || s->network() == network) &&
            (!newest || s->created_ > newest->created_))
            newest = s;
    if (!newest) return false;
    // Set before end_show() because the closing report, delivered in a later frame, reads it to
    // choose its wording.
    newest->closed_by_player_ = by_player;
    newest->end_show(r);
    return true;
}

bool AdNetworks::close_on_screen(const std::string& network) {
    return end_on_screen(network, ShowResult::Finished, true);
}

bool AdNetworks::finish_on_screen(const std::string& network) {
    return end_on_screen(network, ShowResult::Finished);
}
bool AdNetworks::skip_on_screen(const std::string& network) {
    return end_on_screen(network, ShowResult::Skipped);
}

// A negative delay counts as zero. The current frame number is stored too, so even a zero delay
// waits for a later frame.
void AdNetworks::deliver(double delay, std::function<void()> fn) {
    Pending p{now() + std::max(0.0, delay), world_.time().frame_count, order_++, std::move(fn)};
    pending_.push_back(std::move(p));
}

void AdNetworks::deliver_to(AdSlot* slot, double delay, SlotEvent event, std::uint8_t value,
                            std::uint64_t serial) {
    Pending p{now() + std::max(0.0, delay), world_.time().frame_count, order_++, {}};
    p.slot = slot;
    p.event = event;
    p.value = value;
    p.serial = serial;
    pending_.push_back(std::move(p));
}

// Splits pending_ into due and waiting entries before running anything. Callbacks may therefore
// schedule more work, which lands in pending_, without disturbing the loop over due_.
void AdNetworks::step() {
    const double t = now();
    const std::uint64_t frame = world_.time().frame_count;
    // Due callbacks in the order they were scheduled; callbacks they schedule wait for a later
    // frame. The rest keep their order in pending_.
    due_.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        Pending& p = pending_[i];
        // The small tolerance absorbs rounding in the added times: an event queued at 2.0 with a
        // delay of 0.5 fires in the first later frame whose time reaches 2.5, give or take a
        // billionth.
        if (p.frame < frame && p.at <= t + 1e-9) {
            due_.push_back(std::move(p));
        } else {
            // Waiting entries are packed toward the front in place; the test avoids moving an
            // entry onto itself.
            if (kept != i) pending_[kept] = std::move(p);
            ++kept;
        }
    }
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(kept), pending_.end());
    // Earlier due time goes first, and the scheduling number breaks ties. That keeps Opened ahead
    // of ShowEnds when a profile's show_seconds is 0.
    std::sort(due_.begin(), due_.end(), [](const Pending& a, const Pending& b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    // By index: a callback may destroy slots, which clears their entries here too.
    for (std::size_t i = 0; i < due_.size(); ++i) run(due_[i]);
    due_.clear();
}

void AdNetworks::run(Pending& p) {
    if (p.fn) {
        p.fn();
        return;
    }
    if (!p.slot) return;  // its slot is gone
    // Names the slot whose event is being handled. remove_slot() clears it, which is how
    // rewarded_then_closed() learns that a callback destroyed its slot.
    firing_ = p.slot;
    p.slot->handle(p.event, p.value, p.serial);
    firing_ = nullptr;
}

// index_ follows the slot's place in slots_ and may change; created_ is its permanent rank, used
// wherever order matters.
void AdNetworks::add_slot(AdSlot* s) {
    s->index_ = slots_.size();
    s->created_ = ++slot_serial_;
    slots_.push_back(s);
}

void AdNetworks::remove_slot(AdSlot* s) {
    // A destroyed slot hears nothing more; its storage may soon hold another slot.
    for (Pending& p : pending_)
        if (p.slot == s) p.slot = nullptr;
    for (Pending& p : due_)
        if (p.slot == s) p.slot = nullptr;
    if (firing_ == s) firing_ = nullptr;
    // Removal swaps the last slot into the gap, so it needs no search, but the moved slot's index_
    // must be updated with it. The check leaves the list alone if this slot is not at its recorded
    // place.
    if (s->index_ >= slots_.size() || slots_[s->index_] != s) return;
    AdSlot* last = slots_.back();
    slots_[s->index_] = last;
    last->index_ = s->index_;
    slots_.pop_back();
}

// ---- AdSlot ---------------------------------------------------------------------------------

AdSlot::AdSlot(engine::World& world, std::string network, Kind kind, std::string unit_id)
    : hub_(world.service<AdNetworks>()),
      network_(std::move(network)),
      kind_(kind),
      unit_id_(std::move(unit_id)) {
    hub_.add_slot(this);
    using A = Placement::Anchor;
    if (kind_ == Kind::Banner) placement_ = {A::Bottom, 320, 50};
    if (kind_ == Kind::Native) placement_ = {A::Center, 300, 250};
}

// Closing comes first so that an ad still up gets its journal entry while the slot is registered.
AdSlot::~AdSlot() {
    close_if_showing();
    hub_.remove_slot(this);
}

// Banners and native ads never enter Showing: they stay Loaded and are toggled by visible_. A
// hosted one also needs its host object to exist and be active in the hierarchy.
bool AdSlot::drawn() const {
    if (kind_ == Kind::Banner || kind_ == Kind::Native) {
        if (!visible_ || state_ != State::Loaded) return false;
        if (placement_.hosted) {
            const engine::GameObject* host = placement_.host.get();
            return host && host->active_in_hierarchy();
        }
        return true;
    }
    return state_ == State::Showing;
}

// Formats the time since the last show(), floored at zero: shown at 10.0 and ended at 12.5 gives
// "2.50 s".
std::string AdSlot::seconds_up(double until) const {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", std::max(0.0, until - shown_at_));
    return text;
}

// A tap on the creative is what a network counts first; the player's own close next; else
// how the ad played out.
const char* AdSlot::how_it_ended(ShowResult r) const {
    // Only a finished interstitial gets the finer wording; rewarded ads and other results keep the
    // plain result name.
    if (r == ShowResult::Finished && kind_ == Kind::Interstitial) {
        if (clicked_) return "clicked";
        if (closed_by_player_) return "closed";
    }
    return to_text(r);
}

// The immediate way out, unlike end_show(): it journals here and calls no handler. Raising the
// serial makes the Opened and ShowEnds events still queued for this show stale.
void AdSlot::close_if_showing(const char* how) {
    if (state_ != State::Showing) return;
    state_ = State::Closed;
    ++show_serial_;
    hub_.journal_.record("slot", "closed",
                         {network_, to_text(kind_), unit_id_, how, seconds_up(hub_.now())});
    if (kind_ == Kind::Rewarded) hub_.last_rewarded_close_ = hub_.now();
}

void AdSlot::load() {
    if (state_ == State::Loading || state_ == State::Loaded || state_ == State::Destroyed) return;
    state_ = State::Loading;
    // An empty id fails through the same queue as other results, so on_failed never runs inside
    // load(). It takes neither a forced outcome nor a random draw.
    if (unit_id_.empty()) {
        hub_.deliver_to(this, 0, AdNetworks::SlotEvent::LoadResult, kEmptyId);
        return;
    }
    const NetworkProfile p = hub_.profile(network_);
    auto forced = hub_.take_forced_load(network_);
    // The outcome is settled now and only its delivery waits for the latency. A forced outcome
    // skips the draw.
    bool fill = forced ? *forced : hub_.draw(p.fill_rate);
    hub_.deliver_to(this, p.latency_seconds, AdNetworks::SlotEvent::LoadResult,
                    fill ? kFilled : kNoFill);
}

bool AdSlot::show() {
    if (state_ != State::Loaded) return false;
    shown_at_ = hub_.now();
    if (kind_ == Kind::Banner || kind_ == Kind::Native) {
        // Showing a banner that is already visible journals nothing and earns no new impression;
        // showing it after hide() does both.
        if (!visible_) {
            note("visible");
            impressed_ = false;
        }
        visible_ = true;
        return true;
    }
    state_ = State::Showing;
    impressed_ = false;
    clicked_ = false;
    closed_by_player_ = false;
    // Ties the two events queued below to this showing. If it ends early the counter moves on, say
    // from 5 to 6, and a ShowEnds carrying 5 is ignored.
    const std::uint64_t serial = ++show_serial_;
    NetworkProfile p = hub_.profile(network_);
    hub_.deliver_to(this, 0, AdNetworks::SlotEvent::Opened, 0, serial);
    auto forced = hub_.take_forced_show(network_);
    // Unless forced, only rewarded ads can end as skipped, by the network's finish_rate;
    // interstitials always finish.
    ShowResult result = forced                    ? *forced
                        : kind_ == Kind::Rewarded ? (hub_.draw(p.finish_rate) ? ShowResult::Finished
                                                                              : ShowResult::Skipped)
                                                  : ShowResult::Finished;
    hub_.deliver_to(this, p.show_seconds, AdNetworks::SlotEvent::ShowEnds,
                    static_cast<std::uint8_t>(result), serial);
    return true;
}

// Reached both from the scheduled ShowEnds and from the hub ending an ad early. The state changes
// now, while the journal entry and callbacks follow in a later frame, so ended_at_ keeps the real
// end time for them.
void AdSlot::end_show(ShowResult r) {
    if (state_ != State::Showing) return;
    state_ = State::Closed;
    ended_at_ = hub_.now();
    ++show_serial_;  // the scheduled end, if any, no longer applies
    hub_.deliver_to(this, 0, AdNetworks::SlotEvent::Closed, static_cast<std::uint8_t>(r));
}

void AdSlot::handle(AdNetworks::SlotEvent event, std::uint8_t value, std::uint64_t serial) {
    switch (event) {
        case AdNetworks::SlotEvent::LoadResult:
            // A slot destroyed while loading is no longer in Loading, so its late result is
            // dropped.
            if (state_ != State::Loading) return;
            if (value == kFilled) {
                state_ = State::Loaded;
                note("filled");
                // Muting silences only the callback; state and journal advance regardless. The
                // callback comes last, and nothing of the slot is read after it.
                if (on_loaded && !muted_) on_loaded();
            } else {
                state_ = State::Failed;
                const char* why = value == kEmptyId ? "empty ad unit id" : "no fill";
                note("failed", why);
                if (on_failed && !muted_) on_failed(why);
            }
            return;
        case AdNetworks::SlotEvent::Opened:
            if (state_ != State::Showing || serial != show_serial_) return;
            note("opened");
            if (on_opened && !muted_) on_opened();
            return;
        case AdNetworks::SlotEvent::ShowEnds:
            if (state_ != State::Showing || serial != show_serial_) return;
            end_show(static_cast<ShowResult>(value));
            return;
        case AdNetworks::SlotEvent::Closed:
            rewarded_then_closed(static_cast<ShowResult>(value));
            return;
    }
}

// The journal entry and the time of the last rewarded close are written before any handler runs,
// and the reward is reported ahead of the close.
void AdSlot::rewarded_then_closed(ShowResult r) {
    hub_.journal_.record(
        "slot", "closed",
        {network_, to_text(kind_), unit_id_, how_it_ended(r), seconds_up(ended_at_)});
    if (kind_ == Kind::Rewarded) hub_.last_rewarded_close_ = ended_at_;
    if (muted_) return;
    // Taken before the handler runs, because hub_ could not be read through a slot that the
    // handler destroyed.
    AdNetworks& hub = hub_;
    if (r == ShowResult::Finished && kind_ == Kind::Rewarded && on_rewarded) on_rewarded();
    // The reward handler may have released this slot (an adapter reloading at once).
    if (hub.firing_ != this) return;
    if (on_closed) on_closed(r);
}

// What became of an ad (filled, failed, opened, closed; a banner's visibility) is journalled
// beside the calls that asked for it, so a run can be told from the journal alone.
void AdSlot::note(StaticName what, std::string_view detail) const {
    if (detail.empty())
        hub_.journal_.record("slot", what, {network_, to_text(kind_), unit_id_});
    else
        hub_.journal_.record("slot", what, {network_, to_text(kind_), unit_id_, detail});
}

// The slot stays Loaded, so a later show() can bring the banner back without another load.
void AdSlot::hide() {
    if (visible_) note("hidden");
    visible_ = false;
}

// Final for the slot: load() and show() both refuse afterwards. The object stays registered with
// the hub until its destructor runs.
void AdSlot::destroy() {
    close_if_showing();
    if (visible_) note("hidden");
    visible_ = false;
    state_ = State::Destroyed;
}

}  // namespace sdk
