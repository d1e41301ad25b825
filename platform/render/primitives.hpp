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

// Round shapes come in detail levels, 0 the finest; box and plane have only level 0.
constexpr int kDetailLevels = 4;
int detail_levels(Primitive shape);
// A level past the shape's last gives its last.
MeshData make_primitive(Primitive shape, int detail = 0);

// The radius around the origin (every primitive's centre) that holds every vertex.
float bounding_radius(const MeshData& mesh);

// The share of a primitive's bounding radius that its round outline has around its axis: a
// capsule seen from the side is half as wide as it is long.
float round_share(Primitive shape);

// The detail level for a round shape whose round outline reaches this many pixels from its
// axis.
int detail_for(float pixel_radius);

}  // namespace render
