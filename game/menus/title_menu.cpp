#include "game/menus/title_menu.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/adscaller.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"

namespace game {

namespace {}  // namespace

void MainMenuz::describe(engine::Describer<MainMenuz>& d) {
    d.field("dialogexit", &MainMenuz::dialogexit)
        .field("btplay", &MainMenuz::btplay)
        .field("btmoreapps", &MainMenuz::btmoreapps)
        .field("btrateus", &MainMenuz::btrateus)
        .field("btexit", &MainMenuz::btexit)
        .field("loading", &MainMenuz::loading)
        .field("buttonSound", &MainMenuz::buttonSound);
    d.method("showbutton", &MainMenuz::showbutton)
        .method("Play", &MainMenuz::Play)
        .method("playnextscene", &MainMenuz::playnextscene)
        .method("MoreApps", &MainMenuz::MoreApps)
        .method("RateUs", &MainMenuz::RateUs)
        .method("Exit", &MainMenuz::Exit)
        .method("ButtonYes", &MainMenuz::ButtonYes)
        .method("ButtonNo", &MainMenuz::ButtonNo);
}

void MainMenuz::awake() {
    if (!buttonSound) buttonSound = game_object().get_component<engine::AudioSource>();
}

void MainMenuz::start() {
    showbutton();
}

void MainMenuz::click_sound() {
    if (buttonSound) buttonSound->play_once();
}

void MainMenuz::set_title_buttons(bool on) {
    set_active(btplay, on);
    set_active(btmoreapps, on);
    set_active(btrateus, on);
    set_active(btexit, on);
}

void MainMenuz::showbutton() {
    set_title_buttons(true);
}

void MainMenuz::Play() {
    click_sound();
    bool& played = firstcheck.in(world());
    if (played) {
        playnextscene();
        return;
    }
    played = true;
    set_active(loading, true);
    // A delayed call rather than a timed sequence: it must survive the loading screen or a
    // panel switching this object off, and it still halts with the game clock.
    invoke("playnextscene", 10.0);
}

void MainMenuz::playnextscene() {
    auto& w = world();
    w.load_scene(w.active_scene_index() + 1);
}

void MainMenuz::MoreApps() {
    click_sound();
    if (auto* c = ads::ReaderXMLController::instance.in(world()))
        c->moreapps_Link();
    else
        device::log("title screen: no configuration controller, more-apps link not opened");
}

void MainMenuz::RateUs() {
    click_sound();
    if (auto* c = ads::ReaderXMLController::instance.in(world()))
        c->rateus_Link();
    else
        device::log("title screen: no configuration controller, rate-us link not opened");
}

void MainMenuz::Exit() {
    if (auto* a = ads::Adscaller::instance.in(world())) a->on_exit_AD();
    click_sound();
    set_active(dialogexit, true);
    set_title_buttons(false);
}

void MainMenuz::ButtonYes() {
    click_sound();
    world().device().opener().request_quit();
}

void MainMenuz::ButtonNo() {
    click_sound();
    set_active(dialogexit, false);
    set_title_buttons(true);
}

}  // namespace game
