/*
 * Builds small physics scenes for tests and makes their contacts readable. Stage owns a world and
 * creates objects with colliders and bodies in it, Recorder stores the enter callbacks in order of
 * arrival, and PhysicsTest offers the same helpers as a gtest fixture. A test places objects,
 * attaches a recorder, steps the world and then reads the entries.
 */
#pragma once
// A world with physics and a component that records every contact it is told of.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/world.hpp"
#include "platform/physics/physics.hpp"

namespace physicstest {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

struct Recorder : engine::Component {
    struct Entry {
        bool trigger;
        // The name is copied at the time of contact, so it can be compared later without going
        // through the contact's object.
        std::string other;
        engine::Contact contact;
    };
    std::vector<Entry> entries;
    // Optional hook for tests that act from inside a callback. It runs after the entry is stored,
    // so the handler already finds the current contact in entries.
    std::function<void(Recorder&, const engine::Contact&)> on_enter;

    void on_trigger_enter(const engine::Contact& c) override { record(true, c); }
    void on_collision_enter(const engine::Contact& c) override { record(false, c); }

    int count(bool trigger) const {
        int n = 0;
        for (auto& e : entries) n += e.trigger == trigger;
        return n;
    }
    std::vector<std::string> others() const {
        std::vector<std::string> out;
        for (auto& e : entries) out.push_back(e.other);
        return out;
    }

  private:
    void record(bool trigger, const engine::Contact& c) {
        entries.push_back({trigger, c.other->name(), c});
        if (on_enter) on_enter(*this, c);
    }
};

// A world of its own, for tests that build one scene per table row.
struct Stage {
    engine::World world;
    // Initialised from world, so world has to stay declared above it.
    physics::PhysicsWorld& physics = world.service<physics::PhysicsWorld>();

    GameObject* object(const std::string& name, Vec3 position, int layer = 0) {
        GameObject* o = world.create_object(name);
        o->transform().set_position(position);
        o->set_layer(layer);
        return o;
    }
    GameObject* sphere(const std::string& name, Vec3 position, float radius, int layer = 0) {
        GameObject* o = object(name, position, layer);
        o->add_component<physics::SphereCollider>()->radius = radius;
        return o;
    }
    GameObject* box(const std::string& name, Vec3 position, Vec3 size, int layer = 0) {
        GameObject* o = object(name, position, layer);
        o->add_component<physics::BoxCollider>()->size = size;
        return o;
    }
    // Returns the recorder already on the object if there is one, so repeated calls read the same
    // entries.
    static Recorder* recorder(GameObject* o) {
        auto* r = o->get_component<Recorder>();
        return r ? r : o->add_component<Recorder>();
    }
    // Adds a new Rigidbody on each call, with no lookup as in recorder, so call it once per
    // object.
    static physics::Rigidbody* body(GameObject* o, bool gravity = true) {
        auto* b = o->add_component<physics::Rigidbody>();
        b->use_gravity = gravity;
        return b;
    }
};

struct PhysicsTest : ::testing::Test, Stage {};

// Compares per axis without stopping the test, so one failure can show several wrong components.
inline void expect_near(Vec3 actual, Vec3 expected, float eps, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, eps) << what;
    EXPECT_NEAR(actual.y, expected.y, eps) << what;
    EXPECT_NEAR(actual.z, expected.z, eps) << what;
}

}  // namespace physicstest
