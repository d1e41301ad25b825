#pragma once
// Thrown grenades and the combat HUD (crosshair, hit marker, damage direction, low-health
// overlay, kill count, minimap of the walls and houses around the player and of the enemies
// the player has seen, and an arrow on the minimap's rim toward the nearest of those).

#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"
#include "platform/ui/rect_layout.hpp"

namespace ui {
class Text;
class Image;
}  // namespace ui

namespace shooter {

class FPSPlayer;
using engine::GameObject;
using engine::Vec3;

// A pooled grenade: bounces off what it lands on, explodes when its fuse has burnt, and hurts
// every character within the radius that nothing solid shields. A bystander caught in it fails
// the mission, as a shot would.
class Grenade final : public engine::Component {
  public:
    int pool_index = 2;
    float fuse = 2.5f;    // seconds of scaled time from the throw
    float radius = 6;     // metres
    float damage = 160;   // at the centre, falling to a third at the edge
    float bounce = 0.4f;  // share of the speed kept off a bounce

    static void describe(engine::Describer<Grenade>& d);
    void on_enable() override;
    void update() override;
    void on_collision_enter(const engine::Contact& contact) override;
    void explode();

  private:
    bool armed_ = false;  // the fuse is lit from the first update after each throw
    double blow_at_ = 0;
};

class CombatHud final : public engine::Component {
  public:
    FPSPlayer* player = nullptr;
    GameObject* hit_marker = nullptr;
    GameObject* damage_indicator = nullptr;  // placed around the centre toward the hit
    GameObject* low_health = nullptr;        // full-screen overlay, stronger as health falls
    GameObject* kill_count = nullptr;        // its Text shows the kills
    GameObject* minimap = nullptr;  // its children: the player's marker, then enemy markers
    float minimap_range = 40;       // metres from the centre to the minimap's edge
    // Its children are the pieces of wall drawn on the minimap, laid over the same rectangle.
    GameObject* minimap_walls = nullptr;
    // Shown while the player knows of an enemy: its first child is placed on the minimap's rim
    // and turned toward the nearest one; its second child's Text says how many are left.
    GameObject* objective_arrow = nullptr;
    // Seconds without seeing a new enemy or being hit after which the nearest enemy left is
    // marked on the minimap, so the last one hiding is found (0: never).
    float reveal_after = 20;
    float low_health_below = 35;
    float indicator_radius = 140;  // pixels from the centre
    // The crosshair: its children are the marks around the centre, each pushed out along its
    // own direction while the player moves or fires, and tinted while an enemy is in the sights.
    GameObject* crosshair = nullptr;
    float crosshair_spread = 10;  // units the marks move out at full spread
    engine::Color crosshair_color{1, 1, 1, 0.9f};
    engine::Color crosshair_enemy_color{1, 0.15f, 0.1f, 1};
    GameObject* weapon_name = nullptr;    // its Text shows the drawn weapon's name
    GameObject* grenade_count = nullptr;  // its Text shows the grenades carried
    // Its Text says what "Use" would do ("E Open door"); off while nothing usable is in reach.
    GameObject* use_prompt = nullptr;
    std::string use_key = "E";  // a touch screen shows its Use button's name instead

    static void describe(engine::Describer<CombatHud>& d);
    void update() override;

  private:
    struct Footprint {
        float x0, z0, x1, z1;
    };
    void update_minimap(FPSPlayer& p);
    void spot_enemies(FPSPlayer& p);
    void gather_walls();
    void update_walls(FPSPlayer& p, float scale);
    void update_arrow(FPSPlayer& p, float half);

    const void* walls_of_ = nullptr;  // the level (its walkable grid) the footprints are of
    std::vector<Footprint> walls_;
    double quiet_since_ = 0;  // last time an enemy was newly seen or the player was hit
    int spotted_count_ = 0;
    std::string left_text_;
    void update_crosshair(FPSPlayer& p, double now);
    void update_labels(FPSPlayer& p);

    int shown_kills_ = -1;
    double next_spot_ = 0;
    std::string kill_text_;
    // The crosshair marks where scene data put them, taken at the first update.
    std::vector<ui::Vec2> cross_rest_;
    float spread_ = 0;  // 0..1, eased toward what the player does
    bool cross_red_ = false;
    bool cross_tinted_ = false;
    const void* shown_weapon_ = nullptr;
    int shown_grenades_ = -1;
    const char* shown_verb_ = nullptr;
    bool shown_touch_ = false;
};

}  // namespace shooter
