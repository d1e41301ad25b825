/*
 * Opens the objective panel on the component's first update and has GameManager type the text
 * through its "setobjective" routine.
 */
#include "game/mission/objective.hpp"

#include "game/mission/game_manager.hpp"
#include "platform/device/log.hpp"

namespace game {

void LevelObjective::describe(engine::Describer<LevelObjective>& d) {
    d.field("text", &LevelObjective::text).field("short_text", &LevelObjective::short_text);
}

void LevelObjective::update() {
    if (shown_) return;
    // Set before the checks, so a failure is logged once and not tried again every frame.
    shown_ = true;
    GameManager* gm = GameManager::instance;
    // The manager found may belong to another world.
    if (!gm || &gm->world() != &world()) {
        device::log("LevelObjective \"" + game_object().name() +
                    "\": no mission manager; objective not shown");
        return;
    }
    if (text.empty()) {
        device::log("LevelObjective \"" + game_object().name() + "\": empty objective text");
        return;
    }
    if (gm->objective_panel) gm->objective_panel->set_active(true);
    gm->start_coroutine("setobjective", text);
}

}  // namespace game
