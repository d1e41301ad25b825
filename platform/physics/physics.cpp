#include "platform/physics/physics.hpp"

#include "platform/engine/type_registry.hpp"

namespace physics {

void register_physics_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<Rigidbody>("Rigidbody");
}

}  // namespace physics
