/*
 * Rotates cross-promotion icons from the configuration catalogue on a main image and, in two-image
 * mode, on a child image above the same object. on_enable() starts the cycle: next_icon() picks an
 * address, loadicons() starts the loading routines, and manage_routine() times the child's
 * appearance, the hand-over to the main image and the next round through swap_images(). The
 * routines talk to each other only through member fields, with is_childimage telling the timer
 * whether the child has a picture. Steps are started by the names given in describe(), so those
 * strings must match.
 */
#include "ads/promo/ad_icon_shower.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/promo/catalogue_picture.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/ui/image.hpp"

namespace ads {

namespace {
// May be null when no configuration object is live, so each caller tests the result before using
// it.
ReaderXMLController* catalogue() {
    return ReaderXMLController::instance;
}

// An address without a package name gives an empty one: its cache file is then named by the
// link key alone and a tap opens the store with an empty id, as on the configuration side.
std::string package_of(const std::string& url) {
    return ReaderXMLController::text_between(url, ".").value_or(std::string());
}
}  // namespace

void AdIconShower::describe(engine::Describer<AdIconShower>& d) {
    d.field("AdiconSwitch", &AdIconShower::two_images);
    d.method("on_Icon_Click", &AdIconShower::on_icon_click)
        .method("OnCrossbtn", &AdIconShower::on_close_button)
        .method("On_nowObject", &AdIconShower::show_now)
        .method("icon_Controller", &AdIconShower::next_icon)
        .method("loadicons", &AdIconShower::loadicons)
        .method("switch_IconController", &AdIconShower::swap_images)
        .method("loadnextimage", &AdIconShower::loadnextimage);
    d.routine("LoadSave_Icon_Routine", &AdIconShower::icon_routine)
        .routine("ChildObj_LoadSave_Icon_Routine", &AdIconShower::child_icon_routine)
        .routine("CallManageRoutine", &AdIconShower::manage_routine);
}

void AdIconShower::on_enable() {
    swap_images();
    // The main image stays disabled until icon_routine() has a decoded picture, so no blank or
    // outdated icon shows during the load.
    if (auto* image = game_object().get_component<ui::Image>()) image->set_enabled(false);
    auto* rc = catalogue();
    if (rc && !rc->ads_removed_by_purchase && rc->is_parsing_done && rc->cross_promotion_enabled &&
        !rc->icon_catalogue.empty())
        next_icon();
    else
        game_object().set_active(false);
}

// The tap uses the package stored for the main image, which next_icon() and the hand-over in
// manage_routine() set along with the address.
void AdIconShower::on_icon_click() {
    world().device().opener().open_url("market://details?id=" + temp_addpackage);
}

void AdIconShower::on_close_button() {
    // A press while already hidden is ignored, so it cannot queue a second reappearance.
    if (!game_object().active_in_hierarchy()) return;
    game_object().set_active(false);
    // Calls show_now() through its registered name once the delay has passed.
    invoke("On_nowObject", kCrossHideSeconds);
}

void AdIconShower::show_now() {
    game_object().set_active(true);
}

void AdIconShower::next_icon() {
    if (two_images) {
        // Two-image mode needs a child to draw on. Without one the flag is cleared, and
        // loadicons() then starts only the main routine, with no timer and so no rotation.
        if (game_object().child_count() == 0)
            two_images = false;
        else
            adiconchild = game_object().child(0);
    }
    auto* rc = catalogue();
    if (!rc || rc->icon_catalogue.empty()) return;
    // A random pick waits until the whole list has been walked. When only the first icon is
    // cached, the front entry is used, since the others may not be available yet.
    if (rc->icon_first_cached && rc->icon_list_walked)
        temp_iconurl = draw_icon();
    else if (rc->icon_first_cached)
        temp_iconurl = rc->icon_catalogue.front();
    else
        return;  // nothing cached yet: the main image stays hidden
    temp_addpackage = package_of(temp_iconurl);
    loadicons();
}

void AdIconShower::loadicons() {
    if (two_images) {
        // The child starts with the same icon as the main image, so the first hand-over has a
        // valid address and package; later rounds draw a new address.
        child_package = temp_addpackage;
        next_child_icon_url = temp_iconurl;
        start_step("LoadSave_Icon_Routine");
        start_step("ChildObj_LoadSave_Icon_Routine");
        start_step("CallManageRoutine");
    } else {
        start_step("LoadSave_Icon_Routine");
    }
}

// With a child picture present, the next round starts at once. Without one, the first two calls
// only raise loopturn, from 0 to 1 and from 1 to 2, and the third stops the running routines and
// starts over from 0.
void AdIconShower::swap_images() {
    if (is_childimage) {
        loopturn = 0;
        loadnextimage();
    } else if (loopturn < 2) {
        ++loopturn;
    } else {
        stop_all_coroutines();
        loopturn = 0;
        loadnextimage();
    }
}

void AdIconShower::loadnextimage() {
    // Cleared first so that manage_routine() acts only on a child load that succeeds in the new
    // round.
    is_childimage = false;
    const std::string previous = next_child_icon_url;
    auto* rc = catalogue();
    if (!rc || rc->icon_catalogue.empty()) return;  // nothing to draw from: the rotation rests
    std::string drawn;
    // Redraws to avoid showing the same icon twice running. The limit matters for a catalogue with
    // one entry, where each draw repeats the previous address; the last draw is then used as it
    // is.
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        drawn = draw_icon();
        if (drawn != previous) break;
    }
    next_child_icon_url = drawn;
    child_package = package_of(temp_iconurl);
    start_step("ChildObj_LoadSave_Icon_Routine");
    start_step("CallManageRoutine");
}

