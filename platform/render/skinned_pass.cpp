/*
 * Draws skinned models into the camera views and the shadow map, blending joints in the vertex
 * shader. prepare() must run first each frame: it rebuilds the item list that the draw methods and
 * holds() read, and uploads a model the first time it is seen, as a full mesh and a coarse copy.
 * Items under a camera object are left out of draw_opaque() and drawn by draw_held() for that
 * camera alone. Both the colour and the shadow draws cull by bounding sphere before asking a
 * component for its pose, so culled models cost no matrix work here.
 */
#include "platform/render/skinned_pass.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/camera.hpp"
#include "platform/engine/world.hpp"
#include "platform/render/skinned_detail.hpp"
#include "platform/render/skinned_model.hpp"
#include "platform/render/view_volume.hpp"
#include "platform/render/world_pass.hpp"

namespace render {

namespace {

// Enough for a person with a weapon; a model with more joints is drawn in its bind pose.
constexpr int kMaxJoints = 32;

// The size of u_joints must match kMaxJoints. A vertex colour's alpha says how far the tint
// applies: 0 keeps the model's own colour, 1 multiplies it by u_tint. The ground darkening runs
// from 0.6 at height 0 through 0.88 at height 1 to full light at about 1.43, and fades out for
// normals that point up.
const char* kSkinVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_joints;
layout(location = 5) in vec4 a_weights;
uniform mat4 u_joints[32];
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_camera;
uniform vec4 u_tint;
uniform mat4 u_shadow_matrix;  // world to the shadow map's texture space
out vec3 v_eye;
out vec3 v_ambient;
out vec3 v_sun;
out vec3 v_shadow;
void main() {
    mat4 skin = a_weights.x * u_joints[int(a_joints.x)] + a_weights.y * u_joints[int(a_joints.y)] +
                a_weights.z * u_joints[int(a_joints.z)] + a_weights.w * u_joints[int(a_joints.w)];
    mat4 m = u_model * skin;
    vec4 world = m * vec4(a_position, 1.0);
    vec3 n = normalize(mat3(m) * a_normal);
    // Lit per vertex the way the world's meshes are, sky light mostly from above and less of
    // it near the ground, so a soldier stands in the same light as the wall beside him.
    float from_sky = 0.8 + 0.2 * n.y;
    float foot = mix(0.6, 1.0, clamp(world.y * 0.7, 0.0, 1.0));
    vec3 base = mix(a_color.rgb, a_color.rgb * u_tint.rgb, a_color.a);
    v_ambient = base * u_ambient * from_sky * mix(foot, 1.0, max(n.y, 0.0));
    v_sun = base * u_light_color * max(dot(n, -u_light_dir), 0.0);
    v_shadow = (u_shadow_matrix * world).xyz;
    v_eye = world.xyz - u_camera;
    gl_Position = u_view_proj * world;
}
)";

// Four shadow lookups, 0.75 of a texel to each side in x and y, are averaged: two lit out of four
// give 0.5. Only the sun's share is scaled, so a shadowed body keeps its ambient light, and a
// point outside the map's unit cube counts as fully lit. The 0.001 floor avoids dividing by zero
// when fog starts and ends at the same distance.
const char* kSkinFragment = R"(
precision highp float;
in vec3 v_eye;
in vec3 v_ambient;
in vec3 v_sun;
in vec3 v_shadow;
uniform vec3 u_fog_color;
uniform vec3 u_fog;  // start, end, on
uniform highp sampler2DShadow u_shadow;
uniform float u_shadow_on;
uniform float u_shadow_texel;
out vec4 o_color;
void main() {
    // A body in a wall's shadow darkens like the ground it stands on.
    float sunlit = 1.0;
    if (u_shadow_on > 0.5 && all(greaterThan(v_shadow, vec3(0.0))) && all(lessThan(v_shadow, vec3(1.0)))) {
        vec2 t = vec2(u_shadow_texel * 0.75, 0.0);
        sunlit = 0.25 * (texture(u_shadow, v_shadow + t.xyy) + texture(u_shadow, v_shadow - t.xyy) +
                         texture(u_shadow, v_shadow + t.yxy) + texture(u_shadow, v_shadow - t.yxy));
    }
    vec3 c = TONE(v_ambient + v_sun * sunlit);
    if (u_fog.z > 0.5) {
        float d = length(v_eye);
        c = mix(c, TONE(u_fog_color), clamp((d - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0));
    }
    o_color = vec4(c, 1.0);
}
)";

// Into the shadow map: the same skinning, depth only.
const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 a_joints;
layout(location = 5) in vec4 a_weights;
uniform mat4 u_joints[32];
uniform mat4 u_model;
uniform mat4 u_view_proj;
void main() {
    mat4 skin = a_weights.x * u_joints[int(a_joints.x)] + a_weights.y * u_joints[int(a_joints.y)] +
                a_weights.z * u_joints[int(a_joints.z)] + a_weights.w * u_joints[int(a_joints.w)];
    gl_Position = u_view_proj * (u_model * skin * vec4(a_position, 1.0));
}
)";

