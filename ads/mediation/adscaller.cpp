#include "ads/mediation/adscaller.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/journal.hpp"

namespace ads {

void Adscaller::describe(engine::Describer<Adscaller>& d) {
    d.method("on_levelselection", &Adscaller::on_levelselection)
        .method("on_pause_AD", &Adscaller::on_pause)
        .method("on_fail_sucess_commercial_AD", &Adscaller::on_level_end)
        .method("on_exit_AD", &Adscaller::on_exit)
        .method("show_smartbanner", &Adscaller::show_smartbanner)
        .method("request_smartbanner", &Adscaller::request_smartbanner)
        .method("hide_smartbanner", &Adscaller::hide_smartbanner)
        .method("startupadscaller", &Adscaller::startupadscaller)
        .method("request_firstadscaller", &Adscaller::request_firstadscaller);
}

// ---- lifecycle ------------------------------------------------------------------------------

void Adscaller::awake() {
    instance = this;
    world().service<RunState>().caller = this;
    world().keep_alive(&game_object());
    // Made before the first banner request: a first link that fails at once hands the slot on
    // to a part at once.
    for (CallerPartFactory make : NetworkTable::global().caller_parts())
        parts_.push_back(make(*this));
    startupadscaller();
    for (auto& part : parts_) part->awake();
}

void Adscaller::start() {
    for (auto& part : parts_) part->start();
}

void Adscaller::on_destroy() {
    instance.withdraw(this);
    if (auto& link = world().service<RunState>().caller; link == this) link = nullptr;
    parts_.clear();
}

// ---- configuration --------------------------------------------------------------------------

const AdConfigValues* Adscaller::config() const {
    return ReaderXMLController::instance.in(world());
}

bool Adscaller::ads_removed() const {
    const auto* c = ReaderXMLController::instance.in(world());
    return c && c->ads_removed_by_purchase;
}

bool Adscaller::on_android() const {
    return world().has_device() && world().device().platform() == device::RuntimePlatform::Android;
}

bool Adscaller::placement_skipped(bool AdConfigValues::*placement_switch) const {
    const AdConfigValues* c = config();
    return (c && c->*placement_switch) || !on_android();
}

void Adscaller::ask_interstitial(int order_list) {
    if (auto* m = MainAdsManagerController::instance.in(world())) m->show_interstitial(order_list);
}

// ---- placement hooks ------------------------------------------------------------------------

// Each hook is journalled under "placement" with what it did (the order list it asked, or
// "skipped"), so a run shows which screen asked for which ad, beside the SDK calls it caused.
void Adscaller::note_placement(sdk::StaticName hook, int order_list) {
    const std::string what = order_list < 0 ? "skipped" : "order " + std::to_string(order_list);
    world().service<sdk::Journal>().record("placement", hook, {what});
}

void Adscaller::on_levelselection() {
    if (placement_skipped(&AdConfigValues::interstitial_level_menu_enabled))
        return note_placement("on_levelselection", -1);
    note_placement("on_levelselection", 0);
    ask_interstitial(0);
}

void Adscaller::on_pause() {
    if (placement_skipped(&AdConfigValues::interstitial_pause_enabled))
        return note_placement("on_pause_AD", -1);
    const int step = pause_step == 1 || pause_step == 2 ? pause_step : 0;
    note_placement("on_pause_AD", step);
    ask_interstitial(step);
    pause_step = (step + 1) % 3;
}

void Adscaller::on_level_end() {
    if (placement_skipped(&AdConfigValues::interstitial_level_end_enabled))
        return note_placement("on_fail_sucess_commercial_AD", -1);
    note_placement("on_fail_sucess_commercial_AD", 1);
    ask_interstitial(1);
}

void Adscaller::on_exit() {
    if (placement_skipped(&AdConfigValues::interstitial_exit_enabled))
        return note_placement("on_exit_AD", -1);
    note_placement("on_exit_AD", 2);
    ask_interstitial(2);
}

// ---- top banner -----------------------------------------------------------------------------

void Adscaller::show_smartbanner() {
    if (ads_removed() || !on_android()) return;
    NetworkTable::global().load_first_banner(world());
}

void Adscaller::request_smartbanner() {
    if (!NetworkTable::global().banner_chain_present(world())) return;
    show_smartbanner();
}

void Adscaller::hide_smartbanner() {
    NetworkTable::global().clear_banner_slot(world());
}

// ---- start-up -------------------------------------------------------------------------------

void Adscaller::startupadscaller() {
    if (on_android()) request_smartbanner();
}

void Adscaller::request_firstadscaller() {
    for (auto& part : parts_) part->first_request();
    if (!on_android()) return;
    if (auto splash = NetworkTable::global().fallback().splash) splash(world());
}

}  // namespace ads
