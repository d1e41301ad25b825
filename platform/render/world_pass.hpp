#pragma once
// The world's mesh renderers and the sky, as the frame plan orders them: every instance of the
// frame goes up in one buffer, each batch is one instanced draw of its range.

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/render/frame_plan.hpp"
#include "platform/render/gl_device.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/texture_cache.hpp"

namespace render {

// A program whose two stages start with the GL ES 3.0 version line and the exposure and tone
// curve every lit program applies (a `TONE(c)` define), so bodies, walls, marks and smoke roll
// off to white alike.
base::Result<GLuint> link_toned_program(const char* vertex, const char* fragment);

// Also the keeper of static models (props, buildings' dressing): each glTF file a mesh renderer
// names is read once, on the frame that first shows it, into a mesh slot of its own past the
// primitives', and from then on drawn instanced like them.
class WorldPass : public ModelSlots {
  public:
    WorldPass(GlDevice& device, TextureCache& textures, FrameStats& stats, std::string content_dir)
        : device_(device),
          textures_(textures),
          stats_(stats),
          content_dir_(std::move(content_dir)) {}

    int slot_of(const std::string& model, float& radius, int& far_slot) override;

    // Compiles the mesh and sky programs and builds every primitive at every detail level.
    base::Result<void> init(Quality quality);
    // Compiles the mesh program of another quality level the first time it is asked for.
    base::Result<void> set_quality(Quality quality);
    void upload(const FramePlan& plan);
    // The view's opaque batches with the mesh program bound and the depth test on.
    void draw_opaque(const FramePlan& plan, const FramePlan::View& v);
    // The sky at the far plane, shading only what nothing covers.
    void draw_sky(const FramePlan& plan, const FramePlan::View& v);
    void draw_blended(const FramePlan& plan, const FramePlan::View& v);
    // What the view's camera holds (the in-hand weapon), over everything else the view drew;
    // the caller clears the depth first.
    void draw_held(const FramePlan& plan, const FramePlan::View& v);
    // The shadow map the next views compare against; 0 for none.
    void set_shadow_map(GLuint map, int texels) {
        shadow_map_ = map;
        shadow_texels_ = texels;
    }
    // Binds a batch's mesh with the instance attributes at its range; the mesh's index count.
    GLsizei bind_batch(const FramePlan::Batch& b);

  private:
    void use_mesh_program(const SceneLighting& l, const FramePlan::View& v);
    void draw_batch(const FramePlan::Batch& b);
    void build_mesh(Primitive shape, int detail);
    void add_instance_attributes();
    int load_static_model(const std::string& name);
    const MeshBuffer& mesh_of(int slot) const;

    GlDevice& device_;
    TextureCache& textures_;
    FrameStats& stats_;
    struct MeshProgram {
        GLuint id = 0;
        GLint view_proj = -1, light_dir = -1, light_color = -1, ambient = -1, camera = -1,
              fog_color = -1, fog = -1, texture = -1, box_map = -1, shadow = -1, shadow_matrix = -1,
              shadow_on = -1, shadow_texel = -1;
    };
    std::array<MeshProgram, 3> mesh_programs_{};  // by quality, made when first used
    MeshProgram* mesh_ = nullptr;                 // the current quality's
    float box_map_ = -1;                          // as last set on the current program
    GLuint sky_program_ = 0;
    GLuint low_sampler_ = 0, sampler_ = 0;  // sampler_ 0: each texture's own filtering
    GLuint shadow_map_ = 0;
    int shadow_texels_ = 0;
    bool plan_shadow_on_ = false;
    engine::Mat4 shadow_view_proj_;
    GLint u_sky_forward_ = -1, u_sky_right_ = -1, u_sky_up_ = -1, u_sky_top_ = -1,
          u_sky_horizon_ = -1;
    std::array<MeshBuffer, kMeshSlots> meshes_{};
    std::string content_dir_;
    struct StaticModel {
        MeshBuffer mesh;
        GLuint colors = 0;
        float radius = 0;
    };
    std::vector<StaticModel> models_;  // slot kMeshSlots + index
    struct Slots {
        int near = -1, far = -1;  // near -1: would not load
    };
    std::map<std::string, Slots, std::less<>> model_by_name_;
    GLuint instance_buffer_ = 0;
    std::size_t instance_capacity_ = 0;
    GLuint sky_vao_ = 0;
};

}  // namespace render
