/*
 * Runs the title screen: its buttons, the exit dialog and the way into the next scene. The first
 * play goes through the loading screen and a delayed load_next_scene, later ones call it directly.
 * The store links belong to the configuration controller and the exit notice to the ad caller;
 * both are looked up at each press and may be absent.
 */
#include "game/menus/title_menu.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/adscaller.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"

namespace game {

namespace {}  // namespace

void TitleMenu::describe(engine::Describer<TitleMenu>& d) {
    d.field("dialogexit", &TitleMenu::dialogexit)
        .field("btplay", &TitleMenu::btplay)
        .field("btmoreapps", &TitleMenu::btmoreapps)
        .field("btrateus", &TitleMenu::btrateus)
        .field("btexit", &TitleMenu::btexit)
        .field("loading", &TitleMenu::loading)
        .field("buttonSound", &TitleMenu::button_sound);
    d.method("showbutton", &TitleMenu::show_title_buttons)
        .method("Play", &TitleMenu::play)
        .method("playnextscene", &TitleMenu::load_next_scene)
        .method("MoreApps", &TitleMenu::more_apps)
        .method("RateUs", &TitleMenu::rate_us)
        .method("Exit", &TitleMenu::exit_title)
        .method("ButtonYes", &TitleMenu::confirm_exit)
        .method("ButtonNo", &TitleMenu::cancel_exit);
}

void TitleMenu::awake() {
    // An audio source assigned in the scene wins; the object's own is only a fallback, and
    // click_sound stays silent if neither exists.
    if (!button_sound) button_sound = game_object().get_component<engine::AudioSource>();
}

void TitleMenu::start() {
    show_title_buttons();
}

void TitleMenu::click_sound() {
    if (button_sound) button_sound->play_once();
}

void TitleMenu::set_title_buttons(bool on) {
    set_active(btplay, on);
    set_active(btmoreapps, on);
    set_active(btrateus, on);
    set_active(btexit, on);
}

void TitleMenu::show_title_buttons() {
    set_title_buttons(true);
}

void TitleMenu::play() {
    click_sound();
    // A reference to the world's run state rather than a member, so the flag is not tied to this
    // component. Pressing Play again during the ten seconds finds it set and loads at once.
    bool& played = firstcheck.in(world());
    if (played) {
        load_next_scene();
        return;
    }
    played = true;
    set_active(loading, true);
    // A delayed call rather than a timed sequence: it must survive the loading screen or a
    // panel switching this object off, and it still halts with the game clock.
    invoke("playnextscene", 10.0);
}

void TitleMenu::load_next_scene() {
    auto& w = world();
    // The target is whichever scene follows this one in the scene order, so reordering scenes
    // changes where Play leads.
    w.load_scene(w.active_scene_index() + 1);
}

void TitleMenu::more_apps() {
    click_sound();
    if (auto* c = ads::ReaderXMLController::instance.in(world()))
        c->open_more_apps_link();
    else
        device::log("title screen: no configuration controller, more-apps link not opened");
}

void TitleMenu::rate_us() {
    click_sound();
    if (auto* c = ads::ReaderXMLController::instance.in(world()))
        c->open_rate_us_link();
    else
        device::log("title screen: no configuration controller, rate-us link not opened");
}

void TitleMenu::exit_title() {
    if (auto* a = ads::Adscaller::instance.in(world())) a->on_exit();
    click_sound();
    set_active(dialogexit, true);
    // The title buttons go away while the dialog is open, and cancel_exit has to bring them back.
    set_title_buttons(false);
}

void TitleMenu::confirm_exit() {
    click_sound();
    world().device().opener().request_quit();
}

void TitleMenu::cancel_exit() {
    click_sound();
    set_active(dialogexit, false);
    set_title_buttons(true);
}

}  // namespace game
