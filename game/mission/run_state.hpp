#pragma once
// What one run of the game carries from scene to scene outside the settings store: the level
// number of the mission, the level menu's "go straight to the levels" flag, and whether Play
// has been pressed yet. A service of the world, so every world starts a fresh run; the classes
// keep their class-wide names for their parts (GameManager::level_number, GameManager::next,
// TitleMenu::firstcheck).

namespace engine {
class World;
}

namespace game {

struct RunState {
    explicit RunState(engine::World&) {}

    // Level number read from "LevelIndex" when the mission scene started.
    int level_number = 0;
    // Set by "Next": the level menu then opens straight on its level panel.
    bool next = false;
    // Play has been pressed once in this run (the loading pause happens once).
    bool firstcheck = false;
};

}  // namespace game
