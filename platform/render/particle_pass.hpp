#pragma once
// The world's particles (smoke, dust, sparks, blasts) drawn as camera-facing quads: every
// living particle is one instance of a single quad, so the whole field is one draw per view.
// Smoke and dust are lit by the scene's light and cover what is behind them; fire and sparks
// add light. Both go through the world's tone curve and fog, so a puff sits in the same air as
// the wall it came off.

#include <memory>

#include "platform/render/scene_pass.hpp"

namespace render {

std::unique_ptr<ScenePass> make_particle_pass();

}  // namespace render
