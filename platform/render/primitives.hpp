#pragma once
// The primitive meshes of scene data, generated in code at the sizes scene_components.hpp
// gives. GL-free, so their shapes can be checked without a context.

#include <cstdint>
#include <vector>

#include "platform/render/scene_components.hpp"

namespace render {

struct MeshVertex {
    float px, py, pz;  // position
    float nx, ny, nz;  // unit normal
    float u, v;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // triangles
};

MeshData make_primitive(Primitive shape);

}  // namespace render
