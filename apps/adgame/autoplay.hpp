#pragma once
// The autoplay player: plays the open mission through the same touch controls a person uses,
// and knows no more than a person would. It sees an enemy only when the enemy is inside the
// camera's view and nothing stands between; it remembers where it last saw each one; it reacts
// to a newly seen enemy after about a quarter of a second; its aim wanders off the target and
// settles as it holds on it; it walks with the level's walkable grid (the one the enemies use)
// to the last place it saw someone, or explores the level when it knows of nobody; it turns
// toward where a hit came from, as the damage indicator shows. It fires through the game's
// assisted fire (the weapon fires while the view rests on an enemy) and never taps "Fire"
// itself, so a bystander in the line of fire is never shot. It reads the objective and
// presses OK, and presses a button that shows up on screen for the mission (the detonator).
// A shut door on its way it opens with "Use"; a lever in sight that keeps a gate shut it pulls.
// It heads for the enemies the minimap marks once it knows of no other. A goal no way leads to
// (one behind a shut gate) it gives up and looks for the gate's lever instead of pushing at it.
//
// It also keeps the record of every mission that ended while it watched (level, won or lost,
// seconds, health lost, shots fired), which the run's summary and the level runs report.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/engine/weak.hpp"

namespace engine {
class World;
}
namespace shooter {
class EnemyAI;
class FPSPlayer;
class Lever;
}  // namespace shooter

namespace adgame {

struct MissionResult {
    int level = 0;
    bool won = false;
    double seconds = 0;       // game time from the mission's first steered frame to its outcome
    float health_lost = 0;    // damage taken, regeneration not counted back
    std::uint64_t shots = 0;  // rounds fired
};

enum class MissionState { None, Playing, Complete, Failed };

// What the open scene's mission is doing now.
MissionState mission_state(engine::World& world);
// Level number of the open mission, 0 when there is none.
int mission_level(engine::World& world);

class Autopilot {
  public:
    explicit Autopilot(engine::World& world);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // While on, a hook at the end of every frame sets the controls for the next one.
    void set_enabled(bool on);
    bool enabled() const { return enabled_; }

    // Missions that ended while the pilot was on, oldest first.
    const std::vector<MissionResult>& results() const { return results_; }

  private:
    struct Sighting {
        engine::Weak<shooter::EnemyAI> enemy;
        engine::Vec3 where;
        double seen = -1e9;     // scaled time it was last in view
        double noticed = -1e9;  // when it came into view after being out of it
        bool visible = false;
    };

    void steer();
    void begin_mission(shooter::FPSPlayer* player);
    void end_mission(bool won);
    void choose_weapon(shooter::FPSPlayer& player);
    void release_controls();
    // True while the objective panel is up; presses its OK once the text has been typed.
    bool read_objective();
    void look(shooter::FPSPlayer& player);
    void refresh_sightings(shooter::FPSPlayer& player);
    void aim_and_move(shooter::FPSPlayer& player);
    // False when the walkable grid knows no way to the goal (it then stands still).
    bool walk_toward(shooter::FPSPlayer& player, engine::Vec3 goal, bool face_it);
    void set_move(float x, float y);
    void turn_toward(shooter::FPSPlayer& player, engine::Vec3 point);
    bool next_explore_goal(engine::Vec3 from, engine::Vec3& goal);
    // Turns to the point and presses "Use" once the view is on it.
    void use_on(shooter::FPSPlayer& player, engine::Vec3 point);
    shooter::Lever* lever_in_sight(shooter::FPSPlayer& player);
    shooter::Lever* shut_gate_lever(engine::Vec3 from);
    // Until when an enemy no way led to is not headed for again.
    double unreachable_until(shooter::EnemyAI* e);

    engine::World& world_;
    int hook_ = 0;
    bool enabled_ = false;
    bool steering_ = false;  // a mission was being played in the last frame
    double mission_started_ = 0;
    std::size_t objective_typed_ = 0;
    double objective_changed_ = 0;
    float last_health_ = 0;
    float health_lost_ = 0;
    std::uint64_t shots_at_start_ = 0;
    int frame_ = 0;
    bool weapon_chosen_ = false;

    std::vector<Sighting> sightings_;
    engine::Weak<shooter::EnemyAI> target_;
    double target_since_ = 0;  // scaled time the current target was taken
    engine::Vec3 aim_error_;   // metres off the target the aim is now
    double error_drawn_ = -1e9;
    double last_damage_seen_ = -1e9;

    std::vector<engine::Vec3> path_;
    std::size_t path_next_ = 0;
    engine::Vec3 path_goal_;
    double path_at_ = -1e9;
    std::vector<engine::Vec3> explore_;  // places still to visit when nobody is known
    engine::Vec3 last_pos_;
    double stuck_since_ = -1e9;
    bool sprinting_ = false;
    double strafe_flip_ = 0;
    float strafe_dir_ = 1;
    double used_at_ = -1e9;  // scaled time "Use" was last pressed
    struct Unreachable {
        engine::Weak<shooter::EnemyAI> enemy;
        double until = 0;
    };
    std::vector<Unreachable> unreachable_;
    double blocked_at_ = -1e9;  // last time a goal proved to have no way to it

    std::vector<MissionResult> results_;
};

}  // namespace adgame
