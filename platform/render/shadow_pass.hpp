#pragma once
// The sun's shadow map: the frame plan's casters drawn from the light into a depth texture,
// which the mesh program then compares against (filtered by the sampler, so edges are soft).

#include <memory>
#include <span>
#include <string>

#include "platform/base/result.hpp"
#include "platform/render/frame_plan.hpp"
#include "platform/render/gl_device.hpp"
#include "platform/render/renderer.hpp"

namespace render {

class WorldPass;
class ScenePass;

class ShadowPass {
  public:
    explicit ShadowPass(FrameStats& stats) : stats_(stats) {}

    base::Result<void> init();
    // Draws the plan's casters into a map of `texels` square (made or resized to fit) and
    // leaves the frame's own target bound again. The scene passes add their casters after the
    // world's (skinned characters).
    void draw(const FramePlan& plan, WorldPass& world, int texels, GLuint frame_target,
              std::span<const std::unique_ptr<ScenePass>> passes = {});
    GLuint map() const { return map_; }

  private:
    FrameStats& stats_;
    GLuint program_ = 0;
    GLint u_view_proj_ = -1;
    GLuint fbo_ = 0, map_ = 0;
    int texels_ = 0;
};

}  // namespace render
