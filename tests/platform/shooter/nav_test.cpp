// The walkable grid: paths go around what stands in the way and never through it, an enemy
// that heard the player behind a wall walks around the wall to find them, and enemies that see
// the player in a small built-up range get to where they can shoot and do.

#include <vector>

#include "platform/shooter/nav_grid.hpp"
#include "range.hpp"

using namespace shootertest;
using State = EnemyAI::State;

namespace {

struct NavRange : KitRange {
    shooter::NavGrid* grid = nullptr;
    NavRange() {
        GameObject* level = object("Level", {0, 0, 0});
        grid = level->add_component<shooter::NavGrid>();
        grid->size = {60, 0, 60};
        // A long wall across the middle with a gap at its east end, and a crate.
        box("Wall", {-4, 1.5f, 0}, {40, 3, 0.3f});
        box("Crate", {-8, 0.5f, -8}, {2, 1, 2});
        box("Kerb", {0, 0.1f, -15}, {20, 0.2f, 1});  // low enough to step over
    }
};

TEST_F(NavRange, PathsGoAroundObstaclesAndStepOverLowOnes) {
    std::vector<Vec3> path;
    ASSERT_TRUE(grid->find_path({0, 0, -5}, {0, 0, 5}, path));
    ASSERT_FALSE(path.empty());
    EXPECT_NEAR(path.back().z, 5, 1e-4f);
    Vec3 from{0, 0, -5};
    bool east_of_wall = false;
    for (const Vec3& p : path) {
        EXPECT_TRUE(grid->clear_line(from, p)) << "segment to " << p.x << ", " << p.z;
        if (p.x > 16) east_of_wall = true;
        from = p;
    }
    EXPECT_TRUE(east_of_wall) << "through the gap";

    EXPECT_FALSE(grid->walkable({-8, 0, -8})) << "the crate";
    EXPECT_TRUE(grid->walkable({0, 0, -15})) << "the kerb";
    EXPECT_FALSE(grid->find_path({0, 0, -5}, {-8, 0, -8}, path)) << "into the crate";
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(grid->find_path({0, 0, -5}, {500, 0, 0}, path)) << "off the grid";
}

// A walker whose capsule touches a wall stands in a blocked cell; the way on starts on its own
// side of the wall, even where the first open cell in scan order lies beyond it.
TEST_F(NavRange, AWalkerPressedAgainstAWallStartsOnItsOwnSide) {
    box("ThinWall", {0, 1.5f, 20.3f}, {20, 3, 0.2f});  // off the cell lines: z 20.2 .. 20.4
    std::vector<Vec3> path;
    const Vec3 touching{0.3f, 0, 20.8f};  // a 0.4 m capsule against its north face
    ASSERT_FALSE(grid->walkable(touching));
    ASSERT_TRUE(grid->find_path(touching, {0.3f, 0, 26}, path));
    for (const Vec3& p : path) EXPECT_GT(p.z, 20.4f) << "waypoint " << p.x << ", " << p.z;
    EXPECT_LE(path.size(), 2u) << "straight on, not around the wall";
}

TEST_F(NavRange, AnEnemyWalksAroundTheWallToWhereItHeardTheShot) {
    Rig r = rig({0, 0, 5});
    r.gun()->shell_pool = -1;
    EnemyAI* e = enemy({0, 0, -5});
    e->hearing_range = 40;
    e->hit_chance = 0;
    frames(2);
    r.press();
    world.run_for(25);
    EXPECT_GT(e->transform().position().z, 0.15f) << "past the wall";
    EXPECT_TRUE(e->sees_player());
    EXPECT_EQ(e->state(), State::Shoot);
}

}  // namespace

namespace {

// A small house with a window toward the player and a doorway on its east side, the player
// outside beyond the enemy's attack range, a low crate by the doorway that is no cover within
// that range, and (on request) one that is.
struct WindowHouse : Stage {
    shooter::NavGrid* grid = nullptr;
    EnemyAI* e = nullptr;
    Rig r;

