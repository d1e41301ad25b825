#pragma once
// Thrown grenades and the combat HUD (crosshair, hit marker, damage direction, low-health
// overlay, kill count, minimap of the player and the enemies the player has seen).

#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"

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
    float low_health_below = 35;
    float indicator_radius = 140;  // pixels from the centre

    static void describe(engine::Describer<CombatHud>& d);
    void update() override;

  private:
    void update_minimap(FPSPlayer& p);
    void spot_enemies(FPSPlayer& p);

    int shown_kills_ = -1;
    double next_spot_ = 0;
    std::string kill_text_;
};

}  // namespace shooter
