/*
 * Gives scene data its words for drawing: the mesh names with their Primitive values, and the
 * component types under the names the engine's registry knows them by.
 */
#include "platform/render/scene_components.hpp"

#include "platform/render/skinned_model.hpp"

namespace render {

const engine::EnumNames& primitive_names() {
    // Static, so the returned reference stays valid after the call.
    static const engine::EnumNames names = {
        {"box", static_cast<int>(Primitive::Box)},
        {"sphere", static_cast<int>(Primitive::Sphere)},
        {"capsule", static_cast<int>(Primitive::Capsule)},
        {"cylinder", static_cast<int>(Primitive::Cylinder)},
        {"plane", static_cast<int>(Primitive::Plane)},
        {"cone", static_cast<int>(Primitive::Cone)},
    };
    return names;
}

void register_render_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<MeshRenderer>("MeshRenderer");
    r.add<DirectionalLight>("DirectionalLight");
    r.add<AmbientLight>("AmbientLight");
    r.add<Sky>("Sky");
    r.add<Fog>("Fog");
    r.add<SkinnedModel>("SkinnedModel");
}

}  // namespace render
