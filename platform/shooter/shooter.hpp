#pragma once
// The shooter kit: a small first-person shooter that mission content plays on.
//
//   FPSPlayer       the player rig: health, damage, death and the "restarting" state, walking
//                   and looking from a PlayerInput the game's input mapping fills each frame
//   PlayerWeapons   the weapons under the rig's camera: which are owned, which is drawn,
//                   switching, firing the drawn one
//   Weapon          one weapon: owned flag, magazine, reload time, damage, fire interval,
//                   ammunition; fires while fire_hold, or once per fire_press
//   EnemyAI         an enemy character: idle, approach, and shoot at the player while it can
//                   see it; a dead enemy leaves its group object (its parent) and is destroyed
//   Civilian        a bystander (its object is tagged "Civil"); hitting one fails the mission
//   ObjectPool      recycled objects by pool index (spent shells, impact marks)
//   ShellEjection   on a pooled shell casing: its pool index, back to the pool after a while
//   AmmoDisplay, HealthDisplay   texts of the HUD
//
// Bullets are ray casts from the main camera along its forward axis. What the kit needs from
// the mission layer above it is one call, reached through the MissionLink service: when the
// player dies, or a shot hits an object tagged "Civil", the kit calls the registered
// MissionReceiver's levelfail() and then sets the game time scale to 0.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"
#include "platform/physics/layers.hpp"

namespace engine {
class World;
}
namespace ui {
class Text;
}

namespace shooter {

using engine::GameObject;
using engine::Vec3;

inline constexpr int kShellLayer = physics::layer::kShell;  // spent shell casings
inline constexpr int kEnemyLayer = physics::layer::kEnemy;  // enemy characters
inline constexpr const char* kCivilTag = "Civil";

// ---- the one call into the mission layer -----------------------------------------------------

class MissionReceiver {
  public:
    virtual void levelfail() = 0;

  protected:
    ~MissionReceiver() = default;
};

// Per-world service. The mission manager registers itself while its scene is loaded.
class MissionLink {
  public:
    explicit MissionLink(engine::World& world) : world_(world) {}
    void set_receiver(MissionReceiver* r) { receiver_ = r; }
    void clear_receiver(MissionReceiver* r) {
        if (receiver_ == r) receiver_ = nullptr;
    }
    MissionReceiver* receiver() const { return receiver_; }
    // levelfail() on the receiver (when there is one), then game time scale 0.
    void report_failure();

  private:
    engine::World& world_;
    MissionReceiver* receiver_ = nullptr;
};

// ---- input -----------------------------------------------------------------------------------

// What the rig reads each frame; the game's input mapping writes it before the rig acts
// (the rig moves, looks and fires in late_update).
// Presses (fire_press, reload_press, jump_press, select_*) are consumed by the rig each frame;
// holds and axes stay as written until the mapping writes them again.
struct PlayerInput {
    float move_x = 0, move_y = 0;  // -1..1, strafe and forward
    float look_x = 0, look_y = 0;  // look deltas, degrees scaled by look_speed
    bool fire_hold = false;
    bool fire_press = false;
    bool reload_press = false;
    bool jump_press = false;
    bool crouch_hold = false;
    bool sprint_hold = false;
    bool zoom_hold = false;
    bool select_next = false;
    bool select_prev = false;
    int select_weapon = -1;  // 0..9 pressed this frame, -1 none
};

// ---- damage ----------------------------------------------------------------------------------

class Damageable : public engine::Component {
  public:
    virtual void apply_damage(float amount, GameObject* source) = 0;
    virtual bool dead() const = 0;
};

// ---- player ----------------------------------------------------------------------------------

class PlayerWeapons;
class KitWorld;  // per-world bookkeeping of the kit (kit_world.hpp)

class FPSPlayer final : public Damageable {
  public:
    float health = 100;
    float max_health = 100;
    float walk_speed = 4;  // units per second at full stick
    float sprint_factor = 1.6f;
    float look_speed = 3;  // degrees per unit of look input
    float min_pitch = -60, max_pitch = 60;
    // Health comes back at regen_rate per scaled second once regen_delay seconds have passed
    // without a hit (0: never), so a fight is lost by being caught in the open, not by wear.
    float regen_rate = 0;
    float regen_delay = 4;
    GameObject* camera = nullptr;  // the rig's camera object (tagged "MainCamera")
    PlayerInput input;             // written by the input mapping every frame

    static void describe(engine::Describer<FPSPlayer>& d);

    // The kit reports that the player is restarting: dead, waiting for the mission to end or
    // the scene to reload. Input is ignored meanwhile.
    bool restarting() const { return restarting_; }
    bool dead() const override { return health <= 0; }
    void apply_damage(float amount, GameObject* source) override;
    PlayerWeapons* weapons() const;
    float pitch() const { return pitch_; }

    void late_update() override;
    void awake() override;
    void on_enable() override;
    void on_disable() override;

  private:
    void move_and_look(float dt);
    void use_weapons();

    bool restarting_ = false;
    float pitch_ = 0;
    double last_hit_ = -1e9;                 // scaled time of the latest damage
    engine::Quat camera_base_;               // the camera's local rotation at pitch 0
    GameObject* camera_based_on_ = nullptr;  // the camera object camera_base_ was taken from
    mutable engine::Weak<PlayerWeapons> weapons_;
    bool warned_camera_ = false;
};

// ---- weapons ---------------------------------------------------------------------------------

class Weapon final : public engine::Component {
  public:
    bool owned = false;
    std::string display_name;
    int magazine = 30;         // rounds per magazine
    int ammo = 30;             // rounds in the magazine now
    int reserve_ammo = 300;    // rounds carried besides the magazine
    float reload_time = 1.5f;  // seconds of scaled time
    float damage = 25;
    float fire_interval = 0.1f;  // seconds between shots while held
    float range = 200;
    int shell_pool = 0;                // pool index of its shell casings, -1 none
    GameObject* shell_port = nullptr;  // where shells leave the weapon