// No colour output is needed: the depth written by the rasteriser is all the map keeps.
const char* kShadowFragment = R"(#version 300 es
precision highp float;
void main() {}
)";

// Plain GL names with no destructor, so upload() can copy the struct into the map; the pass's own
// destructor frees the objects.
struct GpuModel {
    // By detail: the full mesh, then the coarse copy.
    std::array<GLuint, 2> vao{}, vbo{}, ibo{};
    std::array<GLsizei, 2> index_count{};
    // In the model's own units; prepare() scales it by the object's world matrix.
    float radius = 1;  // around the model's origin, holding every pose it plays
};

// One model to draw this frame. The pointers are borrowed: gpu points into models_, a std::map
// whose entries stay put while others are added, and the component and holder belong to the world.
// An item must not be used once those objects are gone.
struct Item {
    const GpuModel* gpu;
    const SkinnedModel* model;
    // Copied in prepare(), so a transform changed afterwards shows up only at the next prepare(),
    // whereas the pose is read at draw time.
    engine::Mat4 world;
    engine::Vec3 centre;
    float radius;
    // The camera object it hangs under (the weapon and arms in hand), or null: only that
    // camera draws it, last, over a depth buffer of its own.
    const engine::GameObject* holder;
    // Index into GpuModel's arrays, 0 full and 1 coarse. It is fixed in prepare(), while colour
    // draws pick their detail again for each view.
    std::size_t shadow_detail;
};

const engine::GameObject* holding_camera(const engine::GameObject& o) {
    // Starts at the parent, so a camera on the model's own object does not make it held; with
    // several cameras above, the nearest wins.
    for (const engine::GameObject* p = o.parent(); p; p = p->parent())
        if (p->get_component<engine::Camera>()) return p;
    return nullptr;
}

// Owns both programs and the buffers of every model uploaded. Nothing is evicted before the pass
// is destroyed, so models_ only grows.
class SkinnedPass final : public ScenePass {
  public:
    // The GL context that made these objects must still be current here.
    ~SkinnedPass() override {
        for (auto& [id, g] : models_) {
            glDeleteVertexArrays(2, g.vao.data());
            glDeleteBuffers(2, g.vbo.data());
            glDeleteBuffers(2, g.ibo.data());
        }
        if (program_) glDeleteProgram(program_);
        if (shadow_program_) glDeleteProgram(shadow_program_);
    }

    // Stops at the first program that fails to link and returns its error; a first program already
    // linked is still freed by the destructor. A uniform the linker dropped gets location -1,
    // which the glUniform calls ignore.
    base::Result<void> init(GlDevice&, TextureCache&) override {
        const auto program_linked = link_toned_program(kSkinVertex, kSkinFragment);
        if (!program_linked) return base::error(program_linked.error());
        program_ = *program_linked;
        u_joints_ = glGetUniformLocation(program_, "u_joints");
        u_model_ = glGetUniformLocation(program_, "u_model");
        u_view_proj_ = glGetUniformLocation(program_, "u_view_proj");
        u_light_dir_ = glGetUniformLocation(program_, "u_light_dir");
        u_light_color_ = glGetUniformLocation(program_, "u_light_color");
        u_ambient_ = glGetUniformLocation(program_, "u_ambient");
        u_camera_ = glGetUniformLocation(program_, "u_camera");
        u_tint_ = glGetUniformLocation(program_, "u_tint");
        u_fog_color_ = glGetUniformLocation(program_, "u_fog_color");
        u_fog_ = glGetUniformLocation(program_, "u_fog");
        u_shadow_ = glGetUniformLocation(program_, "u_shadow");
        u_shadow_matrix_ = glGetUniformLocation(program_, "u_shadow_matrix");
        u_shadow_on_ = glGetUniformLocation(program_, "u_shadow_on");
        u_shadow_texel_ = glGetUniformLocation(program_, "u_shadow_texel");
        const auto shadow_program_linked = link_program(kShadowVertex, kShadowFragment);
        if (!shadow_program_linked) return base::error(shadow_program_linked.error());
        shadow_program_ = *shadow_program_linked;
        s_joints_ = glGetUniformLocation(shadow_program_, "u_joints");
        s_model_ = glGetUniformLocation(shadow_program_, "u_model");
        s_view_proj_ = glGetUniformLocation(shadow_program_, "u_view_proj");
        // A starting size, not a limit; clear() keeps the capacity from frame to frame.
        items_.reserve(64);
        return {};
    }

