// The walkable grid: paths go around what stands in the way and never through it, and an enemy
// that heard the player behind a wall walks around the wall to find them.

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