engine::Routine AdIconShower::icon_routine() {
    auto* rc = catalogue();
    if (!rc) co_return;
    PictureLoad load;
    co_await load_catalogue_picture(
        world().device(), rc->cache_file(temp_addpackage, rc->icon_cache_key), temp_iconurl, load);
    auto* image = game_object().get_component<ui::Image>();
    switch (load.outcome) {
        case PictureLoad::Outcome::Shown:
            if (image) {
                image->set_enabled(true);
                image->set_pixels(load.texture);
            }
            break;
        case PictureLoad::Outcome::NotDecoded:
            // Better no icon than the previous app's icon over this app's store link.
            log_failed_picture(load);
            if (image) {
                image->set_enabled(false);
                image->set_pixels(nullptr);
            }
            break;
        case PictureLoad::Outcome::NotFetched:
            log_failed_picture(load);
            // Hides the whole object, not just the image, so start_step() refuses new routines
            // until it is shown again.
            game_object().set_active(false);
            break;
    }
}

engine::Routine AdIconShower::child_icon_routine() {
    auto* rc = catalogue();
    if (!rc || !adiconchild) co_return;
    PictureLoad load;
    co_await load_catalogue_picture(
        world().device(), rc->cache_file(child_package, rc->icon_cache_key), temp_iconurl, load);
    // The child is looked up again after the wait because it may have been destroyed while the
    // picture was loading.
    engine::GameObject* child = adiconchild.get();
    if (!child) co_return;
    if (load.outcome == PictureLoad::Outcome::Shown) {
        if (auto* image = child->get_component<ui::Image>()) {
            image->set_enabled(true);
            image->set_pixels(load.texture);
        }
        // Only marks the picture as ready; manage_routine() decides when the child becomes
        // visible.
        is_childimage = true;
        co_return;
    }
    // An undecodable picture counts as a failed load: a hand-over would point the main image
    // at the same unusable file.
    log_failed_picture(load);
    child->set_active(false);
    is_childimage = false;
}

// The flag is read afresh after each wait. A picture that arrives between the first and second
// wait misses the child's appearance but still takes part in the hand-over. If the load failed,
// both steps are skipped and swap_images() counts the round.
engine::Routine AdIconShower::manage_routine() {
    co_await engine::wait_real_seconds(kBeforeChild);
    if (is_childimage)
        if (auto* child = adiconchild.get()) child->set_active(true);
    co_await engine::wait_real_seconds(kBeforeHandOver);
    if (is_childimage) {
        temp_iconurl = next_child_icon_url;
        temp_addpackage = child_package;
        start_step("LoadSave_Icon_Routine");
    }
    co_await engine::wait_real_seconds(kAfterHandOver);
    swap_images();
}

std::string AdIconShower::draw_icon() const {
    auto* rc = catalogue();
    // An empty catalogue has no valid index, so it returns an empty address before the draw. The
    // drawn number is used directly as an index: with 3 entries it has to be 0, 1 or 2.
    if (!rc || rc->icon_catalogue.empty()) return {};
    const int count = static_cast<int>(rc->icon_catalogue.size());
    return rc->icon_catalogue[static_cast<std::size_t>(
        world().service<sdk::AdNetworks>().random().range(0, count))];
}

void AdIconShower::start_step(std::string_view routine) {
    // A sequence started on a hidden rotator would run on unseen, and nothing would stop it
    // until the next time the rotator is hidden.
    if (game_object().active_in_hierarchy()) start_coroutine(routine);
}

}  // namespace ads