    void prepare(const engine::World& world, const FramePlan& plan) override {
        // Cleared before anything else, since last frame's items may point at components that no
        // longer exist.
        items_.clear();
        // The shadow map serves the largest view: what is small in it casts a coarse shadow.
        const FramePlan::View* main = nullptr;
        // Largest by area, so 1280 by 720 beats 640 by 360; on a tie the earlier view stays.
        for (const FramePlan::View& v : plan.views())
            if (!main || v.w * v.h > main->w * main->h) main = &v;
        std::optional<ViewVolume> main_volume;
        if (main)
            main_volume.emplace(main->view_proj, main->eye, main->fov, static_cast<float>(main->h));
        for (const SkinnedModel* m : world.live<SkinnedModel>()) {
            const Model* data = m->data();
            // Data is null when the component names no model or its file could not be read.
            if (!data || !m->game_object().active_in_hierarchy()) continue;
            const GpuModel& g = upload(*data);
            const engine::Mat4& w = m->game_object().transform().world_matrix();
            // The object's origin, not the middle of the mesh, because GpuModel's radius is
            // measured around that origin.
            const engine::Vec3 centre = w.transform_point({0, 0, 0});
            const float radius = world_radius(w, g.radius);
            // With no view to measure against, the shadow falls back to the coarse copy.
            const int shadow = main_volume
                                   ? skinned_detail_for(main_volume->pixel_radius(centre, radius),
                                                        main_volume->nearest(centre, radius))
                                   : 1;
            items_.push_back({&g, m, w, centre, radius, holding_camera(m->game_object()),
                              static_cast<std::size_t>(shadow)});
        }
    }

    void draw_opaque(const PassView& pv) override { draw(pv, nullptr); }

    // The null test on the holder matters: a view without a camera would otherwise match every
    // item that belongs to the world.
    bool holds(const FramePlan::View& v) const override {
        for (const Item& it : items_)
            if (it.holder && it.holder == v.camera) return true;
        return false;
    }

    void draw_held(const PassView& pv) override {
        // Passing a null camera on would make draw() take the world's items and draw them a second
        // time.
        if (pv.view.camera) draw(pv, pv.view.camera);
    }

    void draw_blended(const PassView&) override {}

    // Draws into whatever target is bound and leaves the culling state as it finds it. The holder
    // is not looked at, so a model under a camera casts a shadow too if its flag is set.
    void draw_shadow(const engine::Mat4& light_view_proj, FrameStats& stats) override {
        if (items_.empty()) return;
        glUseProgram(shadow_program_);
        glUniformMatrix4fv(s_view_proj_, 1, GL_FALSE, light_view_proj.m);
        // The map covers the ground around the player: only what stands on it is drawn.
        const ViewVolume light(light_view_proj, {}, 90, 1);
        for (const Item& it : items_) {
            if (!it.model->cast_shadows || !light.may_see(it.centre, it.radius)) continue;
            // Read only after the culling above, because posed() evaluates a stale pose. Later
            // reads in the same frame reuse the result, so the shadow and every view share one
            // evaluation.
            const auto skin = it.model->posed().skin();
            // The shader's array holds 32 matrices: a skin of 32 is drawn, one of 33 is skipped.
            if (skin.size() > static_cast<std::size_t>(kMaxJoints)) continue;
            // One pointer and a count send the whole palette, which relies on the matrices lying
            // back to back as 16 floats each, column by column since nothing is transposed.
            glUniformMatrix4fv(s_joints_, static_cast<GLsizei>(skin.size()), GL_FALSE,
                               skin.data()->m);
            glUniformMatrix4fv(s_model_, 1, GL_FALSE, it.world.m);
            // At the detail the caster has in the largest view: a far soldier's shadow is as
            // small on screen as he is.
            const std::size_t detail = it.shadow_detail;
            glBindVertexArray(it.gpu->vao[detail]);
            // The null pointer means offset zero in the index buffer recorded by the bound vertex
            // array.
            glDrawElements(GL_TRIANGLES, it.gpu->index_count[detail], GL_UNSIGNED_INT, nullptr);
            stats.draw_calls++;
            stats.triangles += it.gpu->index_count[detail] / 3;
        }
        glBindVertexArray(0);
    }

