/*
 * Runs a native ad panel from the moment it is enabled until it is disabled. on_enable() chooses
 * between a network request and the rectangle. A request's callbacks first fill the texts while
 * the content is hidden, then reveal it once the media has downloaded. Failures advance two flags
 * that fbid() reads to pick the next identifier, and the last failure ends in
 * rectangle_fallback(). A request counter filters out events of replaced ads, while was_active and
 * dispose_check decide whether a late failure may act and when an ad may be disposed.
 */
#include "ads/networks/audience/native_ads.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/network_table.hpp"
#include "ads/networks/audience/native_shared.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/ui/image.hpp"

namespace ads {

namespace {

// Per placement: the switch that sends it to the AdMob rectangle and its three identifiers.
struct PlacementKeys {
    // Pointers to members rather than values: they are applied to the current configuration at
    // each read, so the table itself holds no settings.
    bool AdConfigValues::*to_rectangle;
    std::array<std::string AdConfigValues::*, 3> ids;
};

// Rows are indexed by the numeric value of NativePlacement and must keep its order: Pause is 2, so
// it reads the third row. A new placement needs its own row, or keys_of() returns null for it.
constexpr std::array<PlacementKeys, 6> kPlacementKeys = {{
    {&AdConfigValues::native_enabled,
     {&AdConfigValues::audience_native_id, &AdConfigValues::audience_native_id_2,
      &AdConfigValues::audience_native_id_3}},
    {&AdConfigValues::native_loading_enabled,
     {&AdConfigValues::audience_native_loading_id, &AdConfigValues::audience_native_loading_id_2,
      &AdConfigValues::audience_native_loading_id_3}},
    {&AdConfigValues::native_pause_enabled,
     {&AdConfigValues::audience_native_pause_id, &AdConfigValues::audience_native_pause_id_2,
      &AdConfigValues::audience_native_pause_id_3}},
    {&AdConfigValues::native_success_enabled,
     {&AdConfigValues::audience_native_success_id, &AdConfigValues::audience_native_success_id_2,
      &AdConfigValues::audience_native_success_id_3}},
    {&AdConfigValues::native_fail_enabled,
     {&AdConfigValues::audience_native_fail_id, &AdConfigValues::audience_native_fail_id_2,
      &AdConfigValues::audience_native_fail_id_3}},
    {&AdConfigValues::native_exit_enabled,
     {&AdConfigValues::audience_native_exit_id, &AdConfigValues::audience_native_exit_id_2,
      &AdConfigValues::audience_native_exit_id_3}},
}};

const PlacementKeys* keys_of(NativePlacement p) {
    // The unsigned cast lets one comparison reject both ends of the range: a value of -1 becomes a
    // huge index and yields null, just as 6 does.
    auto i = static_cast<std::size_t>(p);
    return i < kPlacementKeys.size() ? &kPlacementKeys[i] : nullptr;
}

using native_shared::kShownAlpha;
using native_shared::object_of;

}  // namespace

const engine::EnumNames& native_placement_names() {
    // These numbers must equal the enum values, because a name loaded from scene data becomes the
    // placement that selects a row above.
    static const engine::EnumNames names = {{"NativeMain", 0}, {"Loading", 1}, {"Pause", 2},
                                            {"Success", 3},    {"Fail", 4},    {"Exit", 5}};
    return names;
}

ui::Text* native_button_label(ui::Button* button) {
    if (!button) return nullptr;
    // Children are tried in order and the first whose subtree holds a text wins; null means there
    // is no button or no label under it.
    for (auto* child : button->game_object().children())
        if (auto* t = child->get_component_in_children<ui::Text>(true)) return t;
    return nullptr;
}

void AudienceNativeAds::describe(engine::Describer<AudienceNativeAds>& d) {
    // The quoted names are separate from the C++ member names, so a member can be renamed without
    // touching the strings.
    d.field("advertiserName", &AudienceNativeAds::advertiser_name)
        .field("socialContext", &AudienceNativeAds::social_context)
        .field("body", &AudienceNativeAds::body)
        .field("sponsored", &AudienceNativeAds::sponsored)
        .field("mediaView", &AudienceNativeAds::media_view)
        .field("iconImage", &AudienceNativeAds::icon_image)
        .field("callToActionButton", &AudienceNativeAds::call_to_action_button)
        .field("adChoices", &AudienceNativeAds::ad_choices)
        .field("nAd_Place", &AudienceNativeAds::native_place, native_placement_names())
        .field("Adicon", &AudienceNativeAds::cross_promotion_icon)
        .field("NativeBaner", &AudienceNativeAds::native_banner);
}

std::string AudienceNativeAds::fbid() const {
    const auto* config = ReaderXMLController::instance.in(world());
    const auto* keys = keys_of(native_place);
    if (!config || !keys) return {};
    // No failure gives step 0, the first flag alone gives 1, and both flags give 2. The second
    // flag counts only once the first is set.
    std::size_t step = !first_ids_checked ? 0 : !second_ids_checked ? 1 : 2;
    return config->*keys->ids[step];
}

void AudienceNativeAds::on_enable() {
    // Set before any request, because ad_failed() ignores failures while this is false and the
    // retry chain would stop at its first step.
    was_active = true;
    show_content(false);
    const auto* config = ReaderXMLController::instance.in(world());
    // Without its configuration the panel has no identifiers to ask for: it stays empty.
    if (!config || config->ads_removed_by_purchase) return;
    // Each showing starts again from the first identifier, whatever failed in the previous one.
    first_ids_checked = false;
    second_ids_checked = false;
    const auto* keys = keys_of(native_place);
    // The first scene's main panel always tries the network itself, whatever its switch says.
    if (world().active_scene_index() == 0 && native_place == NativePlacement::NativeMain)
        load_native_ad();
    else if (keys && config->*keys->to_rectangle)
        rectangle_fallback();
    else
        load_native_ad();
}

void AudienceNativeAds::on_disable() {
    was_active = false;
    set_active(cross_promotion_icon.get(), false);
    set_active(native_banner.get(), false);
    // Only an ad whose media has arrived is disposed here; one still loading is left to carry on,
    // and impression_logged() can release it later.
    dispose_downloaded_ad();
    hide_rectangle();
}

void AudienceNativeAds::on_destroy() {
    hide_rectangle();
    dispose_downloaded_ad();
    device::log("NativeAdTest was destroyed!");
}

void AudienceNativeAds::load_native_ad() {
    // Also lowers dispose_check, so the new ad does not inherit the downloaded state of the one it
    // replaces.
    dispose_downloaded_ad();
    // Each request takes its own number. If request 1 is replaced by request 2, a late callback of
    // the first still carries 1, finds request_ at 2 and does nothing.
    const std::uint64_t request = ++request_;
    native_ad = std::make_unique<sdk::audience::NativeAd>(world(), fbid());
    native_ad->register_game_object(&game_object());

    // Callbacks may arrive after the component is gone (the object lives on) or after a newer
    // request replaced this ad; both find no panel to act on.
    auto for_this_request = [this, request](auto body) {
        // The lifetime check comes first, so request_ is read only on a live component. The
        // variadic arguments let one wrapper serve both the plain callbacks and the failure
        // callback with its error text.
        return engine::while_alive(this, [request, body](AudienceNativeAds& p, auto&&... args) {
            if (p.request_ == request) body(p, std::forward<decltype(args)>(args)...);
        });
    };
    sdk::audience::NativeAdCallbacks callbacks;
    callbacks.loaded = for_this_request([](AudienceNativeAds& p) { p.ad_loaded(); });
    callbacks.media_downloaded =
        for_this_request([](AudienceNativeAds& p) { p.media_downloaded(); });
    callbacks.failed = for_this_request(
        [](AudienceNativeAds& p, const std::string& error) { p.ad_failed(error); });
    callbacks.impression_logged =
        for_this_request([](AudienceNativeAds& p) { p.impression_logged(); });
    callbacks.clicked = [] {};
    native_ad->set_callbacks(std::move(callbacks));
    native_ad->load();
}

// Hides the fallback rectangle if one has loaded.
void AudienceNativeAds::hide_rectangle() {
    // The hooks are optional, so each is tested before it is called.
    const RectangleHooks& r = NetworkTable::global().rectangle();
    if (r.ready && r.ready(world()) && r.hide) r.hide(world());
}

void AudienceNativeAds::rectangle_fallback() {
    const RectangleHooks& r = NetworkTable::global().rectangle();
    if (r.ready && r.ready(world())) {
        r.show(world());
        return;
    }
    // A rectangle that arrives later waits for the next panel that falls back.
    if (r.request) r.request(world());
    // The icon decides for the pair: a panel without one leaves native_banner untouched.
    if (auto* icon = cross_promotion_icon.get()) {
        icon->set_active(true);
        set_active(native_banner.get(), true);
    }
}

void AudienceNativeAds::dispose_downloaded_ad() {
    // dispose_check makes this safe to repeat: on_destroy() after on_disable() finds it lowered
    // and does nothing. The disposed object stays in native_ad until the next load replaces it.
    if (!native_ad || !dispose_check) return;
    dispose_check = false;
    native_ad->dispose();
}

void AudienceNativeAds::show_content(bool on) {
    for (auto* o : {object_of(advertiser_name), object_of(social_context), object_of(body),
                    media_view.get(), icon_image.get(), object_of(call_to_action_button)})
        set_active(o, on);
    // The background is made transparent instead of deactivating the panel's own object, which has
    // to stay active for the showing to go on.
    if (auto* background = game_object().get_component<ui::Image>())
        background->color = engine::Color{1, 1, 1, on ? kShownAlpha : 0.0f};
}

void AudienceNativeAds::ad_loaded() {
    // No null check is needed: the callback gets here only for the current request, and disposing
    // an ad does not reset the pointer.
    auto* ad = native_ad.get();
    ad->register_view_for_interaction(media_view.get(), icon_image.get(),
                                      object_of(call_to_action_button));
    if (auto* choices = ad_choices.get()) ad->bind_ad_choices(choices);
    // Each reference is read anew and tested, since a panel may lack an element or its target may
    // be gone.
    if (auto* t = advertiser_name.get()) t->text = ad->advertiser_name();
    if (auto* t = social_context.get()) t->text = ad->social_context();
    if (auto* t = body.get()) t->text = ad->body();
    if (auto* t = sponsored.get()) t->text = ad->sponsored_label();
    if (auto* t = native_button_label(call_to_action_button.get())) t->text = ad->call_to_action();
}

void AudienceNativeAds::media_downloaded() {
    device::log("Native ad media downloaded");
    // From here on the ad counts as disposable, so on_disable(), on_destroy() or the next load
    // will release it.
    dispose_check = true;
    // The native ad takes the placement back from a rectangle that is on screen for it.
    hide_rectangle();
    show_content(true);
}

void AudienceNativeAds::ad_failed(const std::string& error) {
    device::log("nativeadfailedwith-" + error);
    // A failure that arrives after the screen hid the panel belongs to a showing that is over:
    // moving on would show the rectangle or the stand-by objects on a hidden screen.
    if (!was_active) return;
    if (!first_ids_checked) {
        // Raised before the reload, because fbid() reads it there. Three failures in one showing
        // go from the first identifier to the second, then the third, then the rectangle.
        first_ids_checked = true;
        load_native_ad();
    } else if (!second_ids_checked) {
        second_ids_checked = true;
        load_native_ad();
    } else {
        rectangle_fallback();
    }
}

void AudienceNativeAds::impression_logged() {
    device::log("impressionlog");
    // Covers an ad whose media arrived after on_disable() had already passed it over; its
    // impression is then the point at which it is released.
    if (!was_active) dispose_downloaded_ad();
}

AudienceNativeAds* AudienceNativeAds::place(engine::World& world, engine::GameObject* screen,
                                            NativePlacement placement, engine::GameObject* adicon,
                                            engine::GameObject* native_baner) {
    engine::GameObject* root = world.instantiate(kPrefab, screen);
    if (!root) return nullptr;
    auto* panel = root->get_component<AudienceNativeAds>();
    if (!panel) {
        device::log(std::string("native panel: template \"") + kPrefab +
                    "\" has no AdsFBNativeADs");
        // The instance is already attached to the screen, so it is removed rather than left behind
        // without a panel component.
        world.destroy(root);
        return nullptr;
    }
    // These fields are filled in before activation, because on_enable() reads native_place to
    // choose the identifiers and may use the stand-by objects straight away.
    panel->native_place = placement;
    panel->cross_promotion_icon = adicon;
    panel->native_banner = native_baner;
    root->set_active(true);
    return panel;
}

}  // namespace ads
