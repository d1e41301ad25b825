#pragma once
// A coarser copy of a skinned model for when it is small on screen: a soldier 10-40 metres
// away is a few dozen pixels tall, and drawing his every fold costs the rasteriser as much as a
// close one. No graphics library here: the copy is worked out on the CPU when the model is
// first drawn, tested without a context, and uploaded next to the full one.

#include <cstdint>
#include <vector>

#include "platform/render/model.hpp"

namespace render {

struct CoarseMesh {
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// Vertices of one part (the same joint and colour) closer than `cell` metres become one, at
// the one nearest their middle, and triangles that collapse go; corners facing different ways stay
// apart, so a box keeps its flat faces. Parts stay apart and keep their colour, faces their
// winding, and every vertex keeps the joints and weights of one it replaces, so the copy skins as
// the full model does. No cell: the full mesh.
CoarseMesh coarse_mesh(const Model& model, float cell);

// The cell for a model: a sixteenth of its height, about a hand's length on a person.
float coarse_cell(const Model& model);

}  // namespace render
