#pragma once
// Moves an upright character capsule through the level: gravity, standing on the ground,
// sliding along walls, stepping up low ledges, refusing slopes that are too steep, and riding
// whatever it stands on when that moves (a lift). Walls stop it whatever the speed: a frame's
// move is cut into steps shorter than half the capsule's radius.
//
// The capsule is the character's CapsuleCollider (upright, unscaled), read each move, so a
// crouch that shortens the collider moves a shorter capsule.

#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/weak.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/layers.hpp"

namespace physics {
class PhysicsWorld;
}

namespace shooter {

class CharacterMotor {
  public:
    float step_height = 0.35f;
    float slope_limit = 45;  // degrees: steeper ground is a wall
    float vertical_speed = 0;
    bool use_gravity = true;

    // Moves `self` by the walk (horizontal metres this frame) plus gravity over dt.
    void move(engine::GameObject& self, engine::Vec3 walk, float dt);
    // Starts a jump when standing on the ground; false otherwise.
    bool jump(float speed);
    bool grounded() const { return grounded_; }
    // Would a capsule of that height fit standing here (crouch to stand)?
    bool fits(engine::GameObject& self, float height) const;
    // The capsule changed size (a crouch): the next move runs even when standing still.
    void reshaped() { reshaped_ = true; }
    // What the character stands on, or null.
    engine::GameObject* ground() const { return ground_.get(); }

  private:
    struct Capsule {
        engine::Vec3 offset;  // collider centre from the feet
        float radius = 0.4f;
        float height = 1.8f;
    };
    Capsule capsule_of(engine::GameObject& self) const;
    physics::Shape shape_at(const Capsule& c, engine::Vec3 feet, float height) const;
    void gather(engine::GameObject& self, engine::Vec3 from, engine::Vec3 to, const Capsule& c);
    engine::Vec3 resolve(engine::GameObject& self, engine::Vec3 feet, const Capsule& c);
    bool probe_ground(engine::GameObject& self, engine::Vec3 feet, const Capsule& c);

    bool unmoved_neighbours() const;

    physics::PhysicsWorld* physics_ = nullptr;
    std::vector<physics::Collider*> near_;    // kept: no allocation once warm
    std::vector<physics::Aabb> near_bounds_;  // theirs, for passing over the ones out of reach
    std::vector<engine::Vec3> near_at_;       // where those were after the last full step
    double full_step_at_ = -1e9;
    bool grounded_ = false;
    bool reshaped_ = false;
    engine::Weak<engine::GameObject> ground_;
    engine::Vec3 ground_at_;
    engine::Vec3 rested_at_;  // where the last move left it: anything else moved it since
};

// What characters collide with: everything solid but spent shells.
inline constexpr physics::LayerMask kMotorLayers =
    physics::kAllLayers & ~physics::LayerMask::of(physics::layer::kShell);

}  // namespace shooter