    explicit WindowHouse(bool cover_in_range) {
        grid = object("Level", {0, 0, 0})->add_component<shooter::NavGrid>();
        grid->size = {80, 0, 80};
        box("South", {0, 1.5f, -3}, {6.3f, 3, 0.3f});
        box("West", {-3, 1.5f, 0}, {0.3f, 3, 6.3f});
        box("EastA", {3, 1.5f, -2.125f}, {0.3f, 3, 2.05f});  // the doorway: z -1.1 .. 1.1
        box("EastB", {3, 1.5f, 2.125f}, {0.3f, 3, 2.05f});
        box("NorthSill", {0, 0.5f, 3}, {6.3f, 1, 0.3f});  // the window: 1 m .. 2.2 m
        box("NorthLintel", {0, 2.6f, 3}, {6.3f, 0.8f, 0.3f});
        box("Roof", {0, 3.1f, 0}, {6.3f, 0.2f, 6.3f});
        box("CrateByTheDoor", {6, 0.5f, 1}, {1.2f, 1, 1.2f});
        if (cover_in_range) box("CrateAhead", {5, 0.5f, 12}, {1.6f, 1, 0.8f});
        r = rig({0, 0, 31});
        r.player->health = 1e6f;
        e = enemy({0, 0, 0});
        e->attack_range = 20.4f;
        e->sight_range = 40;
        e->cover_radius = 7;
        e->hit_chance = 1;
        e->damage = 1;
        e->fire_interval = 1;
    }
};

// It sees the player through the window from 28 m, beyond its 20.4 m attack range: whether or
// not there is cover within range, it gets somewhere it can shoot from and shoots, without
// flipping between moving up and taking cover.
TEST(WindowHouseRange, AnEnemyThatSeesThePlayerThroughAWindowComesOutAndFights) {
    for (bool cover_in_range : {false, true}) {
        SCOPED_TRACE(cover_in_range ? "with cover in range" : "no cover in range");
        WindowHouse h(cover_in_range);
        EnemyAI* e = h.e;
        Rig& r = h.r;
        int changes = 0;
        State last = e->state();
        double first_hit = -1;
        for (int f = 0; f < 60 * 60; ++f) {
            h.frames(1);
            if (e->state() != last) ++changes, last = e->state();
            if (first_hit < 0 && r.player->health < 1e6f) first_hit = f / 60.0;
        }
        EXPECT_GE(first_hit, 0) << "never shot in a minute";
        EXPECT_LT(first_hit, 30) << "first hit after " << first_hit << " s";
        EXPECT_LT(r.player->health, 1e6f - 20) << "kept shooting";
        EXPECT_LE(changes, 12) << "state changes in a minute";
    }
}

// A visible player a few metres away is fought at once: behind it, beside it, or pressed
// against it, with low cover about that it might otherwise walk off to.
TEST(WindowHouseRange, NoEnemyStandsPassiveBesideAVisiblePlayer) {
    const Vec3 places[] = {{0, 0, -3}, {2.5f, 0, 0}, {0, 0, 0.9f}, {-1, 0, 3.5f}};
    for (const Vec3& at : places) {
        SCOPED_TRACE("player at " + std::to_string(at.x) + ", " + std::to_string(at.z));
        Stage range;
        range.object("Level", {0, 0, 0})->add_component<shooter::NavGrid>()->size = {40, 0, 40};
        range.box("Crate", {2, 0.5f, 6}, {1.6f, 1, 0.8f});
        range.box("Crate", {-5, 0.5f, -2}, {0.8f, 1, 1.6f});
        Rig r = range.rig(Vec3{8, 0, 8} + at);
        r.player->health = 1e6f;
        EnemyAI* e = range.enemy({8, 0, 8});  // faces +z
        e->cover_radius = 7;
        e->hit_chance = 1;
        e->damage = 1;
        e->fire_interval = 0.5f;
        range.world.run_for(3);
        EXPECT_LT(r.player->health, 1e6f) << "not one shot in 3 s";
        EXPECT_EQ(e->state(), State::Shoot);
    }
}

}  // namespace
