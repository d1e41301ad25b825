// Doors, gates and levers: a shut door stops the player until "Use" swings it away from them;
// an enemy whose way leads through a shut door opens it; a gate is a wall on the grid and to
// the hand until its lever is pulled.

#include "platform/shooter/door.hpp"

#include <vector>

#include "platform/shooter/nav_grid.hpp"
#include "range.hpp"

using namespace shootertest;
using shooter::Door;
using shooter::Lever;

namespace {

// A wall across the whole grid at z = 0 with one 2 m doorway at x = -1..1; the door (or gate)
// hangs in it, hinged at its west post.
struct Doorway : KitRange {
    shooter::NavGrid* grid = nullptr;
    Door* door = nullptr;

    explicit Doorway(bool gate = false) {
        grid = object("Level", {0, 0, 0})->add_component<shooter::NavGrid>();
        grid->size = {60, 0, 60};
        box("WallWest", {-16, 1.5f, 0}, {30, 3, 0.3f});
        box("WallEast", {16, 1.5f, 0}, {30, 3, 0.3f});
        GameObject* hinge = object("Door", {-1, 0, 0});
        box("Panel", {0, 1.2f, 0}, {2, 2.4f, 0.1f}, 0, hinge)
            ->transform()
            .set_local_position({1, 1.2f, 0});
        door = hinge->add_component<Door>();
        if (gate) {
            door->usable = false;
            door->slide = 2.2f;
        }
    }
    void look_at_panel(Rig& r) {
        frames(1);
        r.root->transform().set_rotation(Quat::look_rotation(
            Vec3{door->centre().x, 0, door->centre().z} - r.root->transform().position()));
    }
    void use(Rig& r) {
        r.player->input.use_press = true;
        frames(1);
    }
};

struct GateWay : Doorway {
    GateWay() : Doorway(true) {}
};

TEST_F(Doorway, AShutDoorStopsThePlayerUntilUseSwingsItAwayFromThem) {
    Rig r = rig({0, 0, -3});
    frames(2);
    r.player->input.move_y = 1;
    frames(120);
    EXPECT_LT(r.root->transform().position().z, -0.3f) << "stopped at the shut door";
    EXPECT_TRUE(door->closed());

    r.player->input.move_y = 0;
    look_at_panel(r);
    use(r);
    EXPECT_TRUE(door->is_open());
    frames(60);  // the swing is over
    EXPECT_GT(door->centre().z, 0.5f) << "swung away from the player, not into them";

    r.root->transform().set_rotation(Quat::identity());
    r.player->input.move_y = 1;
    frames(120);
    EXPECT_GT(r.root->transform().position().z, 2) << "through the doorway";
    std::vector<Vec3> path;
    EXPECT_TRUE(grid->find_path({0, 0, -5}, {0, 0, 5}, path))
        << "doors are never walls to the grid";

    // Used again from the far side it shuts, and the way is barred once more.
    r.player->input.move_y = 0;
    r.root->transform().set_position({0, 0, 2.5f});
    look_at_panel(r);
    use(r);
    frames(60);
    EXPECT_TRUE(door->closed());
    r.root->transform().set_rotation(Quat::look_rotation({0, 0, -1}));
    r.player->input.move_y = 1;
    frames(120);
    EXPECT_GT(r.root->transform().position().z, 0.3f) << "stopped on its side";
}

TEST_F(Doorway, AnEnemyWhoseWayLeadsThroughAShutDoorOpensIt) {
    Rig r = rig({0, 0, 6});
    EnemyAI* e = enemy({0, 0, -6});
    e->hearing_range = 40;
    e->hit_chance = 0;
    e->attack_range = 3;  // comes all the way
    frames(2);
    r.press();  // heard through the wall
    world.run_for(20);
    EXPECT_TRUE(door->is_open());
    EXPECT_GT(e->transform().position().z, 0.3f) << "came through the doorway";
}

// Gates are the player's to open: an enemy called by a shot from beyond a shut gate, with the
// lever right beside it, leaves both alone and stays on its side.
TEST_F(GateWay, AnEnemyThatHearsAShotBehindAShutGateLeavesItShut) {
    GameObject* lever_object = box("Lever", {-2.2f, 1.2f, -0.5f}, {0.3f, 0.5f, 0.3f});
    auto* lever = lever_object->add_component<Lever>();
    lever->gate = door;
    Rig r = rig({0, 0, 6});
    EnemyAI* e = enemy({0, 0, -6});
    e->hearing_range = 40;
    e->hit_chance = 0;
    e->attack_range = 3;
    frames(2);
    r.press();
    world.run_for(2);
    EXPECT_NE(e->state(), EnemyAI::State::Idle) << "it heard the shot";
    world.run_for(18);
    EXPECT_TRUE(door->closed());
    EXPECT_FALSE(lever->pulled());
    EXPECT_LT(e->transform().position().z, -0.3f);
}

TEST_F(GateWay, AGateIsAWallToTheHandAndTheGridUntilItsLeverIsPulled) {
    GameObject* lever_object = box("Lever", {-2.2f, 1.2f, -0.5f}, {0.3f, 0.5f, 0.3f});
    auto* lever = lever_object->add_component<Lever>();
    lever->gate = door;
    Rig r = rig({-1, 0, -2});
    std::vector<Vec3> path;
    frames(2);
    EXPECT_FALSE(grid->find_path({0, 0, -5}, {0, 0, 5}, path)) << "shut: no way through";

    look_at_panel(r);
    use(r);
    frames(60);
    EXPECT_TRUE(door->closed()) << "a gate does not open by hand";

    r.root->transform().set_rotation(Quat::look_rotation(lever_object->transform().position() -
                                                         r.camera->transform().position()));
    r.player->camera->transform().set_local_rotation(Quat::identity());
    use(r);
    EXPECT_TRUE(lever->pulled());
    EXPECT_FALSE(grid->find_path({0, 0, -5}, {0, 0, 5}, path)) << "still sliding";
    frames(60);
    EXPECT_TRUE(grid->find_path({0, 0, -5}, {0, 0, 5}, path)) << "open: the way is free";

    lever->pull();
    EXPECT_FALSE(grid->find_path({0, 0, -5}, {0, 0, 5}, path)) << "closing bars it at once";
}

}  // namespace
