#include "ads/networks/audience/native_banner.hpp"

#include <utility>

#include "ads/config/reader_xml_controller.hpp"
#include "ads/networks/audience/native_shared.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/ui/image.hpp"

namespace ads {

namespace {

using native_shared::kShownAlpha;
using native_shared::object_of;

}  // namespace

void AudienceNativeBanner::describe(engine::Describer<AudienceNativeBanner>& d) {
    d.field("advertiserName", &AudienceNativeBanner::advertiser_name)
        .field("sponsored", &AudienceNativeBanner::sponsored)
        .field("iconImage", &AudienceNativeBanner::icon_image)
        .field("callToActionButton", &AudienceNativeBanner::call_to_action_button)
        .field("adChoices", &AudienceNativeBanner::ad_choices);
}

std::string AudienceNativeBanner::fbid() const {
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config) return {};
    if (!first_ids_checked) return config->audience_native_banner_id;
    return second_ids_checked ? config->audience_native_banner_id_3
                              : config->audience_native_banner_id_2;
}

void AudienceNativeBanner::on_enable() {
    show_content(false);
    const auto* config = ReaderXMLController::instance.in(world());
    // Without its configuration the strip has no identifiers to ask for: it stays empty.
    if (!config || config->ads_removed_by_purchase) return;
    first_ids_checked = false;
    second_ids_checked = false;
    // The title screen shows its strip before any document is read: asking then would spend
    // the three identifiers on empty ones and leave the strip empty for the whole visit. An
    // identifier still empty once the chain has settled is asked for, so the run report sees
    // the mistake.
    if (fbid().empty() && !config->chain_settled()) {
        waiting_for_configuration_ = true;
        return;
    }
    load_banner_ad();
}

void AudienceNativeBanner::update() {
    if (!waiting_for_configuration_) return;
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config || config->ads_removed_by_purchase) {
        waiting_for_configuration_ = false;
        return;
    }
    if (fbid().empty() && !config->chain_settled()) return;
    waiting_for_configuration_ = false;
    load_banner_ad();
}

void AudienceNativeBanner::on_disable() {
    waiting_for_configuration_ = false;
    dispose_downloaded_ad();
}

void AudienceNativeBanner::on_destroy() {
    dispose_downloaded_ad();
    device::log("NativeBannerAdTest was destroyed!");
}

void AudienceNativeBanner::load_banner_ad() {
    dispose_downloaded_ad();
    const std::uint64_t request = ++request_;
    native_banner_ad = std::make_unique<sdk::audience::NativeBannerAd>(world(), fbid());
    native_banner_ad->register_game_object(&game_object());

    // Callbacks may arrive after the component is gone (the object lives on) or after a newer
    // request replaced this ad; both find no strip to act on.
    auto for_this_request = [this, request](auto body) {
        return engine::while_alive(this, [request, body](AudienceNativeBanner& s, auto&&... args) {
            if (s.request_ == request) body(s, std::forward<decltype(args)>(args)...);
        });
    };
    sdk::audience::NativeAdCallbacks callbacks;
    callbacks.loaded = for_this_request([](AudienceNativeBanner& s) { s.ad_loaded(); });
    callbacks.media_downloaded =
        for_this_request([](AudienceNativeBanner& s) { s.media_downloaded(); });
    callbacks.failed =
        for_this_request([](AudienceNativeBanner& s, const std::string&) { s.ad_failed(); });
    callbacks.impression_logged = [] {};
    callbacks.clicked = [] {};
    native_banner_ad->set_callbacks(std::move(callbacks));
    native_banner_ad->load();
}

void AudienceNativeBanner::dispose_downloaded_ad() {
    if (!native_banner_ad || !dispose_check) return;
    dispose_check = false;
    native_banner_ad->dispose();
}

void AudienceNativeBanner::show_content(bool on) {
    for (auto* o : {object_of(advertiser_name), object_of(sponsored), icon_image.get(),
                    object_of(call_to_action_button)})
        if (o) o->set_active(on);
    if (auto* background = game_object().get_component<ui::Image>())
        background->color = engine::Color{1, 1, 1, on ? kShownAlpha : 0.0f};
}

void AudienceNativeBanner::ad_loaded() {
    auto* ad = native_banner_ad.get();
    ad->register_view_for_interaction(icon_image.get(), object_of(call_to_action_button));
    if (auto* choices = ad_choices.get()) ad->bind_ad_choices(choices);
    if (auto* t = advertiser_name.get()) t->text = ad->advertiser_name();
    if (auto* t = sponsored.get()) t->text = ad->sponsored_label();
    if (auto* t = native_button_label(call_to_action_button.get())) t->text = ad->call_to_action();
}

void AudienceNativeBanner::media_downloaded() {
    dispose_check = true;
    show_content(true);
}

void AudienceNativeBanner::ad_failed() {
    // The showing ended when the screen hid the strip; the next one starts from the first.
    if (!is_active_and_enabled()) return;
    if (!first_ids_checked) {
        first_ids_checked = true;
        load_banner_ad();
    } else if (!second_ids_checked) {
        second_ids_checked = true;
        load_banner_ad();
    }
}

AudienceNativeBanner* AudienceNativeBanner::place(engine::World& world,
                                                  engine::GameObject* screen) {
    engine::GameObject* root = world.instantiate(kPrefab, screen);
    if (!root) return nullptr;
    auto* strip = root->get_component<AudienceNativeBanner>();
    if (!strip) {
        device::log(std::string("native banner: template \"") + kPrefab +
                    "\" has no AdsFBNativeBanner");
        world.destroy(root);
        return nullptr;
    }
    root->set_active(true);
    return strip;
}

}  // namespace ads
