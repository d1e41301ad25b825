#pragma once
// Skinned models (characters, the weapon in hand, the shop's display guns) drawn on the GPU:
// each model's vertices are uploaded once, and each object on screen is one draw with its
// joint matrices as uniforms. Lit and fogged like the world's meshes, so they sit in the same
// light; the parts a model leaves to the scene take the object's colour.

#include <memory>

#include "platform/render/scene_pass.hpp"

namespace render {

std::unique_ptr<ScenePass> make_skinned_pass();

}  // namespace render
