// Grenades, "Use", the sniper's zoom and the combat HUD, on the shooting range.

#include "platform/shooter/combat.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/shooter/door.hpp"
#include "platform/shooter/nav_grid.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_layout.hpp"
#include "platform/ui/text.hpp"
#include "range.hpp"

using namespace shootertest;

namespace {

// Plays out short fights in a simulated scene and reads back what they did to targets, enemies,
// the camera and the HUD. A test builds its objects first and sets their fields before the first
// frame runs, then writes to the player's input, steps the world and checks the outcome. Press
// inputs are written again for each action, while hold inputs stay as they were set until the test
// clears them. Each HUD test wires up just the widgets it checks.
struct BlastCase {
    std::string name{};
    Vec3 target{};
    bool wall_between = false;
    bool hurt = false;
};

// Every case gets a fresh stage, so no wall or victim carries over to the next one. The grenade is
// placed rather than thrown, and the victims stand along +x, which leaves distance and cover as
// the only differences.
TEST(Grenades, HurtEveryoneInTheRadiusThatNothingShields) {
    const BlastCase cases[] = {
        {.name = "beside it", .target = {2, 0, 0}, .hurt = true},
        {.name = "at the edge", .target = {5.5f, 0, 0}, .hurt = true},
        {.name = "out of the radius", .target = {7, 0, 0}},
        {.name = "behind a wall", .target = {3, 0, 0}, .wall_between = true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        GameObject* victim = s.body("Victim", c.target);
        auto* t = victim->add_component<Target>();
        // The wall stands halfway to the victim at 3 m and reaches from the floor to 3 m up, so it
        // cuts the straight line from the grenade at any height of the body.
        if (c.wall_between) s.box("Wall", {1.5f, 1.5f, 0}, {0.3f, 3, 4});
        GameObject* g = s.object("Grenade", {0, 0.3f, 0}, physics::layer::kShell);
        g->add_component<physics::SphereCollider>()->radius = 0.08f;
        auto* grenade = g->add_component<shooter::Grenade>();
        grenade->radius = 6;
        grenade->damage = 150;
        grenade->fuse = 1;
        // At 60 frames a second, 55 frames are about 0.92 s and the 10 after them make 1.08 s, so
        // the two checks sit on either side of the one-second fuse.
        s.frames(55);
        EXPECT_EQ(t->hits, 0) << "the fuse is still burning";
        s.frames(10);
        EXPECT_EQ(t->hits, c.hurt ? 1 : 0);
        if (c.hurt) {
            EXPECT_LE(t->taken, 150.0f);
            // The lower bound also holds for the victim at 5.5 m. A straight fall to zero at the 6
            // m radius would leave 150 * (1 - 5.5 / 6) = 12.5 there, so damage has to fade more
            // gently than that.
            EXPECT_GE(t->taken, 50.0f);
        }
    }
}

// Characters do not shield each other from a blast: two enemies in a line both take damage,
// and the nearer one more.
TEST_F(KitRange, TwoEnemiesInALineInABlastBothTakeDamageTheNearerMore) {
    // Both stand on the +x axis from the grenade, so the nearer one is squarely in the way of the
    // farther one, and both are inside the 6 m radius.
    EnemyAI* nearer = enemy({1.5f, 0, 0});
    EnemyAI* farther = enemy({3.5f, 0, 0});
    GameObject* g = object("Grenade", {0, 0.3f, 0}, physics::layer::kShell);
    g->add_component<physics::SphereCollider>()->radius = 0.08f;
    auto* grenade = g->add_component<shooter::Grenade>();
    grenade->radius = 6;
    grenade->damage = 60;  // kills neither
    grenade->fuse = 0.5f;
    // One second is twice the fuse, so the blast is over before health is read.
    world.run_for(1);
    EXPECT_LT(nearer->health, 100);
    EXPECT_LT(farther->health, 100) << "the nearer enemy shielded the farther one";
    EXPECT_LT(nearer->health, farther->health);
}

TEST_F(KitRange, AThrownGrenadeFliesLandsAndABystanderInItFailsTheMission) {
    GameObject* holder = object("Pool", {});
    auto* pool = holder->add_component<shooter::ObjectPool>();
    pool->prefabs = {engine::PrefabRef{"Shell"}, engine::PrefabRef{"Impact"},
                     engine::PrefabRef{"Grenade"}};
    pool->prewarm = 1;
    Rig r = rig();
    r.player->grenades = 1;
    GameObject* civ = body("Bystander", {0, 0, 9}, physics::layer::kCivil);
    civ->set_tag(shooter::kCivilTag);
    frames(2);
    r.player->input.grenade_press = true;
    frames(1);
    // The grenade is spent in the very frame of the press, not when it lands or bursts.
    EXPECT_EQ(r.player->grenades, 0);
    r.player->input.grenade_press = true;  // none left
    frames(1);
    // Three seconds must cover the flight, the landing and the rest of the fuse, since the failure
    // is reported by the blast.
    world.run_for(3);
    EXPECT_EQ(receiver.fails, 1) << "the blast reached the bystander";
}

TEST_F(KitRange, UseActsOnWhatThePlayerFacesWithinReach) {
    Rig r = rig();
    GameObject* lever = box("Lever", {0, 1.6f, 2}, {0.5f, 0.5f, 0.5f});
    int pulled = 0;
    lever->add_component<ui::Button>()->on_clicked.add([&] { ++pulled; });
    GameObject* far_lever = box("FarLever", {3, 1.6f, 8}, {0.5f, 0.5f, 0.5f});
    // The far lever adds 100 and the near one adds 1, so the total tells which was pulled and how
    // often: 1 can only mean the near one, once.
    far_lever->add_component<ui::Button>()->on_clicked.add([&] { pulled += 100; });
    frames(1);
    r.player->input.use_press = true;
    frames(1);
    EXPECT_EQ(pulled, 1);
    lever->set_active(false);
    r.root->transform().set_rotation(Quat::look_rotation({3, 0, 6}));
    r.player->input.use_press = true;
    frames(1);
    EXPECT_EQ(pulled, 1) << "beyond use_reach";
}

TEST_F(KitRange, TheSniperZoomsWhileZoomIsHeld) {
    Rig r = rig({0, 0, 0}, {true, true});
    r.guns[1]->zoom_fov = 20;
    auto* cam = r.camera->get_component<engine::Camera>();
    // Read before any frame has run, so it is the camera's own setting and not one the player has
    // already changed.
    const float normal = cam->field_of_view;
    frames(1);
    r.player->input.zoom_hold = true;
    frames(2);
    EXPECT_EQ(cam->field_of_view, normal) << "the first weapon has no zoom";
    // The zoom is still held from before and is not set again, so switching to a weapon that has
    // one must be enough to narrow the view.
    r.player->input.select_weapon = 1;
    frames(2);
    EXPECT_EQ(cam->field_of_view, 20);
    r.player->input.zoom_hold = false;
    frames(1);
    // Exact equality after a single frame leaves no room for a view that is still easing back.
    EXPECT_EQ(cam->field_of_view, normal);
}

TEST_F(KitRange, TheHudMarksHitsCountsKillsAndMapsSeenEnemies) {
    Rig r = rig();
    // At 60 damage against 100 health the first shot leaves 40 and the second kills, so one enemy
    // yields both a plain hit and a kill.
    r.gun()->damage = 60;
    r.gun()->fire_interval = 0;
    EnemyAI* e = enemy({0, 0, 10});
    e->health = 100;
    e->sight_range = 0;
    enemy({30, 0, -30})->sight_range = 0;  // behind the player: never seen
    GameObject* canvas = object("Canvas", {});
    GameObject* marker = object("HitMarker", {}, 0, canvas);
    GameObject* kills = object("Kills", {}, 0, canvas);
    kills->add_component<ui::Text>();
    GameObject* map = object("Minimap", {}, 0, canvas);
    map->add_component<ui::RectLayout>()->size = {200, 200};
    object("PlayerMark", {}, 0, map);
    // The HUD is handed only the map object, so it has to find these marks among the map's
    // children. There is one for each enemy, so the second stays hidden because its enemy was
    // never seen, not for want of a mark.
    GameObject* blip1 = object("EnemyMark", {}, 0, map);
    GameObject* blip2 = object("EnemyMark", {}, 0, map);
    blip1->add_component<ui::RectLayout>();
    blip2->add_component<ui::RectLayout>();
    auto* hud = canvas->add_component<shooter::CombatHud>();
    hud->player = r.player;
    hud->hit_marker = marker;
    hud->kill_count = kills;
    hud->minimap = map;
    hud->minimap_range = 20;
    frames(20);
    EXPECT_TRUE(blip1->active_self()) << "the enemy ahead was seen";
    // Half of the 200 px map covers 20 m, which makes 5 px a metre, so 10 m ahead lies 50 px above
    // the centre.
    EXPECT_NEAR(blip1->get_component<ui::RectLayout>()->position.y, 50, 1) << "10 m ahead of 20";
    EXPECT_FALSE(blip2->active_self()) << "the one behind was not";

    r.press();
    frames(2);
    EXPECT_TRUE(marker->active_self());
    // The marker is a brief flash: visible 2 frames after the press, it must be gone by frame 14,
    // under a quarter of a second.
    frames(12);
    EXPECT_FALSE(marker->active_self());
    r.press();
    frames(2);
    EXPECT_EQ(kills->get_component<ui::Text>()->text, "Kills: 1");
    EXPECT_FALSE(blip1->active_self()) << "the dead leave the map";
}

// The minimap, heading up: a wall ahead is drawn ahead and the pieces turn with the player; a
// wall far beyond the range is not drawn, and a long one is cut to the map. The pointer on the
// rim turns toward the nearest enemy the player knows of, and after a quiet spell the nearest
// one left is marked, so the last one hiding can be found.
TEST_F(KitRange, MinimapDrawsTheWallsAroundAndPointsTowardTheNearestEnemyLeft) {
    Rig r = rig();
    box("WallAhead", {0, 1.5f, 8}, {6, 3, 0.4f});
    box("LongWall", {-10, 1.5f, 0}, {0.4f, 3, 400});
    box("FarWall", {0, 1.5f, 300}, {6, 3, 0.4f});
    box("Kerb", {5, 0.1f, 0}, {2, 0.2f, 2});  // too low to be a wall
    object("Level", {})->add_component<shooter::NavGrid>()->size = {60, 0, 60};
    // It is 50 m away (30 and 40 along the axes), well outside the map's 20 m, so the pointer has
    // to work for enemies the map cannot show.
    EnemyAI* hidden = enemy({-30, 0, -40});  // behind the player, never seen
    hidden->sight_range = 0;
    GameObject* canvas = object("Canvas", {});
    GameObject* map = object("Minimap", {}, 0, canvas);
    map->add_component<ui::RectLayout>()->size = {200, 200};
    object("PlayerMark", {}, 0, map);
    GameObject* walls = object("Walls", {}, 0, canvas);
    std::vector<GameObject*> pieces;
    // The pieces start hidden, so one found active was switched on by the HUD. Six are more than
    // the two walls expected, so a wall drawn by mistake would raise the count.
    for (int i = 0; i < 6; ++i) {
        pieces.push_back(object("WallMark", {}, 0, walls));
        pieces.back()->add_component<ui::RectLayout>();
        pieces.back()->set_active(false);
    }
    GameObject* arrow = object("Arrow", {}, 0, canvas);
    // The pointer must be added before the text, because the label is read further down as the
    // arrow's second child.
    GameObject* pointer = object("Pointer", {}, 0, arrow);
    pointer->add_component<ui::RectLayout>();
    object("Left", {}, 0, arrow)->add_component<ui::Text>();
    auto* hud = canvas->add_component<shooter::CombatHud>();
    hud->player = r.player;
    hud->minimap = map;
    hud->minimap_range = 20;
    hud->minimap_walls = walls;
    hud->objective_arrow = arrow;
    hud->reveal_after = 10;
    frames(3);

    // Collects the active pieces in the order they were created. Which piece stands for which wall
    // is left open, so callers sort by position before they index.
    auto drawn = [&] {
        std::vector<ui::RectLayout*> out;
        for (GameObject* p : pieces)
            if (p->active_self()) out.push_back(p->get_component<ui::RectLayout>());
        return out;
    };
    auto ahead = drawn();
    ASSERT_EQ(ahead.size(), 2u) << "the wall ahead and the long one, cut; not the far wall or kerb";
    std::sort(ahead.begin(), ahead.end(),
              [](auto* a, auto* b) { return a->position.x > b->position.x; });
    EXPECT_NEAR(ahead[0]->position.x, 0, 0.5f);
    EXPECT_NEAR(ahead[0]->position.y, 40, 0.5f) << "8 m ahead at 5 px a metre";
    // The wall is 6 m wide, and 6 * 5 = 30 px.
    EXPECT_NEAR(ahead[0]->size.x, 30, 0.5f);
    EXPECT_NEAR(ahead[1]->position.x, -50, 0.5f) << "10 m to the left";
    // The limit comes to 140.5 px, while the whole 400 m wall would take 2000 px.
    EXPECT_LE(ahead[1]->size.y, 2 * 0.7f * 20 * 5 + 0.5f) << "cut to the map";

    // Turned to face the wall on the left (+x is right when facing +z).
    r.root->transform().set_rotation(engine::Quat::look_rotation({-1, 0, 0}));
    frames(2);
    auto turned = drawn();
    ASSERT_EQ(turned.size(), 2u);
    std::sort(turned.begin(), turned.end(),
              [](auto* a, auto* b) { return a->position.y > b->position.y; });
    // Facing -x, world -x maps to up on the map and world +z to the right, so the walls at 10 m
    // and 8 m land at 50 px up and 40 px right.
    EXPECT_NEAR(turned[0]->position.y, 50, 0.5f) << "the long wall is now ahead";
    EXPECT_NEAR(turned[1]->position.x, 40, 0.5f) << "and the other on the right";
    EXPECT_FALSE(arrow->active_self()) << "no enemy known yet";

    // The spell is set to 10 s, so the extra half second puts the check just past it.
    world.run_for(10.5);
    EXPECT_TRUE(hidden->spotted()) << "marked after the quiet spell";
    ASSERT_TRUE(arrow->active_self());
    EXPECT_EQ(arrow->children()[1]->get_component<ui::Text>()->text, "1 enemy left");
    // Facing -x, the enemy at (-30, -40) is ahead and to the left.
    const auto at = pointer->get_component<ui::RectLayout>()->position;
    EXPECT_GT(at.y, 0);
    EXPECT_LT(at.x, 0);
    // The enemy is 30 m ahead and 40 m to the left, about 53 degrees left of straight ahead. Only
    // the direction is compared, within roughly one degree, so the size of the rim does not matter
    // here.
    EXPECT_NEAR(std::atan2(-at.x, at.y), std::atan2(40.0f, 30.0f), 0.02f);
}

TEST_F(KitRange, TheCrosshairSpreadsAndTurnsRedAndTheLabelsFollowTheRig) {
    Rig r = rig({0, 0, 0}, {true, true});
    r.gun()->display_name = "Pistol";
    r.guns[1]->display_name = "SMG";
    r.gun()->fire_interval = 0;
    r.player->grenades = 2;
    GameObject* canvas = object("Canvas", {});
    GameObject* cross = object("Crosshair", {}, 0, canvas);
    GameObject* up = object("Up", {}, 0, cross);
    // The resting place, 10 px from the centre, is what the spread is added to: fully open is 10 +
    // 10 = 20, and closed is 10 again.
    up->add_component<ui::RectLayout>()->position = {0, 10};
    up->add_component<ui::Image>();
    auto label = [&](const char* name) {
        GameObject* o = object(name, {}, 0, canvas);
        o->add_component<ui::Text>();
        return o;
    };
    GameObject* name = label("WeaponName");
    GameObject* grenades = label("Grenades");
    GameObject* prompt = label("UsePrompt");
    auto* hud = canvas->add_component<shooter::CombatHud>();
    hud->player = r.player;
    hud->crosshair = cross;
    hud->crosshair_spread = 10;
    hud->weapon_name = name;
    hud->grenade_count = grenades;
    hud->use_prompt = prompt;
    auto text = [](GameObject* o) { return o->get_component<ui::Text>()->text; };
    auto colour = [&] { return up->get_component<ui::Image>()->color; };
    auto spread = [&] { return up->get_component<ui::RectLayout>()->position.y; };

    frames(2);
    EXPECT_EQ(text(name), "Pistol");
    EXPECT_EQ(text(grenades), "Grenades 2");
    EXPECT_FALSE(prompt->active_self()) << "nothing to use in reach";
    EXPECT_EQ(spread(), 10);
    EXPECT_EQ(colour(), hud->crosshair_color);

    r.press();
    frames(2);  // the shot goes off after the HUD's update; the next frame shows it
    EXPECT_EQ(spread(), 20) << "a shot opens it all the way";
    frames(30);
    EXPECT_EQ(spread(), 10) << "and it closes as the aim settles";

    // A body on the enemy layer is enough to turn the crosshair; no EnemyAI is added to it here.
    GameObject* e = body("Enemy", {0, 0, 8}, shooter::kEnemyLayer);
    frames(1);
    EXPECT_EQ(colour(), hud->crosshair_enemy_color) << "an enemy in the sights";
    // The enemy has to go before the colour is checked again, and the door then fills the view at
    // 2 m to bring up the prompt.
    e->set_active(false);
    GameObject* door = box("Door", {0, 1.6f, 2}, {1, 2, 0.1f});
    door->add_component<shooter::Door>();
    r.player->input.select_weapon = 1;
    // The count is written directly, with no throw, so the label has to follow the player's
    // current number.
    r.player->grenades = 1;
    frames(2);
    EXPECT_EQ(colour(), hud->crosshair_color);
    EXPECT_EQ(text(name), "SMG");
    EXPECT_EQ(text(grenades), "Grenades 1");
    ASSERT_TRUE(prompt->active_self());
    EXPECT_EQ(text(prompt), "E Open door");
}

}  // namespace
