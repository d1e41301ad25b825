#include "platform/render/world_pass.hpp"

#include <cmath>

namespace render {

namespace {

// Fragment shaders ask for highp, which ES 3.0 requires every GPU to have: Mesa's software
// rasteriser carries mediump out in emulated half floats, several times slower than full ones.
const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_col0;
layout(location = 4) in vec4 i_col1;
layout(location = 5) in vec4 i_col2;
layout(location = 6) in vec4 i_col3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_emission;
uniform mat4 u_view_proj;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_camera;
out vec3 v_eye;
out vec3 v_light;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_emission;
void main() {
    mat4 model = mat4(i_col0, i_col1, i_col2, i_col3);
    vec4 world = model * vec4(a_position, 1.0);
    // Lit per vertex: the primitives' faces are flat or finely divided, so it looks the same
    // as lighting each pixel, at a fraction of the fragment work.
    vec3 n = normalize(mat3(model) * a_normal);
    v_light = u_ambient + u_light_color * max(dot(n, -u_light_dir), 0.0);
    // The eye's offset interpolates exactly, so fog by distance stays right on a large face.
    v_eye = world.xyz - u_camera;
    v_uv = a_uv;
    v_color = i_color;
    v_emission = i_emission.rgb;
    gl_Position = u_view_proj * world;
}
)";

const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 v_eye;
in vec3 v_light;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_emission;
uniform sampler2D u_texture;
uniform vec3 u_fog_color;
uniform vec3 u_fog;  // start, end, on
out vec4 o_color;
void main() {
    vec4 base = v_color * texture(u_texture, v_uv);
    vec3 c = base.rgb * v_light + v_emission;
    if (u_fog.z > 0.5) {
        float d = length(v_eye);
        c = mix(c, u_fog_color, clamp((d - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0));
    }
    o_color = vec4(c, base.a);
}
)";

const char* kSkyVertex = R"(#version 300 es
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane, behind everything
}
)";

const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 v_ndc;
uniform vec3 u_forward;
uniform vec3 u_right;  // scaled to the view's half width at distance 1
uniform vec3 u_up;     // scaled to the view's half height at distance 1
uniform vec3 u_top;
uniform vec3 u_horizon;
out vec4 o_color;
void main() {
    vec3 dir = normalize(u_forward + v_ndc.x * u_right + v_ndc.y * u_up);
    o_color = vec4(mix(u_horizon, u_top, clamp(dir.y, 0.0, 1.0)), 1.0);
}
)";

}  // namespace

bool WorldPass::init(std::string& error) {
    mesh_program_ = link_program(kMeshVertex, kMeshFragment, error);
    if (!mesh_program_) return false;
    sky_program_ = link_program(kSkyVertex, kSkyFragment, error);
    if (!sky_program_) return false;
    u_view_proj_ = glGetUniformLocation(mesh_program_, "u_view_proj");
    u_light_dir_ = glGetUniformLocation(mesh_program_, "u_light_dir");
    u_light_color_ = glGetUniformLocation(mesh_program_, "u_light_color");
    u_ambient_ = glGetUniformLocation(mesh_program_, "u_ambient");
    u_camera_ = glGetUniformLocation(mesh_program_, "u_camera");
    u_fog_color_ = glGetUniformLocation(mesh_program_, "u_fog_color");
    u_fog_ = glGetUniformLocation(mesh_program_, "u_fog");
    u_mesh_texture_ = glGetUniformLocation(mesh_program_, "u_texture");
    u_sky_forward_ = glGetUniformLocation(sky_program_, "u_forward");
    u_sky_right_ = glGetUniformLocation(sky_program_, "u_right");
    u_sky_up_ = glGetUniformLocation(sky_program_, "u_up");
    u_sky_top_ = glGetUniformLocation(sky_program_, "u_top");
    u_sky_horizon_ = glGetUniformLocation(sky_program_, "u_horizon");
    glGenBuffers(1, &instance_buffer_);
    for (int i = 0; i < kPrimitiveCount; ++i) {
        const auto shape = static_cast<Primitive>(i);
        for (int detail = 0; detail < detail_levels(shape); ++detail) build_mesh(shape, detail);
    }
    glGenVertexArrays(1, &sky_vao_);
    return true;
}

void WorldPass::build_mesh(Primitive shape, int detail) {
    MeshBuffer& m = meshes_[static_cast<std::size_t>(mesh_slot(shape, detail))];
    m = device_.add_mesh(make_primitive(shape, detail));
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    for (int c = 0; c < 6; ++c) {
        const GLuint loc = static_cast<GLuint>(3 + c);
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(static_cast<std::size_t>(c) * 16));
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
}

