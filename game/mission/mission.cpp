/*
 * Adds the mission component types to the global type registry, each under a string name.
 */
#include "game/mission/mission.hpp"

#include "game/mission/completion.hpp"
#include "game/mission/game_manager.hpp"
#include "game/mission/input_control.hpp"
#include "game/mission/level_content.hpp"
#include "game/mission/mission_hud.hpp"
#include "game/mission/objective.hpp"
#include "game/mission/touch_layout.hpp"
#include "platform/engine/type_registry.hpp"

namespace game {

void register_mission_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<GameManager>("GameManager");
    r.add<EnemyCounterScripts>("EnemyCounterScripts");
    r.add<LevelComplete>("LevelComplete");
    r.add<CivilController>("CivilController");
    r.add<ExtractionZone>("ExtractionZone");
    // The string differs from the class name here, so searching for one alone misses the other;
    // renaming the class leaves the string as it is.
    r.add<HideableBody>("removebodyy");
    r.add<EdgeClimbTriggerActivate>("EdgeClimbTriggerActivate");
    r.add<InputControl>("InputControl");
    r.add<LevelObjective>("LevelObjective");
    r.add<MissionHud>("MissionHud");
    r.add<TouchLayout>("TouchLayout");
    r.add<LevelContent>("LevelContent");
}

}  // namespace game
