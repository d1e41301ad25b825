#pragma once
// A pass that draws into the cameras' views beside the world's meshes: skinned characters,
// particles, decals. The renderer calls each pass it was given once per frame to prepare, then
// inside every view with the viewport, scissor and depth buffer of that view set up. A pass
// binds its own program and leaves blending and depth writes as it found them.

#include "platform/base/result.hpp"
#include "platform/render/frame_plan.hpp"
#include "platform/render/gl_device.hpp"
#include "platform/render/renderer.hpp"

namespace engine {
class World;
}

namespace render {

class TextureCache;

struct PassView {
    const FramePlan::View& view;
    const SceneLighting& lighting;
    FrameStats& stats;
    // The sun's shadow map (a depth texture to compare against) and world to its texture
    // space, depth 0..1; 0 when the frame has none (low quality, nothing casting).
    GLuint shadow_map = 0;
    engine::Mat4 shadow_matrix;
    int shadow_texels = 0;  // the map's size, for filtering across its texels
};

class ScenePass {
  public:
    virtual ~ScenePass() = default;
    // With the context current, once before the first frame; false with error set.
    virtual base::Result<void> init(GlDevice& device, TextureCache& textures) = 0;
    // Once a frame, after the plan and before any view draws: gather and upload.
    virtual void prepare(const engine::World& world, const FramePlan& plan) = 0;
    // Depth test and writes on, after the world's opaque meshes and before the sky.
    virtual void draw_opaque(const PassView& view) = 0;
    // After the sky and the world's see-through meshes; blending on, depth writes off.
    virtual void draw_blended(const PassView& view) = 0;
    // What the view's camera holds (the weapon and the arms in hand): true when this pass
    // draws some of it, so the renderer gives the held things a depth buffer of their own.
    virtual bool holds(const FramePlan::View& view) const {
        (void)view;
        return false;
    }
    // After the world and its see-through things, over a cleared depth buffer, depth test and
    // writes on, blending off: the things `holds` answered for.
    virtual void draw_held(const PassView& view) { (void)view; }
    // Into the sun's shadow map, after the world's casters, with its target, depth state and
    // face culling (far sides, pushed back) set; `light_view_proj` takes world space to the
    // light's clip space. Passes whose things cast no shadow leave it as it is.
    virtual void draw_shadow(const engine::Mat4& light_view_proj, FrameStats& stats) {
        (void)light_view_proj;
        (void)stats;
    }
};

}  // namespace render
