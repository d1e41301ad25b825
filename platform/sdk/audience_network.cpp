/*
 * Each ad object here is a thin handle over one shared detail::AdCore, which holds the placement
 * id, slot, callbacks and disposed flag, so methods mostly forward to it. A concrete ad's
 * constructor journals a Create verb; set_callbacks first journals which handlers are set, then
 * moves them into the core. State queries such as loaded() and visible() test the disposed flag
 * before they ask the slot. AdChoices holds just a weak reference to a core, so a scene element
 * doesn't prolong an ad's life.
 */
#include "platform/sdk/audience_network.hpp"

#include <span>
#include <string_view>
#include <utility>

#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/audience_core.hpp"

namespace sdk::audience {

namespace {

// The names of the handlers a game set, for the journal; at most seven of them.
struct HandlerNames {
    // add() requires that fewer than seven names are held. The largest user, rewarded video, adds
    // four common names and two of its own, six in all; a callback struct with more than three
    // extras needs a longer array.
    std::string_view list[7];
    std::size_t size = 0;
    void add(std::string_view name) { list[size++] = name; }
    // Points into this object, so the span is usable only while the HandlerNames lives. Passing
    // handler_names(c).view() straight to a call works because the temporary lasts until the full
    // expression ends.
    std::span<const std::string_view> view() const { return {list, size}; }
};

// Takes the base struct by reference, so the rewarded and native structs pass through too and
// their callers append the extra names. With only loaded and clicked set, the list is "loaded",
// "clicked".
HandlerNames handler_names(const AdCallbacks& c) {
    HandlerNames names;
    if (c.loaded) names.add("loaded");
    if (c.failed) names.add("failed");
    if (c.impression_logged) names.add("impression_logged");
    if (c.clicked) names.add("clicked");
    return names;
}

// Overwrites all four handlers, so a second set_callbacks replaces the first completely: a handler
// left empty in the new struct clears the earlier one.
void take_common(detail::AdCore& core, AdCallbacks& c) {
    core.on_loaded = std::move(c.loaded);
    core.on_failed = std::move(c.failed);
    core.on_impression = std::move(c.impression_logged);
    core.on_clicked = std::move(c.clicked);
}

const char* size_name(AdSize s) {
    switch (s) {
        case AdSize::BannerHeight50:
            return "banner_height_50";
        case AdSize::BannerHeight90:
            return "banner_height_90";
        case AdSize::RectangleHeight250:
            return "rectangle_height_250";
    }
    // Reached only for a value outside the enum. The switch has no default, so compilers that warn
    // about unhandled enumerators can point here when a size is added.
    return "";
}

}  // namespace

// Supplies the height of the placement that AdView's constructor gives its slot; a value outside
// the enum yields 0.
int height_of(AdSize size) {
    switch (size) {
        case AdSize::BannerHeight50:
            return 50;
        case AdSize::BannerHeight90:
            return 90;
        case AdSize::RectangleHeight250:
            return 250;
    }
    return 0;
}

// ---- Ad ---------------------------------------------------------------------------------------

// The game makes a fresh ad per request: handle and core come from recycled storage.
Ad::Ad(engine::World& world, AdKind kind, std::string placement_id)
    : core_(std::allocate_shared<detail::AdCore>(sdk::detail::RecyclingAllocator<detail::AdCore>(),
                                                 world, kind, std::move(placement_id))) {}

// Gives up this handle's share of the core and doesn't dispose it: a core that Runtime also holds
// lives on, and the last owner to let go destroys it.
Ad::~Ad() = default;

// The reference points into the core, so copy the string if it must outlive the ad.
const std::string& Ad::placement_id() const {
    return core_->placement_id;
}
void Ad::register_game_object(engine::GameObject* owner) {
    core_->register_owner(owner);
}
void Ad::load() {
    core_->load();
}
void Ad::dispose() {
    core_->dispose();
}
bool Ad::simulate_click() {
    return core_->simulate_click();
}
bool Ad::simulate_impression() {
    return core_->simulate_impression();
}
bool Ad::loaded() const {
    return !core_->is_disposed && core_->slot.loaded();
}
bool Ad::disposed() const {
    return core_->is_disposed;
}
AdKind Ad::kind() const {
    return core_->kind;
}

// ---- full-screen ------------------------------------------------------------------------------

InterstitialAd::InterstitialAd(engine::World& world, std::string placement_id)
    : Ad(world, AdKind::Interstitial, std::move(placement_id)) {
    // Ad's constructor doesn't journal the creation, so each concrete class has to; AdView adds
    // its size as an argument.
    core_->record(detail::AdCore::Verb::Create);
}

void InterstitialAd::set_callbacks(AdCallbacks c) {
    // Must come before take_common: once moved from, a std::function no longer tells reliably
    // whether a handler was set.
    core_->record_views(detail::AdCore::Verb::SetCallbacks, handler_names(c).view());
    take_common(*core_, c);
}

bool InterstitialAd::show() {
    return core_->show_full_screen();
}
bool InterstitialAd::showing() const {
    return !core_->is_disposed && core_->slot.showing();
}

RewardedVideoAd::RewardedVideoAd(engine::World& world, std::string placement_id)
    : Ad(world, AdKind::RewardedVideo, std::move(placement_id)) {
    core_->record(detail::AdCore::Verb::Create);
}

void RewardedVideoAd::set_callbacks(RewardedVideoCallbacks c) {
    // Collects the four common names first, then completed and closed, all while c still owns its
    // handlers.
    auto names = handler_names(c);
    if (c.completed) names.add("completed");
    if (c.closed) names.add("closed");
    core_->record_views(detail::AdCore::Verb::SetCallbacks, names.view());
    // Moves only the AdCallbacks part of c; completed and closed stay intact for the two lines
    // below.
    take_common(*core_, c);
    core_->on_completed = std::move(c.completed);
    core_->on_closed = std::move(c.closed);
}

bool RewardedVideoAd::show() {
    return core_->show_full_screen();
}
bool RewardedVideoAd::showing() const {
    return !core_->is_disposed && core_->slot.showing();
}

// ---- banner view ------------------------------------------------------------------------------

AdView::AdView(engine::World& world, std::string placement_id, AdSize size)
    : Ad(world, AdKind::AdView, std::move(placement_id)) {
    core_->size = size;
    // Starts anchored at the bottom, with a width that depends on the format: RectangleHeight250
    // gives 300 by 250, BannerHeight90 gives 320 by 90.
    core_->slot.set_placement({AdSlot::Placement::Anchor::Bottom,
                               size == AdSize::RectangleHeight250 ? 300.0f : 320.0f,
                               static_cast<float>(height_of(size))});
    core_->record(detail::AdCore::Verb::Create, {size_name(size)});
}

void AdView::set_callbacks(AdCallbacks c) {
    core_->record_views(detail::AdCore::Verb::SetCallbacks, handler_names(c).view());
    take_common(*core_, c);
}

bool AdView::show(AdPosition position) {
    return core_->show_banner(position);
}

// Journals the query even for a disposed ad, whereas visible() leaves no entry.
bool AdView::is_valid() {
    core_->record(detail::AdCore::Verb::IsValid);
    return !core_->is_disposed;
}

bool AdView::visible() const {
    return !core_->is_disposed && core_->slot.visible();
}

// Goes through visible(), so a hidden or disposed view gives nullopt even if the core still holds
// the position of an earlier show().
std::optional<AdPosition> AdView::position() const {
    if (!visible()) return std::nullopt;
    return core_->position;
}

AdSize AdView::size() const {
    return core_->size;
}

// ---- natives ----------------------------------------------------------------------------------

namespace {
HandlerNames native_handler_names(const NativeAdCallbacks& c) {
    auto names = handler_names(c);
    if (c.media_downloaded) names.add("media_downloaded");
    return names;
}
}  // namespace

NativeAd::NativeAd(engine::World& world, std::string placement_id)
    : Ad(world, AdKind::NativeAd, std::move(placement_id)) {
    core_->record(detail::AdCore::Verb::Create);
}

void NativeAd::set_callbacks(NativeAdCallbacks c) {
    core_->record_views(detail::AdCore::Verb::SetCallbacks, native_handler_names(c).view());
    take_common(*core_, c);
    // This handler lies outside the AdCallbacks part that take_common moves; without this line it
    // would be journaled as set yet not reach the core.
    core_->on_media = std::move(c.media_downloaded);
}

bool NativeAd::register_view_for_interaction(engine::GameObject* media_view,
                                             engine::GameObject* icon_view,
                                             engine::GameObject* call_to_action) {
    InteractionViews v;
    v.media_view = media_view;
    v.icon_view = icon_view;
    v.call_to_action = call_to_action;
    return core_->register_views(v);
}

// Returns the text by value, so it stays usable after the ad is gone. The other text getters take
// the same path with their own key.
std::string NativeAd::advertiser_name() {
    return core_->read("advertiser_name");
}
std::string NativeAd::social_context() {
    return core_->read("social_context");
}
std::string NativeAd::body() {
    return core_->read("body");
}
std::string NativeAd::sponsored_label() {
    return core_->read("sponsored_label");
}
std::string NativeAd::call_to_action() {
    return core_->read("call_to_action");
}
bool NativeAd::bind_ad_choices(AdChoices* element) {
    return core_->bind(element);
}
InteractionViews NativeAd::interaction_views() const {
    return core_->views();
}

NativeBannerAd::NativeBannerAd(engine::World& world, std::string placement_id)
    : Ad(world, AdKind::NativeBannerAd, std::move(placement_id)) {
    core_->record(detail::AdCore::Verb::Create);
}

void NativeBannerAd::set_callbacks(NativeAdCallbacks c) {
    core_->record_views(detail::AdCore::Verb::SetCallbacks, native_handler_names(c).view());
    take_common(*core_, c);
    core_->on_media = std::move(c.media_downloaded);
}

bool NativeBannerAd::register_view_for_interaction(engine::GameObject* icon_view,
                                                   engine::GameObject* call_to_action) {
    // media_view keeps its null default, so the core receives the same InteractionViews type as
    // from a NativeAd.
    InteractionViews v;
    v.icon_view = icon_view;
    v.call_to_action = call_to_action;
    return core_->register_views(v);
}

std::string NativeBannerAd::advertiser_name() {
    return core_->read("advertiser_name");
}
std::string NativeBannerAd::sponsored_label() {
    return core_->read("sponsored_label");
}
std::string NativeBannerAd::call_to_action() {
    return core_->read("call_to_action");
}
bool NativeBannerAd::bind_ad_choices(AdChoices* element) {
    return core_->bind(element);
}
InteractionViews NativeBannerAd::interaction_views() const {
    return core_->views();
}

// ---- ad choices -------------------------------------------------------------------------------

bool AdChoices::bound() const {
    // lock() keeps the core alive while its flag is read. It gives null both for an element that
    // was not bound and for one whose core has been destroyed.
    auto ad = ad_.lock();
    return ad && !ad->is_disposed;
}

std::string AdChoices::placement_id() const {
    auto ad = ad_.lock();
    return ad && !ad->is_disposed ? ad->placement_id : std::string();
}

void register_audience_types() {
    auto& registry = engine::TypeRegistry::global();
    registry.add<AdChoices>("AudienceAdChoices");
}

}  // namespace sdk::audience
