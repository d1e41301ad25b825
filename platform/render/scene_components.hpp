#pragma once
// What scene data says about drawing: meshes with their material, lights, sky and fog. These are
// plain data components; the renderer reads them, and the headless runner loads them without
// ever drawing (so a scene file is the same with a window or without).
//
// Units and shapes of the primitive meshes, all centred on the object's origin before its
// transform applies (scale the object to size them):
//   box       1 x 1 x 1
//   sphere    diameter 1
//   capsule   radius 0.5, height 2 (along Y, caps included)
//   cylinder  radius 0.5, height 2 (along Y)
//   plane     1 x 1 in the XZ plane, facing +Y
//   cone      base radius 0.5 at y = -0.5, apex at y = +0.5
// A `model` names a glTF 2.0 file under the content folder instead of a primitive.

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/type_registry.hpp"

namespace render {

enum class Primitive { Box, Sphere, Capsule, Cylinder, Plane, Cone };

const engine::EnumNames& primitive_names();

class MeshRenderer : public engine::Component {
  public:
    using ListedAs = MeshRenderer;  // World::live<MeshRenderer>() lists the enabled ones

    Primitive mesh = Primitive::Box;
    std::string model;                   // glTF file under content/; when set it replaces `mesh`
    engine::Color color;                 // base colour (alpha below 1 draws blended)
    std::string texture;                 // picture under content/, multiplied by `color`
    engine::Color emission{0, 0, 0, 1};  // added after lighting: lamps, muzzle flashes, screens
    bool cast_shadows = true;
    float gloss = 0;  // how much the sun glints off it: 0 matte, 1 polished metal

    static void describe(engine::Describer<MeshRenderer>& d) {
        d.field("mesh", &MeshRenderer::mesh, primitive_names())
            .field("model", &MeshRenderer::model)
            .field("color", &MeshRenderer::color)
            .field("texture", &MeshRenderer::texture)
            .field("emission", &MeshRenderer::emission)
            .field("cast_shadows", &MeshRenderer::cast_shadows)
            .field("gloss", &MeshRenderer::gloss);
    }
};

// Light from far away along the object's forward (+Z) axis: the sun or the moon.
class DirectionalLight : public engine::Component {
  public:
    using ListedAs = DirectionalLight;  // World::live<DirectionalLight>() lists the enabled ones

    engine::Color color{1, 1, 1, 1};
    float intensity = 1.0f;

    static void describe(engine::Describer<DirectionalLight>& d) {
        d.field("color", &DirectionalLight::color).field("intensity", &DirectionalLight::intensity);
    }
};

// Light that reaches every surface equally.
class AmbientLight : public engine::Component {
  public:
    using ListedAs = AmbientLight;  // World::live<AmbientLight>() lists the enabled ones

    engine::Color color{0.35f, 0.35f, 0.4f, 1};
    float intensity = 1.0f;

    static void describe(engine::Describer<AmbientLight>& d) {
        d.field("color", &AmbientLight::color).field("intensity", &AmbientLight::intensity);
    }
};

// Background behind everything: `top` straight up, `horizon` at eye level and below. The same
// colour twice gives a flat sky.
class Sky : public engine::Component {
  public:
    using ListedAs = Sky;  // World::live<Sky>() lists the enabled ones

    engine::Color top{0.35f, 0.55f, 0.85f, 1};
    engine::Color horizon{0.75f, 0.82f, 0.9f, 1};

    static void describe(engine::Describer<Sky>& d) {
        d.field("top", &Sky::top).field("horizon", &Sky::horizon);
    }
};

// Linear distance fog, from `start` (clear) to `end` (only fog) metres from the camera.
class Fog : public engine::Component {
  public:
    using ListedAs = Fog;  // World::live<Fog>() lists the enabled ones

    engine::Color color{0.7f, 0.75f, 0.8f, 1};
    float start = 40.0f;
    float end = 200.0f;

    static void describe(engine::Describer<Fog>& d) {
        d.field("color", &Fog::color).field("start", &Fog::start).field("end", &Fog::end);
    }
};

// Registers MeshRenderer, DirectionalLight, AmbientLight, Sky and Fog. When several lights, skies
// or fogs are active, the one enabled last is used.
void register_render_types();

}  // namespace render
