/*
 * Turns pushes into velocity changes or stored force, and keeps a body registered with the physics
 * world while it is enabled.
 */
#include "platform/physics/rigidbody.hpp"

#include <algorithm>

#include "platform/engine/world.hpp"
#include "platform/physics/physics_world.hpp"

namespace physics {

namespace {
// A massless body would take infinite pushes; treat it as very light instead.
constexpr float kMinMass = 1e-6f;
}  // namespace

void Rigidbody::add_force(Vec3 force, ForceMode mode) {
    if (is_kinematic) return;
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Impulse:
            // Takes effect at once, with no time step involved: an impulse of 10 on mass 2 adds 5.
            velocity += force / std::max(mass, kMinMass);
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
    }
}

float Rigidbody::inverse_mass() const {
    return is_kinematic ? 0.0f : 1.0f / std::max(mass, kMinMass);
}

void Rigidbody::on_enable() {
    world().service<PhysicsWorld>().add(this);
}

void Rigidbody::on_disable() {
    // Force still waiting is dropped, so a body enabled again later starts without an old push.
    force_ = Vec3::zero();
    if (auto* p = world().find_service<PhysicsWorld>()) p->remove(this);
}

}  // namespace physics
