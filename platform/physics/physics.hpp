#pragma once
// Everything of the physics module, and the registration of its scene-data types.

#include "platform/physics/colliders.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/shapes.hpp"

namespace physics {

// Registers BoxCollider, SphereCollider, CapsuleCollider and Rigidbody under those names.
// Safe to call any number of times; names already registered are left as they are.
void register_physics_types();

}  // namespace physics
