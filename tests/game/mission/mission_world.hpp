/*
 * Writes a small content folder to disk and gives tests a fixture that plays the mission scene
 * from it. The scene is composed as JSON in which objects point at each other by id, then dumped
 * to the gameplay file that the scene list names. The fixture's constructor writes the folder and
 * registers the component types, so both exist before a test loads anything. A test then stores
 * its settings, loads the scene and runs one frame, after which it looks objects up by data id and
 * reaches the manager through its static instance.
 */
#pragma once
// A phone with a small content folder for mission tests: the scene list holds "Menu" at
// position 0, "Levels" at position 1 and "Gameplay" at position 2. The mission scene carries a
// GameManager wired to 20 levels (each "LevelN" off, with a start marker "StartN"), the
// player rig, the overlays and the panels.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "game/mission/game_manager.hpp"
#include "game/mission/mission.hpp"
#include "phone.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/world.hpp"
#include "platform/physics/physics.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/ui.hpp"
#include "scratch.hpp"

namespace missiontest {

using Json = nlohmann::json;

// Scene data picks components by type string, so these calls have to come before a scene is
// loaded. The fixture repeats them for each test in the same process.
inline void register_all() {
    engine::register_engine_types();
    physics::register_physics_types();
    ui::register_ui_types();
    shooter::register_shooter_types();
    game::register_mission_types();
}

// The x coordinate is the level number, so a rig's position alone tells which marker it was put
// on: level 7 gives (7, 0, 10).
inline engine::Vec3 start_position(int level) {
    return {static_cast<float>(level), 0, 10};
}
// Ten degrees a level keeps the yaws distinct and below a full turn: level 7 faces 70, level 20
// faces 200.
inline float start_yaw(int level) {
    return static_cast<float>(level * 10);
}
// Differs from every start marker in y and z, so a test can tell a rig that was moved from one
// left where the scene put it.
inline const engine::Vec3 kRigPlacedByScene{0, 1, -5};

inline Json mission_scene() {
    // Both lists begin with a null entry, so level n sits at index n and the lists hold kLastLevel
    // + 1 entries.
    Json levels = Json::array({nullptr}), markers = Json::array({nullptr});
    Json objects = Json::array();
    for (int n = 1; n <= game::GameManager::kLastLevel; ++n) {
        const std::string k = std::to_string(n);
        levels.push_back("level" + k);
        markers.push_back("start" + k);
        objects.push_back({{"id", "level" + k}, {"name", "Level" + k}, {"active", false}});
        auto p = start_position(n);
        objects.push_back({{"id", "start" + k},
                           {"name", "Start" + k},
                           {"position", {p.x, p.y, p.z}},
                           {"rotation", {0, start_yaw(n), 0}}});
    }
    // Uses the id as the name too, so the object can be found either way.
    auto overlay = [](const char* id, bool active) {
        return Json{{"id", id}, {"name", id}, {"active", active}};
    };
    objects.push_back(
        {{"id", "player"},
         {"name", "Player"},
         {"position", {kRigPlacedByScene.x, kRigPlacedByScene.y, kRigPlacedByScene.z}}});
    // The overlays start on and the panels below start off, so a switch in either direction shows
    // up in a test.
    for (const char* id : {"touchrig", "minimap", "ammo", "health"})
        objects.push_back(overlay(id, true));
    // These spellings are ids that the manager's fields refer to further down; change both
    // together or the reference no longer matches.
    for (const char* id : {"levevcompletee", "levelfaile", "pausepanel"})
        objects.push_back(overlay(id, false));
    // The text is a child of ObjMenu but has its own id, which lets the manager refer to it
    // directly.
    objects.push_back(
        {{"id", "ObjMenu"},
         {"name", "ObjMenu"},
         {"children", Json::array({{{"id", "objtext"},
                                    {"name", "ObjText"},
                                    {"components", Json::array({{{"type", "Text"}}})}}})}});
    // Keys are the component's field names in scene data; the string values are ids of the objects
    // pushed above.
    objects.push_back({{"id", "gm"},
                       {"name", "GameManager"},
                       {"components", Json::array({{{"type", "GameManager"},
                                                    {"Levels", levels},
                                                    {"currentpositions", markers},
                                                    {"Player", "player"},
                                                    {"touchrig", "touchrig"},
                                                    {"minimap", "minimap"},
                                                    {"ammo", "ammo"},
                                                    {"health", "health"},
                                                    {"levevcompletee", "levevcompletee"},
                                                    {"levelfaile", "levelfaile"},
                                                    {"pausepanel", "pausepanel"},
                                                    {"ObjMenu", "ObjMenu"},
                                                    {"objtext", "objtext"}}})}});
    return Json{{"objects", objects}};
}

inline void write_file(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // function returns. A failed open raises nothing here.
    std::ofstream(p) << text;
}

// Writes the content folder and returns its path.
inline std::string write_content(const std::filesystem::path& root) {
    const auto dir = root / "content";
    // The file entries are relative to the content folder and must match the paths written below.
    write_file(dir / "scenes.json", R"({"scenes": [
        {"name": "Menu", "file": "scenes/menu.json"},
        {"name": "Levels", "file": "scenes/levels.json"},
        {"name": "Gameplay", "file": "scenes/gameplay.json"}]})");
    write_file(dir / "scenes/menu.json", R"({"objects": [{"name": "MenuMarker"}]})");
    write_file(dir / "scenes/levels.json", R"({"objects": [{"name": "LevelsMarker"}]})");
    write_file(dir / "scenes/gameplay.json", mission_scene().dump());
    return dir.string();
}

class MissionWorld : public ::testing::Test, protected testsupport::Phone {
  protected:
    // Constructed after the Phone base but before the constructor body, so it already exists while
    // content is written and types are registered.
    testsupport::LogCapture log;

    // The folder name passed to Phone must equal the one write_content creates under the scratch
    // directory.
    MissionWorld() : Phone("content") {
        write_content(dir.path());
        register_all();
    }

    device::SettingsStore& settings() { return dev.settings(); }
    // Reads the static on each call, so a test does not hold on to a manager from an earlier load.
    game::GameManager* gm() { return game::GameManager::instance; }
    engine::GameObject* object(const std::string& id) { return world.find_by_data_id(id); }
    // An unknown id reads as off, the same as an object that is switched off. It looks at the
    // object's own flag, not at its parents.
    bool on(const std::string& id) {
        auto* o = object(id);
        return o && o->active_self();
    }

    // Opens the mission scene as the weapon shop would, and runs its first frame.
    void enter(int level, int max_played = 1) {
        // Stored before the load, so both values are in place when the scene's components first
        // run.
        settings().set_int("LevelIndex", level);
        settings().set_int("MaxPlayed", max_played);
        open_mission();
    }
    // Returns void because the ASSERT macros need that. A failed assertion leaves this function
    // but not the calling test, which carries on.
    void open_mission() {
        ASSERT_TRUE(world.load_scene_now("Gameplay")) << world.last_error();
        world.run_frames(1);
        ASSERT_NE(gm(), nullptr);
    }
};

}  // namespace missiontest
