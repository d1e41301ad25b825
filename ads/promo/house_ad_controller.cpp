#include "ads/promo/house_ad_controller.hpp"

#include <algorithm>
#include <cstdio>

#include "ads/config/reader_xml_controller.hpp"
#include "ads/config/run_state.hpp"
#include "ads/mediation/adscaller.hpp"
#include "ads/promo/catalogue_picture.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/input/controls.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/sdk/journal.hpp"
#include "platform/ui/image.hpp"

namespace ads {

void HouseAdController::describe(engine::Describer<HouseAdController>& d) {
    d.method("on_ClickAdButton", &HouseAdController::on_ad_button)
        .method("on_CloseButton", &HouseAdController::on_close_button);
    d.routine("LoadSave_Icon_Routine", &HouseAdController::icon_routine);
}

void HouseAdController::awake() {
    // Taken now so the controls latch from the first frame the house ad is open.
    controls_ = &world().service<input::Controls>();
}

void HouseAdController::on_enable() {
    world().service<RunState>().house_ad_requested_frame.reset();
    if (auto* image = game_object().get_component<ui::Image>()) image->set_enabled(false);
    auto* rc = ReaderXMLController::instance.in(world());
    if (!rc || !rc->is_parsing_done || !rc->cross_promotion_enabled ||
        rc->ads_removed_by_purchase) {
        // The banner the mediation controller hid stays hidden: no ad is to be shown now.
        unload_own_scene();
        return;
    }
    journal_open();
    const auto& list = rc->house_ad_catalogue;
    if (list.empty()) return;
    std::string entry;
    if (rc->house_ad_first_cached && rc->house_ad_list_walked)
        entry = list[static_cast<std::size_t>(
            world().service<sdk::AdNetworks>().random().range(0, static_cast<int>(list.size())))];
    else if (rc->house_ad_first_cached)
        entry = list.front();
    else
        return;  // nothing cached yet: no picture until the house ad is closed
    temp_iconurl = entry;
    temp_addpackage = ReaderXMLController::text_between(entry, ".").value_or(std::string());
    start_coroutine("LoadSave_Icon_Routine");
}

void HouseAdController::update() {
    if (controls_ && controls_->get_button_up(kBackKey)) on_close_button();
}

void HouseAdController::on_destroy() {
    // Unloaded by something else than its own close (a scene change): still one close.
    journal_close("unloaded");
}

void HouseAdController::journal_open() {
    if (open_) return;
    open_ = true;
    clicked_ = false;
    opened_at_ = world().time().unscaled_time;
    if (auto* journal = world().find_service<sdk::Journal>())
        journal->record("house ad", "opened", {"myinster", "interstitial"});
}

void HouseAdController::journal_close(const char* how) {
    if (!open_) return;
    open_ = false;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s",
                  std::max(0.0, world().time().unscaled_time - opened_at_));
    if (auto* journal = world().find_service<sdk::Journal>())
        journal->record("house ad", "closed", {"myinster", "interstitial", how, seconds});
}

void HouseAdController::on_ad_button() {
    clicked_ = true;
    world().device().opener().open_url("market://details?id=" + temp_addpackage);
}

void HouseAdController::on_close_button() {
    // A second close (the back key and the button in one frame) would ask for a second banner
    // and unload a scene that is already going.
    if (unloading_ && !unloading_->done) return;
    // A tap on the picture is what counts first, as a network counts it.
    journal_close(clicked_ ? "clicked" : "closed");
    if (auto* caller = Adscaller::instance.in(world())) caller->request_smartbanner();
    unload_own_scene();
}

void HouseAdController::unload_own_scene() {
    if (unloading_ && !unloading_->done) return;
    unloading_ = world().unload_scene_async(kSceneName);
}

engine::Routine HouseAdController::icon_routine() {
    auto* rc = ReaderXMLController::instance.in(world());
    if (!rc) co_return;
    PictureLoad load;
    co_await load_catalogue_picture(world().device(),
                                    rc->cache_file(temp_addpackage, rc->house_ad_cache_key),
                                    temp_iconurl, load);
    switch (load.outcome) {
        case PictureLoad::Outcome::Shown:
            if (auto* image = game_object().get_component<ui::Image>()) {
                image->set_enabled(true);
                image->set_pixels(load.texture);
            }
            break;
        case PictureLoad::Outcome::NotDecoded:
            log_failed_picture(load);
            break;
        case PictureLoad::Outcome::NotFetched:
            log_failed_picture(load);
            game_object().set_active(false);
            break;
    }
}

}  // namespace ads