    static void describe(engine::Describer<Weapon>& d);

    bool reloading() const { return reload_left_ > 0; }
    // One trigger step with this frame's input: fires once on fire_press, repeatedly at
    // fire_interval while fire_hold; reloads when empty or asked. Returns shots fired.
    int trigger(const PlayerInput& in, GameObject* shooter_object);
    void reload();
    std::uint64_t shots_fired() const { return shots_; }

    void update() override;      // reload timer
    void on_disable() override;  // holstering abandons a reload

  private:
    bool shoot(GameObject* shooter_object);
    void hit(GameObject* object, GameObject* source);
    void eject_shell();
    void finish_reload();
    double next_shot_at_ = 0;  // scaled time
    float reload_left_ = 0;
    std::uint64_t shots_ = 0;
    bool warned_camera_ = false;
};

class PlayerWeapons final : public engine::Component {
  public:
    std::vector<Weapon*> weapons;  // in shop order
    int current = 0;

    static void describe(engine::Describer<PlayerWeapons>& d);

    Weapon* drawn() const;
    // Draws the weapon at index when it is owned; false otherwise. Only the drawn one's
    // object is active.
    bool select(int index);
    bool select_next(int step);  // +1 / -1 through owned weapons, wrapping
    void start() override;       // draws the first owned weapon
    // Draws the first owned weapon in shop order; false when none is owned.
    bool draw_first_owned();

  private:
    void show_only(int index);
};

// ---- characters ------------------------------------------------------------------------------

class EnemyAI final : public Damageable {
  public:
    enum class State { Idle, Approach, Shoot, Dead };

    float health = 100;
    float sight_range = 40;      // sees the player within this distance with a clear line
    float attack_range = 18;     // stops and shoots within this distance
    float move_speed = 2.5f;     // units per second
    float fire_interval = 1.2f;  // seconds between shots
    float hit_chance = 0.3f;     // 0..1 per shot
    float damage = 5;            // per hit on the player
    float eye_height = 1.6f;
    float think_interval = 0.2f;  // seconds between line-of-sight checks

    static void describe(engine::Describer<EnemyAI>& d);

    State state() const { return state_; }
    bool dead() const override { return state_ == State::Dead; }
    void apply_damage(float amount, GameObject* source) override;
    void awake() override;
    void start() override;
    void update() override;

  private:
    void die();
    bool line_of_sight(const FPSPlayer& player, Vec3 eye, Vec3 target) const;
    void face(Vec3 flat_direction);

    State state_ = State::Idle;
    KitWorld* kit_ = nullptr;
    double next_think_ = 0;
    double next_shot_ = 0;
    bool sees_player_ = false;
};

class Civilian final : public engine::Component {
  public:
    float walk_speed = 1.0f;
    std::vector<Vec3> path;  // world points walked in a loop; empty: stands still

    static void describe(engine::Describer<Civilian>& d);
    void awake() override;
    void update() override;

  private:
    std::size_t next_ = 0;
};

// ---- pooled objects --------------------------------------------------------------------------

class ObjectPool final : public engine::Component {
  public:
    inline static engine::LiveInstance<ObjectPool> instance;
    std::vector<engine::PrefabRef> prefabs;  // pool index -> template
    int prewarm = 8;                         // objects made per pool when first run

    static void describe(engine::Describer<ObjectPool>& d);
    void awake() override;
    void start() override;
    void on_destroy() override;

    // An inactive pooled object of that index, activated at the pose; made when none is free.
    // Null for an unknown index.
    GameObject* spawn(int pool_index, Vec3 position, engine::Quat rotation);
    // Back to the pool: deactivated and kept for the next spawn of that index.
    void recycle(GameObject* object, int pool_index);
    std::size_t free_count(int pool_index) const;

  private:
    bool known(int pool_index);
    GameObject* make(int pool_index);

    std::vector<std::vector<engine::Weak<GameObject>>> free_;
    std::vector<int> warned_;   // indices already reported as unknown or unusable
    std::vector<bool> broken_;  // templates that failed to instantiate
};

class ShellEjection final : public engine::Component {
  public:
    int pool_index = 0;
    float lifetime = 2.0f;  // seconds of scaled time before it returns to its pool

    static void describe(engine::Describer<ShellEjection>& d);
    void on_enable() override;
    void update() override;

  private:
    double until_ = 0;
};

// ---- HUD -------------------------------------------------------------------------------------

class AmmoDisplay final : public engine::Component {
  public:
    FPSPlayer* player = nullptr;
    static void describe(engine::Describer<AmmoDisplay>& d);
    void update() override;  // "ammo / reserve" of the drawn weapon into the object's Text

  private:
    engine::Weak<ui::Text> text_;
    int shown_ammo_ = -1, shown_reserve_ = -1;
    bool written_ = false;
    bool warned_ = false;
};

class HealthDisplay final : public engine::Component {
  public:
    FPSPlayer* player = nullptr;
    static void describe(engine::Describer<HealthDisplay>& d);
    void update() override;  // whole health into the object's Text

  private:
    engine::Weak<ui::Text> text_;
    int shown_ = 0;
    bool written_ = false;
    bool warned_ = false;
};

// Registers every type above under its class name. Safe to call repeatedly.
void register_shooter_types();

}  // namespace shooter
