#pragma once
// Component types of a mission scene: the mission manager, the completion reporters and the
// input mapping.

namespace game {

// Registers GameManager, EnemyCounterScripts, LevelComplete, CivilController, HideableBody,
// EdgeClimbTriggerActivate and InputControl under those names. Safe to call repeatedly.
void register_mission_types();

}  // namespace game
