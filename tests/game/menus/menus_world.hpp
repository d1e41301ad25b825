/*
 * Builds the scenes as JSON in code and gives tests a fixture to load and inspect them. Small
 * helpers make objects and buttons, the scene functions assemble them, and the MenusWorld
 * constructor registers the component types and writes the files before a test can open anything.
 * Ids hold it together: component fields and button targets name objects by id, and tests look
 * them up the same way, so renaming one means changing all three.
 */
#pragma once
// A phone whose content folder holds the menu flow's four scenes, built from the scene data
// below: "Main Menu" (title, position 0), "Level Menu" (position 1), "Gun_Selection" and
// "Gameplay". Tests edit the store first, then open a scene and run frames.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/adscaller.hpp"
#include "game/menus/level_menu.hpp"
#include "game/menus/menus.hpp"
#include "game/menus/title_menu.hpp"
#include "game/menus/weapon_shop.hpp"
#include "game/mission/game_manager.hpp"
#include "phone.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/world.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/ui.hpp"
#include "scratch.hpp"

namespace menustest {

using Json = nlohmann::json;

// Describes a button whose press calls method on the given component of the object target. A null
// argument leaves the key out instead of writing a null, and Json::array makes a one-entry list of
// the call rather than leaving that to brace initialisation.
inline Json button_to(const std::string& target, const std::string& component,
                      const std::string& method, const char* argument = nullptr) {
    Json call = {{"target", target}, {"component", component}, {"method", method}};
    if (argument) call["argument"] = argument;
    return {{"type", "Button"}, {"on_click", Json::array({call})}};
}

inline Json object(const std::string& id, bool active = true, Json components = Json::array(),
                   Json children = Json::array()) {
    return {{"id", id},
            {"name", id},
            {"active", active},
            {"components", components},
            {"children", children}};
}

inline Json label(const std::string& id) {
    return object(id, true, Json::array({{{"type", "Text"}}}));
}

inline Json title_scene() {
    auto title_button = [](const std::string& id, const std::string& method) {
        return object(id, false, Json::array({button_to("title", "MainMenuz", method)}));
    };
    // buttonSound points back at title, the object that also carries the AudioSource. yes and no
    // are active inside an inactive dialogexit, so switching on the parent is enough to bring them
    // up.
    return Json::array({
        object("title", true,
               Json::array({{{"type", "MainMenuz"},
                             {"dialogexit", "dialogexit"},
                             {"btplay", "btplay"},
                             {"btmoreapps", "btmoreapps"},
                             {"btrateus", "btrateus"},
                             {"btexit", "btexit"},
                             {"loading", "loading"},
                             {"buttonSound", "title"}},
                            {{"type", "AudioSource"}, {"clip", "click"}}})),
        title_button("btplay", "Play"),
        title_button("btmoreapps", "MoreApps"),
        title_button("btrateus", "RateUs"),
        title_button("btexit", "Exit"),
        object(
            "dialogexit", false, Json::array(),
            Json::array(
                {object("yes", true, Json::array({button_to("title", "MainMenuz", "ButtonYes")})),
                 object("no", true, Json::array({button_to("title", "MainMenuz", "ButtonNo")}))})),
        object("loading", false),
    });
}

inline constexpr int kLevels = 20;
// Leaves out entry 0, so the carousel's list holds 11 ids for pages 1 to 10.
inline constexpr int kPages = 10;

inline Json level_menu_scene() {
    Json buttons = Json::array(), ids = Json::array();
    for (int k = 0; k < kLevels; ++k) {
        std::string id = "level" + std::to_string(k + 1), arg = std::to_string(k + 1);
        // Lock and Won repeat as names under each level, so the id carries the level too, as in
        // level3_Won. The first letter decides the starting state: Won on, Lock off.
        auto mark = [&](const char* name) {
            return Json{{"id", id + "_" + name}, {"name", name}, {"active", name[0] == 'W'}};
        };
        // List position, object id and SelectLevel argument have to stay in step: k = 2 gives
        // position 2 in LevelBtns, level3 and "3".
        buttons.push_back(object(
            id, true, Json::array({button_to("menu", "MainMenuuu", "SelectLevel", arg.c_str())}),
            Json::array({mark("Lock"), mark("Won")})));
        ids.push_back(id);
    }
    // Entry 0 of the carousel is a real object so a test can see it is never shown.
    Json pages = Json::array({object("page0", false)}), page_ids = Json::array({"page0"});
    // Only page1 starts shown, matching the i of 1 given to the menu below. Changing one without
    // the other would start the carousel on a page that is not the visible one.
    for (int k = 1; k <= kPages; ++k) {
        pages.push_back(object("page" + std::to_string(k), k == 1));
        page_ids.push_back("page" + std::to_string(k));
    }
    Json menu = {{"type", "MainMenuuu"},           {"MainCanvas", "MainCanvas"},
                 {"levelpanel", "levelpanel"},     {"quitepanel", "quitepanel"},
                 {"settingpanel", "settingpanel"}, {"SoundOffBtn", "SoundOffBtn"},
                 {"SoundOnnBtn", "SoundOnnBtn"},   {"LevelBtns", ids},
                 {"loading", "loading"},           {"modepanel", "modepanel"},
                 {"missionss", "missionss"},       {"mission", page_ids},
                 {"lftbutton", "lftbutton"},       {"i", 1}};
    return Json::array({
        object("menu", true, Json::array({menu})),
        object("MainCanvas", true),
        object("levelpanel", false, Json::array(), buttons),
        object("quitepanel", false),
        object("settingpanel", false),
        object("SoundOffBtn", false),
        object("SoundOnnBtn", true),
        object("loading", false),
        object("modepanel", true),
        object("missionss", false, Json::array(), pages),
        object("lftbutton", true),
    });
}

struct GunFigures {
    float bullets, reload, damage;
    int price;
};
// Gun 0 costs nothing. shop_scene and gameplay_scene each loop over three entries, so a gun added
// here needs both loops raised.
inline constexpr GunFigures kGuns[] = {
    {30, 2.5f, 1.25f, 0}, {12, 1.5f, 40, 1000}, {100, 3, 20.5f, 2500}};

inline Json shop_scene() {
    Json guns = Json::array(), ids = Json::array();
    for (int k = 0; k < 3; ++k) {
        std::string id = "gun" + std::to_string(k);
        guns.push_back(object(id, true,
                              Json::array({{{"type", "Guns_Specification"},
                                            {"bullets", kGuns[k].bullets},
                                            {"reloadTime", kGuns[k].reload},
                                            {"damage", kGuns[k].damage},
                                            {"price", kGuns[k].price}}})));
        ids.push_back(id);
    }
    // Keys are the component's field names and the strings are mostly object ids. The two can
    // differ: reloadTime points at reload, and total_cash at cash.
    Json shop = {{"type", "Gun_Selection"},
                 {"guns", ids},
                 {"bullet", "bullet"},
                 {"reloadTime", "reload"},
                 {"damage", "damage"},
                 {"price", "price"},
                 {"total_cash", "cash"},
                 {"nextBtn", "nextBtn"},
                 {"noCashDialogue", "nocash"},
                 {"bulletBar", "bulletbar"},
                 {"reloadBar", "reloadbar"},
                 {"damageBar", "damagebar"},
                 {"gun_index", 0}};
    // Button_Click tells next, left, right and back apart by the argument, while buy calls
    // UnLock_Gun without one.
    auto shop_button = [](const std::string& id, const std::string& method,
                          const char* arg = nullptr) {
        return object(id, true, Json::array({button_to("shop", "Gun_Selection", method, arg)}));
    };
    Json objects = Json::array({object("shop", true, Json::array({shop}))});
    for (auto& g : guns) objects.push_back(g);
    for (auto* id : {"bullet", "reload", "damage", "price", "cash"}) objects.push_back(label(id));
    for (auto* id : {"bulletbar", "reloadbar", "damagebar"})
        objects.push_back(object(id, true, Json::array({{{"type", "Image"}}})));
    objects.push_back(shop_button("nextBtn", "Button_Click", "next"));
    objects.push_back(shop_button("left", "Button_Click", "left"));
    objects.push_back(shop_button("right", "Button_Click", "right"));
    objects.push_back(shop_button("back", "Button_Click", "back"));
    objects.push_back(shop_button("buy", "UnLock_Gun"));
    objects.push_back(object(
        "nocash", false, Json::array(),
        Json::array({object("nocash_close", true,
                            Json::array({button_to("shop", "Gun_Selection", "noCashHide")}))})));
    return objects;
}

// The mission's weapons in shop order; weapon 0 is given to the player by the scene itself.
inline Json gameplay_scene() {
    Json objects = Json::array();
    Json ids = Json::array();
    for (int k = 0; k < 3; ++k) {
        std::string id = "weapon" + std::to_string(k);
        objects.push_back(object(id, true, Json::array({{{"type", "Weapon"}, {"owned", k == 0}}})));
        ids.push_back(id);
    }
    objects.push_back(
        object("unlock", true, Json::array({{{"type", "Unlok_Wepons"}, {"wapons", ids}}})));
    return objects;
}

class MenusWorld : public ::testing::Test, protected testsupport::Phone {
  protected:
    // Types are registered before a scene can be loaded, because scene files name components by
    // type, such as MainMenuuu. dir, world and dev come from the Phone base, which is complete
    // before this body runs.
    MenusWorld() : Phone("") {
        engine::register_engine_types();
        ui::register_ui_types();
        shooter::register_shooter_types();
        game::register_menus_types();
        write("scenes.json",
              Json{{"scenes",
                    Json::array({{{"name", "Main Menu"}, {"file", "scenes/title.json"}},
                                 {{"name", "Level Menu"}, {"file", "scenes/levels.json"}},
                                 {{"name", "Gun_Selection"}, {"file", "scenes/shop.json"}},
                                 {{"name", "Gameplay"}, {"file", "scenes/gameplay.json"}}})}});
        // ofstream does not create folders, so this has to come before the four scene files;
        // scenes.json sits one level up and can be written earlier.
        std::filesystem::create_directories(dir.path() / "scenes");
        write("scenes/title.json", Json{{"objects", title_scene()}});
        write("scenes/levels.json", Json{{"objects", level_menu_scene()}});
        write("scenes/shop.json", Json{{"objects", shop_scene()}});
        write("scenes/gameplay.json", Json{{"objects", gameplay_scene()}});
    }
    void write(const std::string& rel, const Json& j) {
        std::ofstream(dir.path() / rel) << j.dump(1);
    }

    // ASSERT_TRUE needs a function returning void, so a failed load is reported as a test failure
    // with the world's last error, not as a return value.
    void open(const std::string& scene) {
        ASSERT_TRUE(world.load_scene_now(scene)) << world.last_error();
    }
    engine::GameObject* obj(const std::string& id) {
        auto* o = world.find_by_data_id(id);
        EXPECT_NE(o, nullptr) << "no object " << id;
        return o;
    }
    // Reads the object's own flag, not its parents': the carousel tests see page1 as on although
    // missionss, its parent, starts hidden.
    bool on(const std::string& id) {
        auto* o = obj(id);
        return o && o->active_self();
    }
    template <class T>
    T* comp(const std::string& id) {
        auto* o = obj(id);
        return o ? o->get_component<T>() : nullptr;
    }
    // False means that the button refused the press or was not found. A missing object also fails
    // the test through obj(), so a mistyped id can't pass for a locked button.
    bool click(const std::string& id) {
        auto* b = comp<ui::Button>(id);
        return b && b->click();
    }
    device::SettingsStore& store() { return dev.settings(); }

    testsupport::LogCapture log;
};

}  // namespace menustest
