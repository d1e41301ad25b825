#pragma once
// The controller of one mission scene: switches the chosen level on, places the player rig,
// and owns the outcome (reward, unlock, failure) and the in-mission buttons.

#include <string>
#include <vector>

#include "game/mission/run_state.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/per_world.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/text.hpp"

namespace device {
class SettingsStore;
}

namespace game {

class GameManager : public engine::Component, public shooter::MissionReceiver {
  public:
    // Paid into "Total_Cash" once per play of a mission scene.
    static constexpr int kLevelReward = 500;
    // Highest level number; completing it unlocks nothing further.
    static constexpr int kLastLevel = 20;
    // Scaled seconds between a completion trigger firing and the level-complete panel.
    static constexpr double kCompletionDelay = 3.0;
    // Real seconds between two typed characters of an objective.
    static constexpr double kTypingInterval = 0.1;
    // The failed panel's heading when the chosen level's content could not be built.
    static constexpr const char* kLevelNotLoadedText = "LEVEL COULD NOT BE LOADED";

    // The mission manager of the current scene; the first one created keeps it.
    inline static engine::LiveInstance<GameManager> instance;
    // Level number read from "LevelIndex" when the scene started.
    inline static engine::WorldValue<RunState, int, &RunState::level_number> level_number;
    // Set by "Next": the level menu then opens straight on its level panel (it reads and
    // clears the flag).
    inline static engine::WorldValue<RunState, bool, &RunState::next> next;

    // Indexed by level number; entry 0 is unused by normal play.
    std::vector<engine::GameObject*> level_roots;
    std::vector<engine::GameObject*> start_markers;
    engine::GameObject* player_object = nullptr;
    engine::GameObject* touchrig = nullptr;
    engine::GameObject* minimap = nullptr;
    engine::GameObject* ammo = nullptr;
    engine::GameObject* health = nullptr;
    engine::GameObject* level_complete_panel = nullptr;
    engine::GameObject* level_failed_panel = nullptr;
    engine::GameObject* pausepanel = nullptr;
    engine::GameObject* objective_panel = nullptr;
    ui::Text* objtext = nullptr;
    ui::Text* failreason = nullptr;  // on the failed panel: why the mission was lost
    bool level_completed = false;

    static void describe(engine::Describer<GameManager>& d);

    void awake() override;
    void start() override;
    void on_destroy() override;

    void levelcomplete();
    void levelfail() override;
    engine::Routine levelcomp();
    void newscene();
    void menugame(const std::string& btn);
    void close_objective();
    engine::Routine type_objective(std::string str);

  private:
    device::SettingsStore* settings();
    void place_level();
    // Ends a mission whose level has no content: the failed panel, saying so, and the game
    // halted until the player leaves.
    void level_not_loaded();
    // The on-screen controls, on a touch screen only.
    void show_touch_controls(bool on);
};

}  // namespace game