void WorldPass::upload(const FramePlan& plan) {
    const auto& instances = plan.instances();
    if (instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    const std::size_t bytes = instances.size() * sizeof(Instance);
    if (bytes > instance_capacity_) {
        instance_capacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

void WorldPass::use_mesh_program(const SceneLighting& l, const FramePlan::View& v) {
    glUseProgram(mesh_program_);
    glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, v.view_proj.m);
    glUniform3f(u_light_dir_, l.sun_direction.x, l.sun_direction.y, l.sun_direction.z);
    glUniform3f(u_light_color_, l.sun.r, l.sun.g, l.sun.b);
    glUniform3f(u_ambient_, l.ambient.r, l.ambient.g, l.ambient.b);
    glUniform3f(u_camera_, v.eye.x, v.eye.y, v.eye.z);
    if (l.has_fog) {
        glUniform3f(u_fog_color_, l.fog_color.r, l.fog_color.g, l.fog_color.b);
        glUniform3f(u_fog_, l.fog_start, l.fog_end, 1.0f);
    } else {
        glUniform3f(u_fog_, 0, 0, 0);
    }
    glUniform1i(u_mesh_texture_, 0);
    glActiveTexture(GL_TEXTURE0);
}

void WorldPass::draw_batch(const FramePlan::Batch& b) {
    const MeshBuffer& m = meshes_[static_cast<std::size_t>(b.slot)];
    glBindVertexArray(m.vao);
    // The instance attributes start at this batch's first instance.
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    for (int c = 0; c < 6; ++c)
        glVertexAttribPointer(
            static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(b.first * sizeof(Instance) + static_cast<std::size_t>(c) * 16));
    glBindTexture(GL_TEXTURE_2D, textures_.by_key(b.texture));
    const auto count = static_cast<GLsizei>(b.count);
    glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_SHORT, nullptr, count);
    stats_.draw_calls++;
    stats_.instances += count;
    stats_.triangles += static_cast<std::int64_t>(m.index_count / 3) * count;
}

void WorldPass::draw_opaque(const FramePlan& plan, const FramePlan::View& v) {
    if (v.first_blended == v.first_batch) return;
    use_mesh_program(plan.lighting(), v);
    // Closed shapes show only their outside, so their back faces are never shaded; a plane is
    // a single sheet and shows from both sides. See-through shapes keep their far side, which
    // shows through the near one. The world is left-handed (x right, y up, z ahead), so a
    // triangle turning counter-clockwise about its outward normal turns clockwise on screen.
    const int plane = mesh_slot(Primitive::Plane, 0);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    bool culling = false;
    for (std::size_t i = v.first_batch; i < v.first_blended; ++i) {
        const FramePlan::Batch& b = plan.batches()[i];
        if ((b.slot != plane) != culling) {
            culling = !culling;
            if (culling)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
        }
        draw_batch(b);
    }
    glDisable(GL_CULL_FACE);
}

void WorldPass::draw_sky(const FramePlan& plan, const FramePlan::View& v) {
    const SceneLighting& l = plan.lighting();
    if (!l.has_sky) return;
    glDepthMask(GL_FALSE);
    glUseProgram(sky_program_);
    const float ty = std::tan(v.fov * engine::kDegToRad * 0.5f);
    const engine::Vec3 f = v.rotation * engine::Vec3::forward();
    const engine::Vec3 r = v.rotation * engine::Vec3::right() * (ty * v.aspect);
    const engine::Vec3 u = v.rotation * engine::Vec3::up() * ty;
    glUniform3f(u_sky_forward_, f.x, f.y, f.z);
    glUniform3f(u_sky_right_, r.x, r.y, r.z);
    glUniform3f(u_sky_up_, u.x, u.y, u.z);
    glUniform3f(u_sky_top_, l.sky_top.r, l.sky_top.g, l.sky_top.b);
    glUniform3f(u_sky_horizon_, l.sky_horizon.r, l.sky_horizon.g, l.sky_horizon.b);
    glBindVertexArray(sky_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats_.draw_calls++;
    stats_.triangles += 1;
    glDepthMask(GL_TRUE);
}

void WorldPass::draw_blended(const FramePlan& plan, const FramePlan::View& v) {
    const std::size_t end = v.first_batch + v.batch_count;
    if (v.first_blended == end) return;
    use_mesh_program(plan.lighting(), v);
    for (std::size_t b = v.first_blended; b < end; ++b) draw_batch(plan.batches()[b]);
}

}  // namespace render
