/*
 * Drives the level menu by switching panels on and off, storing the chosen level and moving on to
 * weapon selection. Methods are reached from outside through the names registered in describe,
 * with the page buttons funnelled as strings into on_menu_button. Progress lives in the settings
 * store: awake wipes it once, start makes sure MaxPlayed is at least 1, and update_gui turns that
 * number into button states. That order matters, since a wipe after start would remove the value
 * just written. The mission carousel is independent of all this and keeps its place in i.
 */
#include "game/menus/level_menu.hpp"

#include <algorithm>

#include "game/mission/game_manager.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"

// ADGAME_DEVELOPER_ID and ADGAME_STORE_PACKAGE_ID are build settings (game/menus/CMakeLists.txt).

namespace game {

namespace {}  // namespace

// The strings are the names used from outside, so they must stay even when a member is renamed.
// The invoke in select_level also finds its target by the string "load_gun_selection" registered
// below.
void LevelMenu::describe(engine::Describer<LevelMenu>& d) {
    d.field("MainCanvas", &LevelMenu::main_canvas)
        .field("levelpanel", &LevelMenu::level_panel)
        .field("quitepanel", &LevelMenu::quit_panel)
        .field("settingpanel", &LevelMenu::settings_panel)
        .field("SoundOffBtn", &LevelMenu::sound_off_button)
        .field("SoundOnnBtn", &LevelMenu::sound_on_button)
        .field("LevelBtns", &LevelMenu::level_buttons)
        .field("loading", &LevelMenu::loading)
        .field("modepanel", &LevelMenu::modepanel)
        .field("missionss", &LevelMenu::mission_info_panel)
        .field("mission", &LevelMenu::mission)
        .field("lftbutton", &LevelMenu::left_button)
        .field("i", &LevelMenu::i);
    d.method("UpdatGui", &LevelMenu::update_gui)
        .method("SelectLevel", &LevelMenu::select_level)
        .method("MenuFunction", &LevelMenu::on_menu_button)
        .method("Quite", &LevelMenu::quit)
        .method("changerplus", &LevelMenu::next_page)
        .method("changerminus", &LevelMenu::previous_page)
        .method("load_gun_selection", &LevelMenu::load_gun_selection);
}

void LevelMenu::awake() {
    // First visit after installation: start from a clean store, the ad layer's keys included.
    auto& store = world().device().settings();
    if (!store.has_key("abcd")) {
        // The marker is written after the wipe. Written before it, delete_all would erase the
        // marker too, and the next visit would wipe the player's progress again.
        store.delete_all();
        store.set_int("abcd", 1);
    }
}

void LevelMenu::start() {
    // Delayed calls halt with the game clock, so a time scale of 0 left in place would keep
    // select_level's one-second call from ever coming due.
    world().set_time_scale(1);
    auto& store = world().device().settings();
    // A text or negative value (a damaged store) reads as "nothing unlocked yet".
    if (store.get_int("MaxPlayed") <= 0) store.set_int("MaxPlayed", 1);
    // A one-shot request to open straight on the level panel. It is taken by reference so that
    // clearing it changes the world's value; a cleared copy would leave the request standing for
    // the next start.
    if (bool& next = GameManager::next.in(world())) {
        set_active(main_canvas, false);
        set_active(level_panel, true);
        next = false;
    }
    update_gui();
}

// Everything is disabled first and then enabled up to the limit, so a repeated call also locks
// buttons again if MaxPlayed has dropped. With MaxPlayed 3 and ten buttons, positions 0 to 2
// become usable, 3 to 9 show "Lock", and 0 and 1 show "Won".
void LevelMenu::update_gui() {
    for (auto* b : level_buttons)
        if (b) b->interactable = false;
    int unlocked = world().device().settings().get_int("MaxPlayed");
    // The sign is tested before the cast because a negative int would become a huge size_t. The
    // min covers a MaxPlayed beyond the number of buttons.
    std::size_t usable =
        unlocked > 0 ? std::min(static_cast<std::size_t>(unlocked), level_buttons.size()) : 0;
    for (std::size_t k = 0; k < usable; ++k)
        if (level_buttons[k]) level_buttons[k]->interactable = true;
    // A button may carry a "Lock" and a "Won" mark; levels below the furthest one reached have
    // been won, since reaching a level means winning the one before it.
    for (std::size_t k = 0; k < level_buttons.size(); ++k) {
        if (!level_buttons[k]) continue;
        engine::GameObject& button = level_buttons[k]->game_object();
        const bool won = static_cast<long long>(k) + 1 < unlocked;
        set_active(button.find_child("Lock"), k >= usable);
        set_active(button.find_child("Won"), won);
    }
}

void LevelMenu::select_level(int level_number) {
    if (level_number < 1) {
        device::log("level menu: SelectLevel needs a level number from 1, got " +
                    std::to_string(level_number));
        return;
    }
    world().device().settings().set_int("LevelIndex", level_number);
    set_active(loading, true);
    set_active(level_panel, false);
    device::log(std::to_string(level_number));
    // A delayed call survives the level panel (and with it perhaps this object) going dark.
    invoke("load_gun_selection", 1.0);
}

void LevelMenu::load_gun_selection() {
    world().load_scene("Gun_Selection");
}

// The comparison is exact, case included ("Yes" but "NO"), and an unknown name does nothing. A new
// button therefore needs both its string in the scene and a branch here.
void LevelMenu::on_menu_button(const std::string& btn_name) {
    auto& dev = world().device();
    if (btn_name == "Play") {
        set_active(main_canvas, false);
        set_active(level_panel, true);
    } else if (btn_name == "Quit" || btn_name == "Quite") {
        set_active(quit_panel, true);
        set_active(main_canvas, false);
    } else if (btn_name == "Yes") {
        dev.opener().request_quit();
    } else if (btn_name == "NO") {
        set_active(main_canvas, true);
        set_active(quit_panel, false);
    } else if (btn_name == "mode1") {
        set_active(mission_info_panel, true);
        set_active(modepanel, false);
    } else if (btn_name == "Settings") {
        set_active(main_canvas, false);
        set_active(settings_panel, true);
    } else if (btn_name == "Off") {
        // "Off" and "Onn" name the state being left: "Off" resumes the audio and brings up the
        // sound-on button, "Onn" does the reverse.
        dev.audio().set_paused(false);
        set_active(sound_on_button, true);
        set_active(sound_off_button, false);
    } else if (btn_name == "Onn") {
        dev.audio().set_paused(true);
        set_active(sound_on_button, false);
        set_active(sound_off_button, true);
    } else if (btn_name == "Back") {
        set_active(level_panel, false);
        set_active(main_canvas, true);
    } else if (btn_name == "Back1") {
        world().load_scene("Main Menu");
    } else if (btn_name == "More us") {
        dev.opener().open_url(std::string("market://search?q=pub:") + ADGAME_DEVELOPER_ID);
    } else if (btn_name == "Rate us") {
        dev.opener().open_url(std::string("market://details?id=") + ADGAME_STORE_PACKAGE_ID);
    }
}

// Closes the level panel exactly as the "Back" branch does. The application itself ends only
// through "Yes".
void LevelMenu::quit() {
    set_active(level_panel, false);
    set_active(main_canvas, true);
}

void LevelMenu::next_page() {
    turn_page(+1);
}
void LevelMenu::previous_page() {
    turn_page(-1);
}

// Pages wrap at both ends with exactly one page showing, so the carousel reads as a loop.
void LevelMenu::turn_page(int step) {
    const int last = static_cast<int>(mission.size()) - 1;
    if (last < 1) {
        device::log("level menu: the mission carousel has no pages");
        return;
    }
    // Yields null for an index outside 1..last, so a value of i set wrongly in the scene never
    // reads past the vector.
    auto page = [&](int k) {
        return k >= 1 && k <= last ? mission[static_cast<std::size_t>(k)] : nullptr;
    };
    const int from = i;
    set_active(page(from), false);
    int to = from + step;
    // With last = 3, stepping forward from 3 gives 4 and wraps to 1, and stepping back from 1
    // gives 0 and wraps to 3.
    if (to > last || to < 1) to = step > 0 ? 1 : last;
    i = to;
    set_active(page(to), true);
    // The left button changes only on arriving at or leaving the last page; moves between other
    // pages leave it as it is.
    if (to == last)
        set_active(left_button, false);
    else if (from == last)
        set_active(left_button, true);
}

}  // namespace game
