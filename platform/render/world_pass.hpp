#pragma once
// The world's mesh renderers and the sky, as the frame plan orders them: every instance of the
// frame goes up in one buffer, each batch is one instanced draw of its range.

#include <array>

#include "platform/render/frame_plan.hpp"
#include "platform/render/gl_device.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/texture_cache.hpp"

namespace render {

class WorldPass {
  public:
    WorldPass(GlDevice& device, TextureCache& textures, FrameStats& stats)
        : device_(device), textures_(textures), stats_(stats) {}

    // Compiles the mesh and sky programs and builds every primitive at every detail level.
    bool init(std::string& error);
    void upload(const FramePlan& plan);
    // The view's opaque batches with the mesh program bound and the depth test on.
    void draw_opaque(const FramePlan& plan, const FramePlan::View& v);
    // The sky at the far plane, shading only what nothing covers.
    void draw_sky(const FramePlan& plan, const FramePlan::View& v);
    void draw_blended(const FramePlan& plan, const FramePlan::View& v);

  private:
    void use_mesh_program(const SceneLighting& l, const FramePlan::View& v);
    void draw_batch(const FramePlan::Batch& b);
    void build_mesh(Primitive shape, int detail);

    GlDevice& device_;
    TextureCache& textures_;
    FrameStats& stats_;
    GLuint mesh_program_ = 0, sky_program_ = 0;
    GLint u_view_proj_ = -1, u_light_dir_ = -1, u_light_color_ = -1, u_ambient_ = -1,
          u_camera_ = -1, u_fog_color_ = -1, u_fog_ = -1, u_mesh_texture_ = -1;
    GLint u_sky_forward_ = -1, u_sky_right_ = -1, u_sky_up_ = -1, u_sky_top_ = -1,
          u_sky_horizon_ = -1;
    std::array<MeshBuffer, kMeshSlots> meshes_{};
    GLuint instance_buffer_ = 0;
    std::size_t instance_capacity_ = 0;
    GLuint sky_vao_ = 0;
};

}  // namespace render
