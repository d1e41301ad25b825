// The kit as level data places it: every type by name, references by id, the HUD reading
// the rig.

#include <nlohmann/json.hpp>

#include "platform/ui/text.hpp"
#include "range.hpp"

using namespace shootertest;

namespace {

// Ids tie the parts together, and some are used before the object that carries them appears, such
// as "cam" in the FPSPlayer and the weapons in the rack, so references must resolve whatever the
// order. The enemy stands 10 units ahead with a sight range of 5, and its 50 health equals the
// rifle's damage.
const char* kLevel = R"([
  {"id": "pools", "name": "KitPools",
   "components": [{"type": "ObjectPool", "prefabs": ["Shell"], "prewarm": 2}]},
  {"id": "rig", "name": "Player", "tag": "Player", "layer": 9,
   "components": [
     {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 2},
     {"type": "FPSPlayer", "camera": "cam", "health": 80, "walk_speed": 3}],
   "children": [
     {"id": "cam", "name": "Camera", "tag": "MainCamera", "position": [0, 1.6, 0],
      "components": [
        {"type": "Camera"},
        {"type": "PlayerWeapons", "weapons": ["pistol", "rifle"]}],
      "children": [
        {"id": "pistol", "name": "Pistol",
         "components": [{"type": "Weapon", "owned": false, "display_name": "Pistol"}]},
        {"id": "rifle", "name": "Rifle",
         "components": [{"type": "Weapon", "owned": true, "magazine": 20, "ammo": 20,
                         "reserve_ammo": 60, "damage": 50, "fire_interval": 0.1,
                         "shell_pool": 0, "shell_port": "port"}],
         "children": [{"id": "port", "name": "Port", "position": [0.1, 0, 0.3]}]}]}]},
  {"name": "Group", "children": [
     {"name": "Enemy", "layer": 13, "position": [0, 0, 10],
      "components": [
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 2},
        {"type": "EnemyAI", "health": 50, "sight_range": 5}]}]},
  {"name": "Walker", "tag": "Civil", "layer": 10, "position": [20, 0, 0],
   "components": [{"type": "Civilian", "walk_speed": 1, "path": [[20, 0, 0], [22, 0, 0]]}]},
  {"name": "Ammo", "components": [{"type": "Text"}, {"type": "AmmoDisplay", "player": "rig"}]},
  {"name": "Health", "components": [{"type": "Text"}, {"type": "HealthDisplay", "player": "rig"}]}
])";

TEST_F(KitRange, ALevelBuiltFromDataPlays) {
    // An empty list of roots means that the build failed, and the world's last error then says
    // why.
    auto roots = world.build(nlohmann::json::parse(kLevel), "level.json");
    ASSERT_FALSE(roots.empty()) << world.last_error();
    // The first frame lets the rack draw its weapon and the displays write their text.
    frames(1);
    auto text = [&](const char* name) { return world.find(name)->get_component<ui::Text>()->text; };
    EXPECT_EQ(text("Ammo"), "20 / 60");
    EXPECT_EQ(text("Health"), "80");
    // The pistol is first in the rack's list, so this also shows that the rack passes over it to
    // the rifle.
    EXPECT_FALSE(world.find_by_data_id("pistol")->active_self()) << "not owned, not drawn";

    auto* player = world.find("Player")->get_component<FPSPlayer>();
    GameObject* group = world.find("Group");
    player->input.fire_press = true;
    frames(1);
    // The 50 damage takes the enemy's 50 health to exactly 0, which counts as dead, and the
    // enemy's object leaves the group.
    EXPECT_EQ(group->child_count(), 0u) << "one rifle round kills the enemy";
    frames(1);  // the HUD reads in update, the rig fires after it
    EXPECT_EQ(text("Ammo"), "19 / 60");

    // 80 - 12.5 = 67.5, shown as 68. Rounding down would let a player with a fraction of a point
    // left read 0.
    player->apply_damage(12.5f, nullptr);
    frames(1);
    EXPECT_EQ(text("Health"), "68") << "whole points, rounded up";
}

TEST_F(KitRange, EveryPublicKitTypeIsRegisteredByItsClassName) {
    for (const char* name : {"FPSPlayer", "PlayerWeapons", "Weapon", "EnemyAI", "Civilian",
                             "ObjectPool", "ShellEjection", "AmmoDisplay", "HealthDisplay"}) {
        // The Stage constructor fills this global registry. Level data looks types up by these
        // strings, so renaming one breaks levels that use it.
        const auto* t = engine::TypeRegistry::global().find(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_TRUE(t->create) << name;
    }
    // Damageable is a base for components, not one that level data can place.
    EXPECT_EQ(engine::TypeRegistry::global().find("Damageable"), nullptr);
}

TEST_F(KitRange, HudWithoutATextSaysSoOnce) {
    testsupport::LogCapture log;
    Rig r = rig();
    GameObject* o = object("Hud", {});
    o->add_component<shooter::AmmoDisplay>()->player = r.player;
    // Several frames give the display several chances to repeat its message, yet one line is
    // expected.
    frames(5);
    int n = 0;
    for (const auto& l : log->lines())
        n += l.find("AmmoDisplay \"Hud\": no Text") != std::string::npos;
    EXPECT_EQ(n, 1);
}

}  // namespace