  private:
    // The items hung under `holder` (null: the world's).
    void draw(const PassView& pv, const engine::GameObject* holder) {
        // With no items at all, no GL state is touched.
        if (items_.empty()) return;
        const FramePlan::View& v = pv.view;
        // Built from this view, so the same model can be full in one view and coarse in another.
        const ViewVolume volume(v.view_proj, v.eye, v.fov, static_cast<float>(v.h));
        glUseProgram(program_);
        const SceneLighting& l = pv.lighting;
        glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, v.view_proj.m);
        glUniform3f(u_light_dir_, l.sun_direction.x, l.sun_direction.y, l.sun_direction.z);
        glUniform3f(u_light_color_, l.sun.r, l.sun.g, l.sun.b);
        glUniform3f(u_ambient_, l.ambient.r, l.ambient.g, l.ambient.b);
        glUniform3f(u_camera_, v.eye.x, v.eye.y, v.eye.z);
        glUniform3f(u_fog_color_, l.fog_color.r, l.fog_color.g, l.fog_color.b);
        glUniform3f(u_fog_, l.fog_start, l.fog_end, l.has_fog ? 1.0f : 0.0f);
        const bool shadowed = pv.shadow_map != 0 && pv.shadow_texels > 0;
        // Sent either way because a program keeps its uniform values between draws: without the 0,
        // a view with no map would go on sampling with the last view's settings. The matrix and
        // texel size may stay old, as the shader skips them when this is off.
        glUniform1f(u_shadow_on_, shadowed ? 1.0f : 0.0f);
        // A sampler must name a depth texture even when unused: unit 1 holds the map or nothing.
        glUniform1i(u_shadow_, 1);
        if (shadowed) {
            glUniformMatrix4fv(u_shadow_matrix_, 1, GL_FALSE, pv.shadow_matrix.m);
            // One texel in texture space: a 1024 map gives about 0.00098.
            glUniform1f(u_shadow_texel_, 1.0f / static_cast<float>(pv.shadow_texels));
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, pv.shadow_map);
            // Unit 0 is made active again so that later code binding a texture without choosing a
            // unit does not replace the shadow map.
            glActiveTexture(GL_TEXTURE0);
        }
        // Closed bodies: only their outsides shade. Faces wind as the world's boxes do.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Clockwise faces count as front, so the counter-clockwise ones are culled. GL's default
        // is the opposite, which would show the insides.
        glFrontFace(GL_CW);
        // Past the fog's end a body is the fog's colour whatever its pose: not drawn at all.
        const float fog_reach = l.has_fog ? l.fog_end : std::numeric_limits<float>::max();
        for (const Item& it : items_) {
            // Comparing the pointers covers both cases: null picks the world's items, a camera
            // object picks only what hangs under it.
            if (it.holder != holder || !volume.may_see(it.centre, it.radius)) continue;
            // Without fog the reach is the largest float, so no finite distance is skipped.
            if (volume.nearest(it.centre, it.radius) > fog_reach) continue;
            const auto skin = it.model->posed().skin();
            if (skin.size() > static_cast<std::size_t>(kMaxJoints)) continue;
            glUniformMatrix4fv(u_joints_, static_cast<GLsizei>(skin.size()), GL_FALSE,
                               skin.data()->m);
            glUniformMatrix4fv(u_model_, 1, GL_FALSE, it.world.m);
            const engine::Color& c = it.model->color;
            // The shader reads only the tint's rgb and writes an alpha of 1, so a low alpha here
            // does not make a body transparent.
            glUniform4f(u_tint_, c.r, c.g, c.b, c.a);
            const auto detail = static_cast<std::size_t>(skinned_detail_for(
                volume.pixel_radius(it.centre, it.radius), volume.nearest(it.centre, it.radius)));
            glBindVertexArray(it.gpu->vao[detail]);
            glDrawElements(GL_TRIANGLES, it.gpu->index_count[detail], GL_UNSIGNED_INT, nullptr);
            pv.stats.draw_calls++;
            pv.stats.instances++;
            pv.stats.triangles += it.gpu->index_count[detail] / 3;
        }
        glBindVertexArray(0);
        // Culling is turned off for whatever draws next, but the clockwise winding and this
        // program stay set.
        glDisable(GL_CULL_FACE);
    }

    // Returns the stored copy when the id is known; otherwise builds the coarse mesh on the CPU
    // and uploads both, so a model's first frame carries that cost. The reference stays valid as
    // more models are added.
    const GpuModel& upload(const Model& m) {
        auto it = models_.find(m.id);
        if (it != models_.end()) return it->second;
        GpuModel g;
        const CoarseMesh coarse = coarse_mesh(m, coarse_cell(m));
        // Pointers avoid copying the meshes. The coarse one lives until this function returns,
        // which is long enough because glBufferData takes its own copy.
        const std::array<const std::vector<ModelVertex>*, 2> vertices{&m.vertices,
                                                                      &coarse.vertices};
        const std::array<const std::vector<std::uint32_t>*, 2> lists{&m.indices, &coarse.indices};
        glGenVertexArrays(2, g.vao.data());
        glGenBuffers(2, g.vbo.data());
        glGenBuffers(2, g.ibo.data());
        const GLsizei stride = sizeof(ModelVertex);
        auto attr = [&](GLuint loc, GLint n, GLenum type, std::size_t offset) {
            glEnableVertexAttribArray(loc);
            // With a vertex buffer bound, GL reads the last argument as a byte offset into it,
            // hence the cast from a number to a pointer.
            glVertexAttribPointer(loc, n, type, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset));
        };
        for (std::size_t d = 0; d < 2; ++d) {
            // The vertex array must be bound first, since it records the index buffer and the
            // attribute layout. Each attribute also remembers the vertex buffer bound at the time
            // of its call, so attr() has to come after that binding.
            glBindVertexArray(g.vao[d]);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo[d]);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(vertices[d]->size() * sizeof(ModelVertex)),
                         vertices[d]->data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo[d]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(lists[d]->size() * sizeof(std::uint32_t)),
                         lists[d]->data(), GL_STATIC_DRAW);
            attr(0, 3, GL_FLOAT, offsetof(ModelVertex, position));
            attr(1, 3, GL_FLOAT, offsetof(ModelVertex, normal));
            attr(2, 2, GL_FLOAT, offsetof(ModelVertex, uv));
            attr(3, 4, GL_FLOAT, offsetof(ModelVertex, color));
            // Bytes sent without normalising: joint 5 reaches the shader as 5.0 and is cast back
            // to 5. Normalised, it would arrive as 5/255 and every such index would become joint
            // 0.
            attr(4, 4, GL_UNSIGNED_BYTE, offsetof(ModelVertex, joints));
            attr(5, 4, GL_FLOAT, offsetof(ModelVertex, weights));
            g.index_count[d] = static_cast<GLsizei>(lists[d]->size());
        }
        // Unbound so that a later index buffer binding cannot change the last model's vertex
        // array.
        glBindVertexArray(0);
        // Poses reach about as far as the bind pose from the feet: a fallen body lies within
        // its height of where it stood.
        const engine::Vec3 lo = m.bounds_min, hi = m.bounds_max;
        // The whole diagonal, not half: bounds of 0.6 by 1.8 by 0.4 give about 1.94. The floor of
        // 0.1 keeps a model without size from getting a zero radius.
        g.radius = std::max((hi - lo).length(), 0.1f);
        return models_.emplace(m.id, g).first->second;
    }

    GLuint program_ = 0, shadow_program_ = 0;
    GLint s_joints_ = -1, s_model_ = -1, s_view_proj_ = -1;
    GLint u_shadow_ = -1, u_shadow_matrix_ = -1, u_shadow_on_ = -1, u_shadow_texel_ = -1;
    GLint u_joints_ = -1, u_model_ = -1, u_view_proj_ = -1, u_light_dir_ = -1, u_light_color_ = -1,
          u_ambient_ = -1, u_camera_ = -1, u_tint_ = -1, u_fog_color_ = -1, u_fog_ = -1;
    // By the model's load id, never its address: a world's models go with the world, and a
    // later one may be loaded where an earlier one was.
    std::map<std::uint64_t, GpuModel> models_;
    std::vector<Item> items_;
};

}  // namespace

// The class is private to this file, so callers hold it through ScenePass; init() must succeed
// before the pass is used to draw.
std::unique_ptr<ScenePass> make_skinned_pass() {
    return std::make_unique<SkinnedPass>();
}

}  // namespace render
