#include "ads/promo/ad_icon_shower.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/promo/catalogue_picture.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/ui/image.hpp"

namespace ads {

namespace {
ReaderXMLController* catalogue() {
    return ReaderXMLController::instance;
}

// An address without a package name gives an empty one: its cache file is then named by the
// link key alone and a tap opens the store with an empty id, as on the configuration side.
std::string package_of(const std::string& url) {
    return ReaderXMLController::Get_package(url, ".").value_or(std::string());
}
}  // namespace

void AdIcon_Shower::describe(engine::Describer<AdIcon_Shower>& d) {
    d.field("AdiconSwitch", &AdIcon_Shower::AdiconSwitch);
    d.method("on_Icon_Click", &AdIcon_Shower::on_Icon_Click)
        .method("OnCrossbtn", &AdIcon_Shower::OnCrossbtn)
        .method("On_nowObject", &AdIcon_Shower::On_nowObject)
        .method("icon_Controller", &AdIcon_Shower::icon_Controller)
        .method("loadicons", &AdIcon_Shower::loadicons)
        .method("switch_IconController", &AdIcon_Shower::switch_IconController)
        .method("loadnextimage", &AdIcon_Shower::loadnextimage);
    d.routine("LoadSave_Icon_Routine", &AdIcon_Shower::LoadSave_Icon_Routine)
        .routine("ChildObj_LoadSave_Icon_Routine", &AdIcon_Shower::ChildObj_LoadSave_Icon_Routine)
        .routine("CallManageRoutine", &AdIcon_Shower::CallManageRoutine);
}

void AdIcon_Shower::on_enable() {
    switch_IconController();
    if (auto* image = game_object().get_component<ui::Image>()) image->set_enabled(false);
    auto* rc = catalogue();
    if (rc && !rc->Ads_Purchase && rc->is_ParsingDone && rc->cross_promotion_enabled &&
        !rc->icon_catalogue.empty())
        icon_Controller();
    else
        game_object().set_active(false);
}

void AdIcon_Shower::on_Icon_Click() {
    world().device().opener().open_url("market://details?id=" + temp_addpackage);
}

void AdIcon_Shower::OnCrossbtn() {
    if (!game_object().active_in_hierarchy()) return;
    game_object().set_active(false);
    invoke("On_nowObject", kCrossHideSeconds);
}

void AdIcon_Shower::On_nowObject() {
    game_object().set_active(true);
}

void AdIcon_Shower::icon_Controller() {
    if (AdiconSwitch) {
        if (game_object().child_count() == 0)
            AdiconSwitch = false;
        else
            adiconchild = game_object().child(0);
    }
    auto* rc = catalogue();
    if (!rc || rc->icon_catalogue.empty()) return;
    if (rc->icon_first_cached && rc->icon_list_walked)
        temp_iconurl = draw_icon();
    else if (rc->icon_first_cached)
        temp_iconurl = rc->icon_catalogue.front();
    else
        return;  // nothing cached yet: the main image stays hidden
    temp_addpackage = package_of(temp_iconurl);
    loadicons();
}

void AdIcon_Shower::loadicons() {
    if (AdiconSwitch) {
        tempChild_addpackage = temp_addpackage;
        tempChild_iconurl = temp_iconurl;
        start_step("LoadSave_Icon_Routine");
        start_step("ChildObj_LoadSave_Icon_Routine");
        start_step("CallManageRoutine");
    } else {
        start_step("LoadSave_Icon_Routine");
    }
}

void AdIcon_Shower::switch_IconController() {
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

void AdIcon_Shower::loadnextimage() {
    is_childimage = false;
    const std::string previous = tempChild_iconurl;
    auto* rc = catalogue();
    if (!rc || rc->icon_catalogue.empty()) return;  // nothing to draw from: the rotation rests
    std::string drawn;
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        drawn = draw_icon();
        if (drawn != previous) break;
    }
    tempChild_iconurl = drawn;
    tempChild_addpackage = package_of(temp_iconurl);
    start_step("ChildObj_LoadSave_Icon_Routine");
    start_step("CallManageRoutine");
}

engine::Routine AdIcon_Shower::LoadSave_Icon_Routine() {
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
            game_object().set_active(false);
            break;
    }
}

engine::Routine AdIcon_Shower::ChildObj_LoadSave_Icon_Routine() {
    auto* rc = catalogue();
    if (!rc || !adiconchild) co_return;
    PictureLoad load;
    co_await load_catalogue_picture(world().device(),
                                    rc->cache_file(tempChild_addpackage, rc->icon_cache_key),
                                    temp_iconurl, load);
    engine::GameObject* child = adiconchild.get();
    if (!child) co_return;
    if (load.outcome == PictureLoad::Outcome::Shown) {
        if (auto* image = child->get_component<ui::Image>()) {
            image->set_enabled(true);
            image->set_pixels(load.texture);
        }
        is_childimage = true;
        co_return;
    }
    // An undecodable picture counts as a failed load: a hand-over would point the main image
    // at the same unusable file.
    log_failed_picture(load);
    child->set_active(false);
    is_childimage = false;
}

engine::Routine AdIcon_Shower::CallManageRoutine() {
    co_await engine::wait_real_seconds(kBeforeChild);
    if (is_childimage)
        if (auto* child = adiconchild.get()) child->set_active(true);
    co_await engine::wait_real_seconds(kBeforeHandOver);
    if (is_childimage) {
        temp_iconurl = tempChild_iconurl;
        temp_addpackage = tempChild_addpackage;
        start_step("LoadSave_Icon_Routine");
    }
    co_await engine::wait_real_seconds(kAfterHandOver);
    switch_IconController();
}

std::string AdIcon_Shower::draw_icon() const {
    auto* rc = catalogue();
    if (!rc || rc->icon_catalogue.empty()) return {};
    const int count = static_cast<int>(rc->icon_catalogue.size());
    return rc->icon_catalogue[static_cast<std::size_t>(
        world().service<sdk::AdNetworks>().random().range(0, count))];
}

void AdIcon_Shower::start_step(std::string_view routine) {
    // A sequence started on a hidden rotator would run on unseen, and nothing would stop it
    // until the next time the rotator is hidden.
    if (game_object().active_in_hierarchy()) start_coroutine(routine);
}

}  // namespace ads
