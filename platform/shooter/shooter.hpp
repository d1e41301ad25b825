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
//   Door, Lever     what "Use" opens and pulls (door.hpp)
//
// Bullets are ray casts from the main camera along its forward axis. What the kit needs from
// the mission layer above it is one call, reached through the MissionLink service: when the
// player dies, or a shot hits an object tagged "Civil", the kit calls the registered
// MissionReceiver's levelfail() and then sets the game time scale to 0.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device/log.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"
#include "platform/physics/layers.hpp"
#include "platform/shooter/motor.hpp"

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
    // levelfail() on the receiver (when there is one), then game time scale 0. `reason` is
    // what the player is told ("You were killed"); the receiver reads it as failure_reason().
    void report_failure(std::string reason);
    const std::string& failure_reason() const { return reason_; }
    void start_mission() { reason_.clear(); }

  private:
    engine::World& world_;
    MissionReceiver* receiver_ = nullptr;
    std::string reason_;
};

// What the player is told when a mission is lost.
inline constexpr const char* kReasonKilled = "You were killed";
inline constexpr const char* kReasonCivilian = "You shot a civilian";
inline constexpr const char* kReasonGrenadeCivilian = "Your grenade hit a civilian";

// ---- input -----------------------------------------------------------------------------------

// What the rig reads each frame; the game's input mapping writes it before the rig acts
// (the rig moves, looks and fires in late_update).
// Presses (fire_press, reload_press, jump_press, select_*) are consumed by the rig each frame;
// holds and axes stay as written until the mapping writes them again.
struct PlayerInput {
    float move_x = 0, move_y = 0;  // -1..1, strafe and forward
    float look_x = 0, look_y = 0;  // look deltas, degrees scaled by look_speed
    bool fire_hold = false;  // fire at the weapon's cadence, whatever kind it is (assisted fire)
    bool fire_press = false;
    bool fire_down = false;  // the Fire button is held: automatic weapons keep firing
    bool reload_press = false;
    bool jump_press = false;
    bool grenade_press = false;
    bool use_press = false;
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
    float jump_speed = 4.5f;     // upward speed of a jump, metres per second
    float crouch_height = 1.1f;  // capsule height while crouched
    float crouch_factor = 0.5f;  // walking speed while crouched
    int grenades = 3;            // grenades carried
    int grenade_pool = 2;        // pool index of the grenade template
    float throw_speed = 14;      // metres per second
    float use_reach = 3;         // metres: what "Use" can act on
    float stride = 2.0f;         // metres walked on the ground per "footstep" sound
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
    bool crouched() const { return crouched_; }
    // Walked (or sprinted) this frame: harder to hit.
    bool moving() const { return moving_; }
    // What "Use" would act on now, as the HUD's prompt says it ("Open door"); null for nothing.
    const char* use_verb_in_view() const;
    // Where the latest damage came from, and when (scaled seconds).
    Vec3 last_damage_from() const { return last_damage_from_; }
    double last_damage_time() const { return last_hit_; }
    bool grounded() const { return motor_.grounded(); }
    CharacterMotor& motor() { return motor_; }

    void late_update() override;
    void awake() override;
    void on_enable() override;
    void on_disable() override;

  private:
    void walk(float dt);
    void look();
    void crouch(bool down);
    void use_weapons();
    void throw_grenade();
    void use_facing();
    void zoom(bool on);
    void footsteps(float walked);

    CharacterMotor motor_;
    float walked_ = 0;  // metres walked since the last footstep
    bool crouched_ = false;
    bool moving_ = false;
    Vec3 last_damage_from_;
    float stand_height_ = -1;  // the collider's height and the camera's height when standing
    float stand_camera_y_ = 0;
    float base_fov_ = -1;  // the camera's field of view unzoomed
    bool restarting_ = false;
    float pitch_ = 0;
    bool shaken_ = false;       // the camera was turned off its pitch by a blast last frame
    double last_hit_ = -1e9;    // scaled time of the latest damage
    engine::Quat camera_base_;  // the camera's local rotation at pitch 0
    GameObject* camera_based_on_ = nullptr;  // the camera object camera_base_ was taken from
    mutable engine::Weak<PlayerWeapons> weapons_;
    device::LogOnce warned_camera_;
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
    bool automatic = false;      // keeps firing while the Fire button is held
    std::string sound;           // played at each shot
    float zoom_fov = 0;          // camera field of view while zoomed (0: this weapon has no zoom)
    GameObject* muzzle_flash = nullptr;  // shown for a moment at each shot
    GameObject* tracer = nullptr;        // stretched from the muzzle to where the shot struck
    int impact_pool = -1;                // pool index of impact marks, -1 none
    float range = 200;
    int shell_pool = 0;                // pool index of its shell casings, -1 none
    GameObject* shell_port = nullptr;  // where shells leave the weapon

    static void describe(engine::Describer<Weapon>& d);

    bool reloading() const { return reload_left_ > 0; }
    // One trigger step with this frame's input: fires once on fire_press, repeatedly at
    // fire_interval while fire_hold (or, automatic, while fire_down); reloads when empty or asked.
    // Returns shots fired.
    int trigger(const PlayerInput& in, GameObject* shooter_object);
    void reload();
    std::uint64_t shots_fired() const { return shots_; }
    // Where the latest shot struck something.
    Vec3 last_hit_point() const { return last_hit_point_; }

