/*
 * Carries out what one ad handle asks: an AdCore wraps a single ad slot, journals the operations
 * on it and passes slot callbacks to the game's handlers unless the ad is disposed or orphaned.
 * Native ads take a longer path, since both media and registered views must be there before the ad
 * is drawn and an impression is watched for. Runtime holds shared pointers that keep cores alive,
 * either to the end of the frame around a callback or, for ads with a registered owner, while a
 * load or full-screen show is under way.
 */
#include "platform/sdk/audience_core.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"

namespace sdk::audience::detail {

namespace {

// Both native kinds fall to the default and share one slot kind; the AdCore constructor tells them
// apart by placement.
AdSlot::Kind slot_kind(AdKind k) {
    switch (k) {
        case AdKind::Interstitial:
            return AdSlot::Kind::Interstitial;
        case AdKind::RewardedVideo:
            return AdSlot::Kind::Rewarded;
        case AdKind::AdView:
            return AdSlot::Kind::Banner;
        default:
            return AdSlot::Kind::Native;
    }
}

std::string_view name_of(engine::GameObject* o) {
    return o ? std::string_view(o->name()) : std::string_view();
}

bool active(engine::GameObject* o) {
    return o && o->active_in_hierarchy();
}

}  // namespace

// The id is copied into placement_id and then moved into the slot. Members initialise in
// declaration order, so placement_id must stay declared before slot, or it would copy a moved-from
// string.
AdCore::AdCore(engine::World& world, AdKind k, std::string id)
    : kind(k),
      placement_id(id),
      slot(world, kNetwork, slot_kind(k), std::move(id)),
      world_(world),
      hub_(world.service<AdNetworks>()),
      runtime_(world.service<Runtime>()) {
    if (k == AdKind::NativeBannerAd)
        slot.set_placement({AdSlot::Placement::Anchor::Bottom, 360, 80});
    // The slot delivers on the frame loop and only while it exists; the core is its owner.
    slot.on_loaded = [this] { slot_loaded(); };
    slot.on_failed = [this](const std::string& e) { slot_failed(e); };
    slot.on_opened = [this] { slot_opened(); };
    slot.on_rewarded = [this] {
        keep_for_frame();
        emit(on_completed);
    };
    slot.on_closed = [this](ShowResult r) { slot_closed(r); };
}

namespace {

// Every operation name, by verb and kind: fixed texts, which the journal knows by address.
constexpr int kKinds = 5;
// Rows follow Verb and columns follow AdKind: Load is 3 and NativeBannerAd is 4, so
// kOperations[3][4] is "loadNativeBannerAd".
constexpr StaticName kOperations[][kKinds] = {
    {"createInterstitial", "createRewardedVideo", "createAdView", "createNativeAd",
     "createNativeBannerAd"},
    {"setCallbacksInterstitial", "setCallbacksRewardedVideo", "setCallbacksAdView",
     "setCallbacksNativeAd", "setCallbacksNativeBannerAd"},
    {"registerInterstitial", "registerRewardedVideo", "registerAdView", "registerNativeAd",
     "registerNativeBannerAd"},
    {"loadInterstitial", "loadRewardedVideo", "loadAdView", "loadNativeAd", "loadNativeBannerAd"},
    {"showInterstitial", "showRewardedVideo", "showAdView", "showNativeAd", "showNativeBannerAd"},
    {"disposeInterstitial", "disposeRewardedVideo", "disposeAdView", "disposeNativeAd",
     "disposeNativeBannerAd"},
    {"isValidInterstitial", "isValidRewardedVideo", "isValidAdView", "isValidNativeAd",
     "isValidNativeBannerAd"},
    {"registerViewForInteractionInterstitial", "registerViewForInteractionRewardedVideo",
     "registerViewForInteractionAdView", "registerViewForInteractionNativeAd",
     "registerViewForInteractionNativeBannerAd"},
    {"readInterstitial", "readRewardedVideo", "readAdView", "readNativeAd", "readNativeBannerAd"},
    {"bindAdChoicesInterstitial", "bindAdChoicesRewardedVideo", "bindAdChoicesAdView",
     "bindAdChoicesNativeAd", "bindAdChoicesNativeBannerAd"},
};
// These check the sizes, not the order, so a verb inserted in the middle needs its row at the same
// place.
static_assert(std::size(kOperations) == static_cast<std::size_t>(AdCore::Verb::BindAdChoices) + 1);
static_assert(static_cast<int>(AdKind::NativeBannerAd) == kKinds - 1);

}  // namespace

void AdCore::record_views(Verb verb, std::span<const std::string_view> args) {
    // Room for the placement id and seven arguments; further ones are dropped.
    std::string_view list[8];
    std::size_t n = 0;
    list[n++] = placement_id;
    for (std::string_view a : args)
        if (n < std::size(list)) list[n++] = a;
    hub_.record_views(kNetwork, kOperations[static_cast<int>(verb)][static_cast<int>(kind)],
                      std::span<const std::string_view>(list, n));
}

void AdCore::record(Verb verb, std::initializer_list<std::string_view> args) {
    record_views(verb, std::span<const std::string_view>(args.begin(), args.size()));
}

// A disposed ad is owed nothing, which lets Runtime release it at the end of the frame.
bool AdCore::in_flight() const {
    if (is_disposed) return false;
    return slot.state() == AdSlot::State::Loading || slot.state() == AdSlot::State::Showing;
}

InteractionViews AdCore::views() const {
    InteractionViews v;
    v.media_view = media_view_.get();
    v.icon_view = icon_view_.get();
    v.call_to_action = cta_view_.get();
    return v;
}

void AdCore::keep_for_frame() {
    // A handler may drop the last handle to this ad, so slot callbacks take this extra reference
    // before they emit. The core must already be owned by a shared_ptr, or shared_from_this
    // throws.
    runtime_.hold_for_frame(shared_from_this());
}

void AdCore::emit(const std::function<void()>& fn) {
    if (is_disposed || orphaned() || !fn) return;
    // fn is often one of this core's own members, and assigning to that member inside the handler
    // would destroy the function while it runs.
    auto call = fn;  // the handler may replace the callbacks or drop the ad
    call();
}

void AdCore::later(double delay, std::function<void(AdCore&)> fn) {
    // A pending delivery does not keep the ad alive by itself. Once it runs, the locked pointer
    // holds the core until fn returns, and the state is checked then, not when the call was
    // queued.
    std::weak_ptr<AdCore> weak = weak_from_this();
    hub_.deliver(delay, [weak, fn = std::move(fn)] {
        auto self = weak.lock();
        if (!self || self->is_disposed || self->orphaned()) return;
        fn(*self);
    });
}

void AdCore::register_owner(engine::GameObject* owner) {
    record(Verb::Register, {name_of(owner)});
    // A null owner leaves the ad unregistered: it never counts as orphaned, and Runtime does not
    // retain it.
    if (!owner || is_disposed) return;
    registered_ = true;
    owner_ = owner;
    if (native()) {
        AdSlot::Placement p = slot.placement();
        p.hosted = true;
        p.host = owner;
        slot.set_placement(p);
    }
    // Covers registration after the load or show has begun; load and show_full_screen cover the
    // opposite order.
    if (in_flight()) runtime_.retain(shared_from_this());
}

void AdCore::load() {
    record(Verb::Load);
    // load_requested_ is never cleared, so a core loads once and a failed load cannot be repeated
    // on it.
    if (is_disposed || load_requested_) return;
    load_requested_ = true;
    slot.load();
    if (registered_) runtime_.retain(shared_from_this());
}

bool AdCore::show_full_screen() {
    record(Verb::Show);
    if (is_disposed || !slot.show()) return false;
    if (registered_) runtime_.retain(shared_from_this());
    return true;
}

bool AdCore::show_banner(AdPosition p) {
    record(Verb::Show, {p == AdPosition::Top ? "top" : "bottom"});
    slot.set_placement(
        {p == AdPosition::Top ? AdSlot::Placement::Anchor::Top : AdSlot::Placement::Anchor::Bottom,
         slot.placement().width, slot.placement().height});
    if (is_disposed || !slot.show()) return false;
    // The recorded position changes only when the show succeeds, and only the first success queues
    // an impression.
    position = p;
    if (!impression_logged_) {
        impression_logged_ = true;
        later(0, [](AdCore& c) { c.emit(c.on_impression); });
    }
    return true;
}

void AdCore::dispose() {
    record(Verb::Dispose);
    if (is_disposed) return;
    // Set before the slot is destroyed, so emit would already refuse a callback raised on the way.
    is_disposed = true;
    slot.destroy();
}

bool AdCore::register_views(InteractionViews v) {
    std::string_view names[3];
    std::size_t n = 0;
    // Only NativeAd journals a media view; the other kinds pass two names, icon first. A null view
    // is journaled as an empty name.
    if (kind == AdKind::NativeAd) names[n++] = name_of(v.media_view);
    names[n++] = name_of(v.icon_view);
    names[n++] = name_of(v.call_to_action);
    record_views(Verb::RegisterViews, std::span<const std::string_view>(names, n));
    if (is_disposed || !filled) return false;
    media_view_ = v.media_view;
    icon_view_ = v.icon_view;
    cta_view_ = v.call_to_action;
    views_registered_ = true;
    AdSlot::Placement p = slot.placement();
    p.media = v.media_view;
    p.icon = v.icon_view;
    p.action = v.call_to_action;
    slot.set_placement(p);
    // Both calls do nothing until the media has arrived. The media delivery in slot_loaded repeats
    // them, so views and media may come in either order.
    put_on_screen();
    watch_for_impression();
    return true;
}

// Gives an empty string for an unknown field as well as for an ad that is disposed or not filled.
// With placement id "p1", "advertiser_name" reads "Advertiser p1".
std::string AdCore::read(const char* field) {
    record(Verb::Read, {field});
    if (is_disposed || !filled) return {};
    const std::string f = field;
    if (f == "advertiser_name") return "Advertiser " + placement_id;
    if (f == "social_context") return "Played by 2,400 people";
    if (f == "body") return "The shooter everyone is talking about (" + placement_id + ")";
    if (f == "sponsored_label") return "Sponsored";
    if (f == "call_to_action") return kind == AdKind::NativeAd ? "Install Now" : "Play Now";
    return {};
}

bool AdCore::bind(AdChoices* element) {
    record(Verb::BindAdChoices, {element ? element->game_object().name() : std::string()});
    if (!element || is_disposed || !filled) return false;
    // The element gets a weak reference, so it does not keep the ad alive.
    element->ad_ = weak_from_this();
    return true;
}

bool AdCore::simulate_click() {
    bool on_screen = false;
    switch (kind) {
        case AdKind::Interstitial:
        case AdKind::RewardedVideo:
            on_screen = slot.showing();
            break;
        case AdKind::AdView:
            on_screen = slot.visible();
            break;
        default:
            // A native ad accepts clicks once its views are registered, even before its media
            // arrives.
            on_screen = filled && views_registered_;
            break;
    }
    if (is_disposed || !on_screen) return false;
    later(0, [](AdCore& c) { c.emit(c.on_clicked); });
    return true;
}

// Each accepted call queues its own event, even if an impression was logged before. The flag it
// sets stops the automatic one from following.
bool AdCore::simulate_impression() {
    if (is_disposed || !filled) return false;
    later(0, [](AdCore& c) {
        c.impression_logged_ = true;
        c.emit(c.on_impression);
    });
    return true;
}

void AdCore::slot_loaded() {
    keep_for_frame();
    // Set before the handler runs, so the game can register views or read fields from inside
    // on_loaded.
    filled = true;
    emit(on_loaded);
    // The handler may have disposed the ad, hence the second check. It comes before take_media, so
    // such an ad uses up no queued outcome. When take_media gives false, no media delivery is
    // queued and the ad is not drawn.
    if (!native() || is_disposed || !runtime_.take_media()) return;
    later(runtime_.media_seconds(), [](AdCore& c) {
        c.media_ready_ = true;
        c.emit(c.on_media);
        c.put_on_screen();
        c.watch_for_impression();
    });
}

void AdCore::slot_failed(const std::string& core_error) {
    keep_for_frame();
    if (!on_failed) return;
    auto failed = on_failed;
    // Only the empty-id error keeps a message of its own; every other slot error reaches the game
    // as no fill.
    std::string text = core_error == "empty ad unit id" ? kEmptyPlacementError : kNoFillError;
    emit([failed, text] { failed(text); });
}

void AdCore::slot_opened() {
    keep_for_frame();
    impression_logged_ = true;
    emit(on_impression);
}

void AdCore::slot_closed(ShowResult) {
    keep_for_frame();
    // Closing an interstitial raises no event here.
    if (kind == AdKind::RewardedVideo) emit(on_closed);
}

// The network draws a native into the game's views once both its media and the views are there.
void AdCore::put_on_screen() {
    if (native() && media_ready_ && views_registered_ && !is_disposed) slot.show();
}

void AdCore::watch_for_impression() {
    // watching_ allows one pending check at a time, although both register_views and the media
    // delivery ask for one.
    if (!native() || !media_ready_ || !views_registered_ || impression_logged_ || watching_) return;
    watching_ = true;
    // The network counts an impression once the game puts the ad's views on screen.
    later(0, [](AdCore& c) {
        // Cleared first, or the call at the end of this lambda would return at once and the
        // polling would stop.
        c.watching_ = false;
        if (c.impression_logged_) return;
        InteractionViews v = c.views();
        // With no view left the polling ends; a later register_views starts it again. While views
        // exist but none is active, the check repeats on later deliveries.
        if (!v.media_view && !v.icon_view && !v.call_to_action) return;
        if (active(v.media_view) || active(v.icon_view) || active(v.call_to_action)) {
            c.impression_logged_ = true;
            c.emit(c.on_impression);
            return;
        }
        c.watch_for_impression();
    });
}

}  // namespace sdk::audience::detail

