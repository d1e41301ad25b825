#pragma once
// A shooting range: a phone world with real physics, the kit's types registered, the
// repository's templates, a player rig with a camera and weapons, and a mission receiver that
// counts the kit's failure reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phone.hpp"
#include "platform/engine/camera.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/scene_components.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/ui.hpp"

namespace shootertest {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
using shooter::EnemyAI;
using shooter::FPSPlayer;
using shooter::PlayerWeapons;
using shooter::Weapon;

struct Receiver : shooter::MissionReceiver {
    engine::World* world = nullptr;
    int fails = 0;
    float time_scale_at_call = -1;
    void levelfail() override {
        ++fails;
        time_scale_at_call = world->time_scale();
    }
};

// Takes damage and keeps count; stands for any character of the level.
struct Target : shooter::Damageable {
    float taken = 0;
    int hits = 0;
    GameObject* last_source = nullptr;
    void apply_damage(float amount, GameObject* source) override {
        taken += amount;
        ++hits;
        last_source = source;
    }
    bool dead() const override { return false; }
};

struct Rig {
    GameObject* root = nullptr;
    GameObject* camera = nullptr;
    FPSPlayer* player = nullptr;
    PlayerWeapons* rack = nullptr;
    std::vector<Weapon*> guns;

    Weapon* gun() const { return guns.front(); }
    void press() { player->input.fire_press = true; }
};

// A world of its own, for tests that build one per table row.
struct Stage : testsupport::Phone {
    physics::PhysicsWorld& physics = world.service<physics::PhysicsWorld>();
    Receiver receiver;

    Stage() {
        engine::register_engine_types();
        physics::register_physics_types();
        ui::register_ui_types();
        shooter::register_shooter_types();
        render::register_render_types();  // the content's templates draw themselves
        world.content().set_root(ADGAME_CONTENT_DIR);
        receiver.world = &world;
        world.service<shooter::MissionLink>().set_receiver(&receiver);
        // Characters fall under gravity: every test stands on a floor whose top is y = 0.
        box("Floor", {0, -0.5f, 0}, {4000, 1, 4000});
    }
    ~Stage() { world.service<shooter::MissionLink>().clear_receiver(&receiver); }

    GameObject* object(const std::string& name, Vec3 at, int layer = 0,
                       GameObject* parent = nullptr) {
        GameObject* o = world.create_object(name, parent);
        o->transform().set_position(at);
        o->set_layer(layer);
        return o;
    }
    GameObject* box(const std::string& name, Vec3 at, Vec3 size, int layer = 0,
                    GameObject* parent = nullptr) {
        GameObject* o = object(name, at, layer, parent);
        o->add_component<physics::BoxCollider>()->size = size;
        return o;
    }
    // A standing body two units tall with its feet at `at`.
    GameObject* body(const std::string& name, Vec3 at, int layer = 0,
                     GameObject* parent = nullptr) {
        GameObject* o = object(name, at, layer, parent);
        auto* c = o->add_component<physics::CapsuleCollider>();
        c->center = {0, 1, 0};
        c->radius = 0.4f;
        c->height = 2;
        return o;
    }

    // Feet at `at`, camera 1.6 above looking along +z, one owned weapon per entry of `owned`.
    Rig rig(Vec3 at = {}, std::vector<bool> owned = {true}) {
        Rig r;
        r.root = body("Player", at, physics::layer::kPlayer);
        r.root->set_tag("Player");
        r.camera = world.create_object("Camera", r.root);
        r.camera->set_tag("MainCamera");
        r.camera->transform().set_local_position({0, 1.6f, 0});
        r.camera->add_component<engine::Camera>();
        r.player = r.root->add_component<FPSPlayer>();
        r.player->camera = r.camera;
        r.rack = r.camera->add_component<PlayerWeapons>();
        for (std::size_t i = 0; i < owned.size(); ++i) {
            GameObject* g = world.create_object("Gun" + std::to_string(i), r.camera);
            g->transform().set_local_position({0.3f, -0.2f, 0.5f});
            Weapon* w = g->add_component<Weapon>();
            w->owned = owned[i];
            w->shell_pool = -1;
            r.guns.push_back(w);
            r.rack->weapons.push_back(w);
        }
        return r;
    }

    EnemyAI* enemy(Vec3 at, GameObject* group = nullptr) {
        GameObject* o = body("Enemy", at, shooter::kEnemyLayer, group);
        return o->add_component<EnemyAI>();
    }

    // Frames of 1/60 s.
    void frames(int n) { world.run_frames(static_cast<std::uint64_t>(n)); }
};

struct KitRange : ::testing::Test, Stage {};

inline void expect_near(Vec3 actual, Vec3 expected, float eps, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, eps) << what;
    EXPECT_NEAR(actual.y, expected.y, eps) << what;
    EXPECT_NEAR(actual.z, expected.z, eps) << what;
}

}  // namespace shootertest
