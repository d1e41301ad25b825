#pragma once
// The autoplay player: plays the open mission through the same touch controls a person uses.
// It draws the best weapon it owns, then each frame it picks the nearest live enemy, turns the view
// toward it with the look input, walks toward it while it is far, and lets the game's assisted fire
// shoot once the view rests on it. It never taps "Fire" itself, so a bystander in the line of fire
// is never shot.
//
// It also keeps the record of every mission that ended while it watched (level, won or lost),
// which the run's summary reports.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class World;
}
namespace input {
class ScriptedSource;
}

namespace adgame {

struct MissionResult {
    int level = 0;
    bool won = false;
    double seconds = 0;  // game time from the mission's first steered frame to its outcome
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
    void steer();
    void release_controls();
    // True while the objective panel is up; presses its OK once the text has been typed.
    bool read_objective();
    // Presses or releases a named button once, remembering whether it is held.
    void hold(const char* button, bool on, bool& held);

    engine::World& world_;
    int hook_ = 0;
    bool enabled_ = false;
    bool walking_ = false;
    bool strafing_ = false;
    bool steering_ = false;  // a mission was being played in the last frame
    double mission_started_ = 0;
    std::size_t objective_typed_ = 0;
    double objective_changed_ = 0;
    std::vector<MissionResult> results_;
};

}  // namespace adgame