    void update() override;      // reload timer
    void on_disable() override;  // holstering abandons a reload

  private:
    bool shoot(GameObject* shooter_object);
    void hit(GameObject* object, GameObject* source);
    void eject_shell();
    void show_effects(Vec3 from, Vec3 to, bool struck, Vec3 normal);
    void finish_reload();
    double next_shot_at_ = 0;  // scaled time
    float reload_left_ = 0;
    std::uint64_t shots_ = 0;
    Vec3 last_hit_point_;
    double effects_until_ = 0;  // scaled time the flash and tracer go out
    device::LogOnce warned_camera_;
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
    enum class State { Idle, Approach, Shoot, Dead, Cover, Search };

    float health = 100;
    float sight_range = 40;        // sees the player within this distance with a clear line
    float view_angle = 120;        // degrees, the whole cone ahead of it
    float hearing_range = 30;      // hears the player's shots within this distance
    float reaction_time = 0.5f;    // seconds from first noticing the player to the first shot
    float attack_range = 18;       // stops and shoots within this distance
    float move_speed = 2.5f;       // units per second
    float fire_interval = 1.2f;    // seconds between shots
    float hit_chance = 0.3f;       // 0..1 per shot at close range on a still target
    float close_range = 10;        // accuracy falls beyond this distance...
    float far_accuracy = 0.35f;    // ...to this share of hit_chance at sight_range
    float moving_accuracy = 0.6f;  // share of the chance left when the player moves
    float damage = 5;              // per hit on the player
    float eye_height = 1.6f;
    float think_interval = 0.2f;  // seconds between line-of-sight checks
    float cover_radius = 0;       // looks for low cover this close (0: never takes cover)
    float peek_time = 1.6f;       // seconds up, shooting, then as long down behind cover
    float body_time = 6;          // seconds a dead body lies before it is removed

    static void describe(engine::Describer<EnemyAI>& d);

    State state() const { return state_; }
    bool dead() const override { return state_ == State::Dead; }
    bool sees_player() const { return sees_player_; }
    // What its body shows: down behind cover, and the scaled times of its latest shot and of
    // the latest hit it took.
    bool crouched() const { return crouched_; }
    double last_shot_time() const { return last_shot_at_; }
    double last_hit_time() const { return last_hit_at_; }
    // The player has had it in view (the minimap shows it from then on).
    bool spotted() const { return spotted_; }
    void mark_spotted() { spotted_ = true; }
    void apply_damage(float amount, GameObject* source) override;
    void on_enable() override;
    void on_disable() override;
    void awake() override;
    void start() override;
    void update() override;

  private:
    void die();
    void fall(float dt);
    bool line_of_sight(const FPSPlayer& player, Vec3 eye, Vec3 target) const;
    bool in_view(Vec3 eye, Vec3 target) const;
    void face(Vec3 flat_direction);
    // False when the walkable grid knows no way there (it then heads straight for it).
    bool walk_to(Vec3 goal, float dt);
    void set_state(State s, double now);
    void open_doors_ahead(Vec3 feet, Vec3 ahead);
    void shoot(FPSPlayer& player, Vec3 eye, Vec3 target, float reach);
    void crouch(bool down);
    bool pick_cover(Vec3 target);

    State state_ = State::Idle;
    KitWorld* kit_ = nullptr;
    CharacterMotor motor_;
    double next_think_ = 0;
    double next_shot_ = 0;
    double react_at_ = 0;
    double replan_at_ = 0;
    double heard_at_ = -1e9;  // time of the last gunshot it took notice of
    double peek_at_ = 0;
    double died_at_ = 0;
    double cover_by_ = 0;     // it should be behind its cover by then, or it gives the cover up
    double stand_until_ = 0;  // no cover sought before then: it shoots from where it stands
    int restless_ = 0;        // fight-state changes since its last shot
    double last_shot_at_ = -1e9;
    double last_hit_at_ = -1e9;
    bool sees_player_ = false;
    bool spotted_ = false;
    bool engaged_ = false;  // has noticed the player (seen or heard) since it last lost them
    bool has_cover_ = false;
    bool crouched_ = false;
    bool moving_ = false;
    float walked_ = 0;  // metres walked since the last footstep
    Vec3 last_damage_from_;
    float stand_height_ = -1;
    Vec3 last_known_;
    Vec3 cover_;
    Vec3 path_goal_;
    std::vector<Vec3> path_;
    std::size_t path_next_ = 0;
};

class Civilian final : public engine::Component {
  public:
    float walk_speed = 1.0f;
    float flee_speed = 3.5f;
    float hearing_range = 30;  // runs from gunfire this close
    float flee_time = 5;       // seconds it runs
    std::vector<Vec3> path;    // world points walked in a loop; empty: stands still

    static void describe(engine::Describer<Civilian>& d);
    void awake() override;
    void update() override;
    bool fleeing() const { return flee_until_ > 0; }

  private:
    std::size_t next_ = 0;
    CharacterMotor motor_;
    double heard_at_ = -1e9;
    double flee_until_ = 0;
    Vec3 flee_dir_;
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
    device::LogOnce warned_;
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
    device::LogOnce warned_;
};

// Registers every type above under its class name. Safe to call repeatedly.
void register_shooter_types();

}  // namespace shooter
