#pragma once
// What one frame draws, worked out on the CPU before any GL call: the mesh renderers that are
// on (gathered in scene order), the light, sky and fog in force, and for every camera the
// shapes it may see, how finely each is drawn, and the order and grouping of the instanced
// draws. GL-free, so culling, order and detail choice are tested without a context; the GL
// passes only replay what the plan says.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/render/primitives.hpp"
#include "platform/render/scene_components.hpp"

namespace engine {
class Camera;
class World;
}  // namespace engine

namespace render {

constexpr int kPrimitiveCount = 6;
// Every primitive at every detail level has its own mesh buffer, at this index.
constexpr int kMeshSlots = kPrimitiveCount * kDetailLevels;
constexpr int mesh_slot(Primitive shape, int detail) {
    return static_cast<int>(shape) * kDetailLevels + detail;
}

// How finely a skinned model (a character, a gun) is drawn: 0 its full mesh, 1 its coarse copy
// (skinned_detail.hpp), by how many pixels its bounding sphere reaches from its centre on
// screen and how far its nearest point is. A soldier goes coarse about 10 m away at 1280x720
// (a third of the frame's height), where the copy's thinner vest and face no longer show;
// what is within arm's reach (the gun in hand, the shop's gun) never does, however small the
// frame.
constexpr float kSkinnedCoarseBelowPixels = 120;
constexpr float kSkinnedCoarseFrom = 3;  // metres
constexpr int skinned_detail_for(float pixel_radius, float distance) {
    return pixel_radius < kSkinnedCoarseBelowPixels && distance >= kSkinnedCoarseFrom ? 1 : 0;
}

// One drawn copy of a mesh, as the mesh shader reads it from the instance buffer.
struct Instance {
    std::array<float, 16> model;
    std::array<float, 4> color;
    std::array<float, 4> emission;
};
static_assert(sizeof(Instance) == 24 * sizeof(float));

// Turns the texture a mesh renderer names into a small key the plan sorts and groups by;
// 0 is the plain white texture. The GL side resolves keys back to textures when it draws.
class TextureKeys {
  public:
    virtual ~TextureKeys() = default;
    virtual std::uint32_t key_of(const std::string& name) = 0;
};

// Turns the glTF model a mesh renderer names into the mesh slot it is drawn from (kMeshSlots
// and up), the slot of its coarser version for far away (the same slot when it has none) and
// the radius around its origin that holds it; -1 for a model that will not load, which is then
// drawn as the renderer's primitive.
class ModelSlots {
  public:
    virtual ~ModelSlots() = default;
    virtual int slot_of(const std::string& model, float& radius, int& far_slot) = 0;
};

// The scene's light, sky and fog for the frame, with the defaults a scene without them gets.
struct SceneLighting {
    engine::Vec3 sun_direction{0.3f, -1.0f, 0.5f};  // unit, the way the light travels
    engine::Color sun{0.8f, 0.8f, 0.75f, 1};        // colour times intensity
    engine::Color ambient{0.35f, 0.35f, 0.4f, 1};   // colour times intensity
    bool has_fog = false;
    engine::Color fog_color;
    float fog_start = 0, fog_end = 0;
    bool has_sky = false;
    engine::Color sky_top, sky_horizon;
};

class FramePlan {
  public:
    struct Draw {  // a mesh renderer that is on
        Primitive shape;
        int model_slot;  // a static model's mesh, or -1 for the primitive
        int model_far_slot;
        std::uint32_t texture;
        bool blended;
        bool casts_shadow;
        float radius;  // around `centre`, holding the whole mesh
        engine::Vec3 centre;
        Instance instance;
        // The camera object it hangs under (the in-hand weapon), or null: that camera draws it
        // in a pass of its own over the world, so a wall in front of the player never cuts it.
        const engine::GameObject* holder;
    };
    struct Batch {  // one instanced draw: `count` instances from `first` in instances()
        int slot;
        std::uint32_t texture;
        bool held;
        bool blended;
        std::size_t first, count;
    };
    struct View {                        // one camera's part of the frame
        int x = 0, y = 0, w = 0, h = 0;  // pixels, from the bottom left as GL counts them
        float fov = 60, aspect = 1;
        engine::Vec3 eye;
        engine::Quat rotation;
        engine::Mat4 view_proj;
        std::size_t first_batch = 0, batch_count = 0;
        std::size_t first_blended = 0;  // the view's first blended batch of the world
        std::size_t first_held = 0;     // the first batch of what the camera holds (or the end)
        const engine::GameObject* camera = nullptr;  // whose view: what it holds is drawn last
    };

    // The sun's shadow map over the main view: what it covers and which casters it draws.
    struct Shadow {
        bool on = false;
        engine::Mat4 view_proj;  // world to the light's clip space, depth -1..1
        std::size_t first_batch = 0, batch_count = 0;
    };

    FramePlan();

    // Reads the world: the lists it fills are kept from frame to frame, so a steady frame
    // allocates nothing.
    // Without `models`, renderers that name a model are drawn as their primitive.
    void gather(const engine::World& world, TextureKeys& textures, ModelSlots* models = nullptr);
    // Static models that would cover less than `cull` pixels from their centre are left out of
    // the views (a window frame 80 m away; 0 keeps every one), and those under `far` pixels are
    // drawn as their far version. The shadow map keeps every caster, as its far version.
    void set_model_detail(float cull, float far) {
        model_cull_ = cull;
        model_far_ = far;
    }
    // Plans every gathered camera's view for a frame of this size, in camera depth order.
    void plan(int width, int height);
    // After plan(): a shadow map of `texels` square over `reach` metres around the largest
    // view, ahead of its eye. Opaque casters only; nothing when there is no view.
    void plan_shadow(float reach, int texels);

    const SceneLighting& lighting() const { return lighting_; }
    const std::vector<Draw>& draws() const { return draws_; }
    const std::vector<View>& views() const { return views_; }
    const Shadow& shadow() const { return shadow_; }
    const std::vector<Batch>& batches() const { return batches_; }
    const std::vector<Instance>& instances() const { return instances_; }
    // Radius around the origin that holds a primitive's finest mesh.
    float mesh_radius(Primitive shape) const { return radius_[static_cast<std::size_t>(shape)]; }

  private:
    struct Visible {  // a draw one camera sees, with what decides its place in the order
        bool held;
        bool blended;
        int slot;
        std::uint32_t texture;
        float depth;
        int draw;
    };

    void plan_view(const engine::Camera& cam, int width, int height);

    std::array<float, kPrimitiveCount> radius_{};
    float model_cull_ = 0, model_far_ = 24;
    SceneLighting lighting_;
    std::vector<Draw> draws_;
    std::vector<Visible> visible_;
    std::vector<Batch> batches_;
    std::vector<View> views_;
    Shadow shadow_;
    std::vector<Instance> instances_;
    std::vector<const engine::Camera*> cameras_;
    std::vector<const MeshRenderer*> renderers_;
};

}  // namespace render
