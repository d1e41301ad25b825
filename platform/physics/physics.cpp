#include "platform/physics/physics.hpp"

#include "platform/engine/layers.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/physics/layers.hpp"

namespace physics {

void register_physics_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<Rigidbody>("Rigidbody");
    // Scene data may then name an object's layer ("layer": "Enemy").
    for (const auto& [index, name] : kLayerNames) engine::name_layer(index, name);
}

}  // namespace physics
