#include "game/menus/level_menu.hpp"

#include <algorithm>

#include "game/mission/game_manager.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"

// ADGAME_DEVELOPER_ID and ADGAME_STORE_PACKAGE_ID are build settings (game/menus/CMakeLists.txt).

namespace game {

namespace {}  // namespace

void MainMenuuu::describe(engine::Describer<MainMenuuu>& d) {
    d.field("MainCanvas", &MainMenuuu::MainCanvas)
        .field("levelpanel", &MainMenuuu::levelpanel)
        .field("quitepanel", &MainMenuuu::quitepanel)
        .field("settingpanel", &MainMenuuu::settingpanel)
        .field("SoundOffBtn", &MainMenuuu::SoundOffBtn)
        .field("SoundOnnBtn", &MainMenuuu::SoundOnnBtn)
        .field("LevelBtns", &MainMenuuu::LevelBtns)
        .field("loading", &MainMenuuu::loading)
        .field("modepanel", &MainMenuuu::modepanel)
        .field("missionss", &MainMenuuu::missionss)
        .field("mission", &MainMenuuu::mission)
        .field("lftbutton", &MainMenuuu::lftbutton)
        .field("i", &MainMenuuu::i);
    d.method("UpdatGui", &MainMenuuu::UpdatGui)
        .method("SelectLevel", &MainMenuuu::SelectLevel)
        .method("MenuFunction", &MainMenuuu::MenuFunction)
        .method("Quite", &MainMenuuu::Quite)
        .method("changerplus", &MainMenuuu::changerplus)
        .method("changerminus", &MainMenuuu::changerminus)
        .method("load_gun_selection", &MainMenuuu::load_gun_selection);
}

void MainMenuuu::awake() {
    // First visit after installation: start from a clean store, the ad layer's keys included.
    auto& store = world().device().settings();
    if (!store.has_key("abcd")) {
        store.delete_all();
        store.set_int("abcd", 1);
    }
}

void MainMenuuu::start() {
    world().set_time_scale(1);
    auto& store = world().device().settings();
    // A text or negative value (a damaged store) reads as "nothing unlocked yet".
    if (store.get_int("MaxPlayed") <= 0) store.set_int("MaxPlayed", 1);
    if (bool& next = GameManager::next.in(world())) {
        set_active(MainCanvas, false);
        set_active(levelpanel, true);
        next = false;
    }
    UpdatGui();
}

void MainMenuuu::UpdatGui() {
    for (auto* b : LevelBtns)
        if (b) b->interactable = false;
    int unlocked = world().device().settings().get_int("MaxPlayed");
    std::size_t usable =
        unlocked > 0 ? std::min(static_cast<std::size_t>(unlocked), LevelBtns.size()) : 0;
    for (std::size_t k = 0; k < usable; ++k)
        if (LevelBtns[k]) LevelBtns[k]->interactable = true;
    // A button may carry a "Lock" and a "Won" mark; levels below the furthest one reached have
    // been won, since reaching a level means winning the one before it.
    for (std::size_t k = 0; k < LevelBtns.size(); ++k) {
        if (!LevelBtns[k]) continue;
        engine::GameObject& button = LevelBtns[k]->game_object();
        const bool won = static_cast<long long>(k) + 1 < unlocked;
        set_active(button.find_child("Lock"), k >= usable);
        set_active(button.find_child("Won"), won);
    }
}

void MainMenuuu::SelectLevel(int LevelIndex) {
    if (LevelIndex < 1) {
        device::log("level menu: SelectLevel needs a level number from 1, got " +
                    std::to_string(LevelIndex));
        return;
    }
    world().device().settings().set_int("LevelIndex", LevelIndex);
    set_active(loading, true);
    set_active(levelpanel, false);
    device::log(std::to_string(LevelIndex));
    // A delayed call survives the level panel (and with it perhaps this object) going dark.
    invoke("load_gun_selection", 1.0);
}

void MainMenuuu::load_gun_selection() {
    world().load_scene("Gun_Selection");
}

void MainMenuuu::MenuFunction(const std::string& btn_name) {
    auto& dev = world().device();
    if (btn_name == "Play") {
        set_active(MainCanvas, false);
        set_active(levelpanel, true);
    } else if (btn_name == "Quit" || btn_name == "Quite") {
        set_active(quitepanel, true);
        set_active(MainCanvas, false);
    } else if (btn_name == "Yes") {
        dev.opener().request_quit();
    } else if (btn_name == "NO") {
        set_active(MainCanvas, true);
        set_active(quitepanel, false);
    } else if (btn_name == "mode1") {
        set_active(missionss, true);
        set_active(modepanel, false);
    } else if (btn_name == "Settings") {
        set_active(MainCanvas, false);
        set_active(settingpanel, true);
    } else if (btn_name == "Off") {
        dev.audio().set_paused(false);
        set_active(SoundOnnBtn, true);
        set_active(SoundOffBtn, false);
    } else if (btn_name == "Onn") {
        dev.audio().set_paused(true);
        set_active(SoundOnnBtn, false);
        set_active(SoundOffBtn, true);
    } else if (btn_name == "Back") {
        set_active(levelpanel, false);
        set_active(MainCanvas, true);
    } else if (btn_name == "Back1") {
        world().load_scene("Main Menu");
    } else if (btn_name == "More us") {
        dev.opener().open_url(std::string("market://search?q=pub:") + ADGAME_DEVELOPER_ID);
    } else if (btn_name == "Rate us") {
        dev.opener().open_url(std::string("market://details?id=") + ADGAME_STORE_PACKAGE_ID);
    }
}

void MainMenuuu::Quite() {
    set_active(levelpanel, false);
    set_active(MainCanvas, true);
}

void MainMenuuu::changerplus() {
    turn_page(+1);
}
void MainMenuuu::changerminus() {
    turn_page(-1);
}

// Pages wrap at both ends with exactly one page showing, so the carousel reads as a loop.
void MainMenuuu::turn_page(int step) {
    const int last = static_cast<int>(mission.size()) - 1;
    if (last < 1) {
        device::log("level menu: the mission carousel has no pages");
        return;
    }
    auto page = [&](int k) {
        return k >= 1 && k <= last ? mission[static_cast<std::size_t>(k)] : nullptr;
    };
    const int from = i;
    set_active(page(from), false);
    int to = from + step;
    if (to > last || to < 1) to = step > 0 ? 1 : last;
    i = to;
    set_active(page(to), true);
    if (to == last)
        set_active(lftbutton, false);
    else if (from == last)
        set_active(lftbutton, true);
}

}  // namespace game
