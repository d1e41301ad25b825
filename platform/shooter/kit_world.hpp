#pragma once
// What the kit keeps per world: the live player rigs (so characters never search the scene
// for the player), a stagger counter for the characters' sight checks, and a fixed-seed random
// source for worlds that run without device services.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/device/device.hpp"
#include "platform/device/random.hpp"
#include "platform/device/system.hpp"
#include "platform/engine/world.hpp"

namespace shooter {

class FPSPlayer;
class EnemyAI;
class NavGrid;
class Door;

// The latest gunshot, for everyone within earshot.
struct Gunfire {
    engine::Vec3 at;
    double time = -1e9;
    bool by_player = false;
};

class KitWorld {
  public:
    explicit KitWorld(engine::World& world) : world_(world) {}

    // Rigs join while enabled on an active object and leave when disabled.
    void add_player(FPSPlayer* p) {
        if (std::find(players_.begin(), players_.end(), p) == players_.end()) players_.push_back(p);
    }
    void remove_player(FPSPlayer* p) {
        players_.erase(std::remove(players_.begin(), players_.end(), p), players_.end());
    }
    // The first live rig, or null.
    FPSPlayer* player() const { return players_.empty() ? nullptr : players_.front(); }

    // The active level's walkable grid, or null.
    void set_nav(NavGrid* g) { nav_ = g; }
    void clear_nav(NavGrid* g) {
        if (nav_ == g) nav_ = nullptr;
    }
    NavGrid* nav() const { return nav_; }

    void report_gunfire(engine::Vec3 at, double time, bool by_player) {
        gunfire_ = {at, time, by_player};
        if (by_player) player_gunfire_ = gunfire_;
    }
    const Gunfire& last_gunfire() const { return gunfire_; }
    const Gunfire& last_player_gunfire() const { return player_gunfire_; }

    // Live enemy characters, for the HUD's minimap (they join while enabled).
    void add_enemy(EnemyAI* e) {
        if (std::find(enemies_.begin(), enemies_.end(), e) == enemies_.end()) enemies_.push_back(e);
    }
    void remove_enemy(EnemyAI* e) {
        enemies_.erase(std::remove(enemies_.begin(), enemies_.end(), e), enemies_.end());
    }
    const std::vector<EnemyAI*>& enemies() const { return enemies_; }

    // Doors and gates of the active level (they join while enabled).
    void add_door(Door* d) {
        if (std::find(doors_.begin(), doors_.end(), d) == doors_.end()) doors_.push_back(d);
    }
    void remove_door(Door* d) {
        doors_.erase(std::remove(doors_.begin(), doors_.end(), d), doors_.end());
    }
    const std::vector<Door*>& doors() const { return doors_; }

    // What the HUD reports: enemies the player has put down, and when a shot of theirs last hit
    // a character (the hit marker).
    void count_kill() { ++kills_; }
    // A mission starts with nothing counted: the world, and this service, outlive its scene.
    void start_mission() {
        kills_ = 0;
        last_hit_ = -1e9;
    }
    int kills() const { return kills_; }
    void mark_hit(double time) { last_hit_ = time; }
    double last_hit() const { return last_hit_; }

    // Where the mission wants the player to go now (an extraction point), when somewhere: the
    // HUD's pointer shows it and the autoplay player heads there. Set by the level's content.
    void set_objective(engine::Vec3 at) {
        objective_ = at;
        has_objective_ = true;
    }
    void clear_objective() { has_objective_ = false; }
    bool objective(engine::Vec3& at) const {
        if (has_objective_) at = objective_;
        return has_objective_;
    }
    // How a sound made at `at` reaches the player's ears: fainter with distance (half as loud
    // 10 m away), and to the side it comes from. Full and centred without a player.
    device::SoundPlacement hear(engine::Vec3 at, int priority) const;

    // 0..1, spread evenly over successive callers, so characters placed together do not all
    // cast their sight rays in the same frame.
    double next_stagger() {
        constexpr double kGolden = 0.6180339887498949;
        stagger_ += kGolden;
        stagger_ -= static_cast<double>(static_cast<std::int64_t>(stagger_));
        return stagger_;
    }

    // The device's seeded source when the world has one; a fixed seed otherwise, so runs
    // without device services still repeat.
    device::Random& random() { return world_.has_device() ? world_.device().random() : fallback_; }

  private:
    engine::World& world_;
    std::vector<FPSPlayer*> players_;
    double stagger_ = 0;
    NavGrid* nav_ = nullptr;
    std::vector<EnemyAI*> enemies_;
    std::vector<Door*> doors_;
    int kills_ = 0;
    double last_hit_ = -1e9;
    engine::Vec3 objective_;
    bool has_objective_ = false;
    Gunfire gunfire_, player_gunfire_;
    device::Random fallback_{0x5eedu};
};

}  // namespace shooter