namespace sdk::audience {

Runtime::Runtime(engine::World& world) : world_(world) {
    // Created first, so the slots of the ads kept here go before the service they report to.
    world_.service<AdNetworks>();
    hook_ =
        world_.add_frame_hook(engine::FramePhase::End, [this](engine::World&) { end_of_frame(); });
}

Runtime::~Runtime() {
    // The hook captures `this`, so it is removed before the members go.
    world_.remove_frame_hook(hook_);
    auto held = std::move(held_);
    auto retained = std::move(retained_);
}

void Runtime::retain(std::shared_ptr<detail::AdCore> ad) {
    // Load, show and registration may each ask for the same ad, which is kept once.
    if (std::find(retained_.begin(), retained_.end(), ad) == retained_.end())
        retained_.push_back(std::move(ad));
}

void Runtime::hold_for_frame(std::shared_ptr<detail::AdCore> ad) {
    held_.push_back(std::move(ad));
}

bool Runtime::take_media() {
    // Queued outcomes are used up in order, and an empty queue means the media arrives. With one
    // false queued, the first native ad to load gets no media and the second does.
    if (forced_media_.empty()) return true;
    bool v = forced_media_.front();
    forced_media_.pop_front();
    return v;
}

void Runtime::end_of_frame() {
    // Released outside the containers: an ad going away must not find them half-changed.
    auto held = std::move(held_);
    held_.clear();
    std::vector<std::shared_ptr<detail::AdCore>> done;
    // Ads still in flight with a living owner move to the front in their old order. The rest go to
    // done, so the erase destroys only emptied pointers and the ads themselves are released when
    // this function returns.
    auto keep_end = std::stable_partition(retained_.begin(), retained_.end(), [](const auto& a) {
        return a->in_flight() && !a->orphaned();
    });
    done.assign(std::make_move_iterator(keep_end), std::make_move_iterator(retained_.end()));
    retained_.erase(keep_end, retained_.end());
}

}  // namespace sdk::audience
