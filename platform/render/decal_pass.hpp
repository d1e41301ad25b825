#pragma once
// Marks on the world's surfaces (bullet holes, scorch, blood), each a square laid on its
// surface along the hit's normal, all of them one instanced draw per view. Drawn after the
// opaque world and characters, pulled toward the eye so they never fight the surface for
// depth, and lit and fogged like it, so a hole in a shaded wall is shaded too.

#include <memory>

#include "platform/render/scene_pass.hpp"

namespace render {

std::unique_ptr<ScenePass> make_decal_pass();

}  // namespace render
