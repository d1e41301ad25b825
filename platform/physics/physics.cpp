#include "platform/physics/physics.hpp"

#include "platform/engine/type_registry.hpp"

namespace physics {

namespace {
template <class T>
void add_once(engine::TypeRegistry& r, const char* name) {
    // Registering again would replace the type record that live components point at.
    if (!r.find(name)) r.add<T>(name);
}
}  // namespace

void register_physics_types() {
    auto& r = engine::TypeRegistry::global();
    add_once<BoxCollider>(r, "BoxCollider");
    add_once<SphereCollider>(r, "SphereCollider");
    add_once<CapsuleCollider>(r, "CapsuleCollider");
    add_once<Rigidbody>(r, "Rigidbody");
}

}  // namespace physics
