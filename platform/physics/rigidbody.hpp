#pragma once
// A body the physics step moves: gravity, forces and drag change its velocity, the velocity
// moves its object, and contacts with solid colliders push it out and stop it. Bodies only
// translate; a shooter's props and characters want to stay upright, so there is no spin.

#include <cstdint>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/type_registry.hpp"

namespace physics {

using engine::Vec3;

enum class ForceMode {
    Force,          // newtons, spread over the next physics step: dv = F / mass * dt
    Impulse,        // at once: dv = F / mass
    VelocityChange  // at once, ignoring mass: dv = F
};

class Rigidbody final : public engine::Component {
  public:
    float mass = 1.0f;
    bool use_gravity = true;
    bool is_kinematic = false;  // moved by game code only; pushes others, is never pushed
    Vec3 velocity;
    float drag = 0.0f;  // per second: speed decays about like exp(-drag * t)

    static void describe(engine::Describer<Rigidbody>& d) {
        d.field("mass", &Rigidbody::mass)
            .field("use_gravity", &Rigidbody::use_gravity)
            .field("is_kinematic", &Rigidbody::is_kinematic)
            .field("velocity", &Rigidbody::velocity)
            .field("drag", &Rigidbody::drag);
    }

    // Kinematic bodies ignore forces.
    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
    // Force waiting for the next step.
    Vec3 accumulated_force() const { return force_; }
    // Zero for kinematic bodies: contacts cannot move them.
    float inverse_mass() const;

    void on_enable() override;
    void on_disable() override;

  private:
    friend class PhysicsWorld;
    Vec3 force_;
    std::uint32_t slot_ = UINT32_MAX;  // place in the PhysicsWorld's body list while registered
};

}  // namespace physics
