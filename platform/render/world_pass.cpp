/*
 * Draws a frame plan's world with OpenGL ES: instanced primitives and loaded models, lit by the
 * sun, shadowed and fogged, and a gradient sky. init() builds the programs and meshes; after that,
 * upload() has to put a plan's instances into the shared buffer before the draw methods read them.
 * A view's batches are split into opaque, blended and held ranges with a draw method apiece, which
 * sets up the mesh program and then goes through draw_batch. Slots number the meshes: primitives
 * first, loaded models from kMeshSlots on.
 */
#include "platform/render/world_pass.hpp"

#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/device/log.hpp"
#include "platform/render/model.hpp"

namespace render {

namespace {

// Fragment shaders ask for highp, which ES 3.0 requires every GPU to have: Mesa's software
// rasteriser carries mediump out in emulated half floats, several times slower than full ones.
// The sources start after the version line: each quality level adds its defines first.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_col0;
layout(location = 4) in vec4 i_col1;
layout(location = 5) in vec4 i_col2;
layout(location = 6) in vec4 i_col3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_emission;  // rgb added light, a gloss
// A static model's own colours; alpha 1 marks the parts that take the scene's colour. The
// primitives have no such array and read the constant white.
layout(location = 9) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_camera;
uniform float u_box_map;  // 1: texture coordinates from the world position, 2 m a repeat
uniform sampler2D u_texture;
out vec3 v_eye;
out vec3 v_ambient;
out vec3 v_sun;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_emission;
#ifdef DETAIL
out float v_texture_mean;
#endif
#ifdef SHINE
out vec3 v_normal;
#endif
#ifdef SHADOW
uniform mat4 u_shadow_matrix;  // world to the shadow map's texture space, depth 0..1
out vec3 v_shadow;
#endif
void main() {
    mat4 model = mat4(i_col0, i_col1, i_col2, i_col3);
    vec4 world = model * vec4(a_position, 1.0);
    // Lit per vertex: the primitives' faces are flat or finely divided, so it looks the same
    // as lighting each pixel, at a fraction of the fragment work.
    vec3 n = normalize(mat3(model) * a_normal);
    // The sky's light comes mostly from above, and less of it reaches the foot of a wall.
    float from_sky = 0.8 + 0.2 * n.y;
    float foot = mix(0.6, 1.0, clamp(world.y * 0.7, 0.0, 1.0));
    v_ambient = u_ambient * from_sky * mix(foot, 1.0, max(n.y, 0.0));
    v_sun = u_light_color * max(dot(n, -u_light_dir), 0.0);
    // Box mapping: each face takes the two world axes it spans, so walls of any size tile
    // at the same density instead of stretching one picture over the face.
    vec3 an = abs(n);
    vec2 world_uv = an.x > an.y && an.x > an.z ? world.zy : (an.y > an.z ? world.xz : world.xy);
    v_uv = mix(a_uv, world_uv * 0.5, u_box_map);
    // The eye's offset interpolates exactly, so fog by distance stays right on a large face.
    v_eye = world.xyz - u_camera;
    v_color = mix(vec4(a_color.rgb, i_color.a), vec4(a_color.rgb, 1.0) * i_color, a_color.a);
    v_emission = i_emission;
#ifdef DETAIL
    // The smallest mipmap is the texture's average.
    v_texture_mean = textureLod(u_texture, vec2(0.5), 16.0).g;
#endif
#ifdef SHINE
    v_normal = n;
#endif
#ifdef SHADOW
    v_shadow = (u_shadow_matrix * world).xyz;
#endif
    gl_Position = u_view_proj * world;
}
)";

// Sunlight and ambient light arrive separately so that a shadow takes away the sun alone. SOFT
// averages four shadow reads, each 0.75 texel from the point along one axis. Fog grows linearly
// with distance: with start 50 and end 150, a point at 100 is half fog, and the 0.001 floor avoids
// dividing by zero when start and end are equal. The fog colour goes through the same tone curve
// as the sky, so the two match when given the same colour.
const char* kMeshFragment = R"(
precision highp float;
in vec3 v_eye;
in vec3 v_ambient;
in vec3 v_sun;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_emission;
#ifdef DETAIL
in float v_texture_mean;
#endif
#ifdef SHINE
in vec3 v_normal;
#endif
#ifdef SHADOW
in vec3 v_shadow;
uniform highp sampler2DShadow u_shadow;
uniform float u_shadow_on;
uniform float u_shadow_texel;
#endif
uniform sampler2D u_texture;
uniform vec3 u_fog_color;
uniform vec3 u_fog;  // start, end, on
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
out vec4 o_color;
void main() {
    vec4 tex = texture(u_texture, v_uv);
#ifdef DETAIL
    // The same texture again, larger and turned: light and dark patches that do not repeat
    // with the pattern, so a long wall is not one tile over and over.
    float broad = texture(u_texture, mat2(0.23, -0.09, 0.09, 0.23) * v_uv + 0.37).g;
    tex.rgb *= 1.0 + 0.6 * (broad - v_texture_mean);
#endif
    vec4 base = v_color * tex;
    float sunlit = 1.0;
#ifdef SHADOW
    // Outside the map's square (and past its depth) the sun shines.
    if (u_shadow_on > 0.5 && all(greaterThan(v_shadow, vec3(0.0))) &&
        all(lessThan(v_shadow, vec3(1.0)))) {
#ifdef SOFT
        vec2 t = vec2(u_shadow_texel * 0.75, 0.0);
        sunlit = 0.25 * (texture(u_shadow, v_shadow + t.xyy) + texture(u_shadow, v_shadow - t.xyy) +
                         texture(u_shadow, v_shadow + t.yxy) + texture(u_shadow, v_shadow - t.yxy));
#else
        sunlit = texture(u_shadow, v_shadow);
#endif
    }
#endif
    // Lamps and flashes are added after the tone, so they keep their full colour.
    vec3 c = base.rgb * (v_ambient + v_sun * sunlit);
#ifdef SHINE
    if (v_emission.a > 0.0) {
        vec3 n = normalize(v_normal);
        vec3 h = normalize(-u_light_dir - normalize(v_eye));
        float facing = max(dot(n, -u_light_dir), 0.0);
        c += u_light_color * (v_emission.a * pow(max(dot(n, h), 0.0), 32.0) * sunlit * facing);
    }
#endif
    c = TONE(c) + v_emission.rgb;
    if (u_fog.z > 0.5) {
        float d = length(v_eye);
        float f = clamp((d - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
        c = mix(c, TONE(u_fog_color), f);
    }
    o_color = vec4(c, base.a);
}
)";

// Exposure and tone: bright sand and sunlit walls roll off below white, so white text and
// the HUD stay readable over them, and the shadows open up a little.
const char* kTone = "#define TONE(c) ((c) * 1.6 / (vec3(1.0) + (c)))\n";

}  // namespace

// GLSL wants the version line before anything else, so it is put in front here together with TONE.
// The sources passed in must not carry a version line of their own.
base::Result<GLuint> link_toned_program(const char* vertex, const char* fragment) {
    const std::string head = std::string("#version 300 es\n") + kTone;
    return link_program((head + vertex).c_str(), (head + fragment).c_str());
}

namespace {

// One triangle covers the screen without a vertex buffer: vertex numbers 0, 1 and 2 give the
// corners (-1, -1), (3, -1) and (-1, 3). With z equal to w its depth is 1, so over a depth buffer
// cleared to 1 it needs a depth test that accepts equal values.
const char* kSkyVertex = R"(#version 300 es
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane, behind everything
}
)";

// Builds a view ray for the pixel and blends by its height: level gives the horizon colour, 30
// degrees up (dir.y = 0.5) an even mix, and below level it stays at the horizon colour. The
// version line and TONE are added in init().
const char* kSkyFragment = R"(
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
    o_color = vec4(TONE(mix(u_horizon, u_top, clamp(dir.y, 0.0, 1.0))), 1.0);
}
)";

}  // namespace

base::Result<void> WorldPass::init(Quality quality) {
    std::string sky_fragment = std::string("#version 300 es\n") + kTone + kSkyFragment;
    const auto sky_program_linked = link_program(kSkyVertex, sky_fragment.c_str());
    if (!sky_program_linked) return base::error(sky_program_linked.error());
    sky_program_ = *sky_program_linked;
    u_sky_forward_ = glGetUniformLocation(sky_program_, "u_forward");
    u_sky_right_ = glGetUniformLocation(sky_program_, "u_right");
    u_sky_up_ = glGetUniformLocation(sky_program_, "u_up");
    u_sky_top_ = glGetUniformLocation(sky_program_, "u_top");
    u_sky_horizon_ = glGetUniformLocation(sky_program_, "u_horizon");
    if (auto set = set_quality(quality); !set) return set;
    // Has to exist before the meshes are built, because build_mesh ties their instance attributes
    // to this buffer.
    glGenBuffers(1, &instance_buffer_);
    for (int i = 0; i < kPrimitiveCount; ++i) {
        const auto shape = static_cast<Primitive>(i);
        for (int detail = 0; detail < detail_levels(shape); ++detail) build_mesh(shape, detail);
    }
    // The sky reads no attributes. An empty vertex array of its own keeps its draw away from
    // whatever the last mesh had bound.
    glGenVertexArrays(1, &sky_vao_);
    return {};
}

// Compiles a level's program the first time it is asked for and keeps it, so switching back later
// costs no compile. When linking fails the id stays 0 and mesh_ is left alone: the previous
// program remains in use and another call tries again.
base::Result<void> WorldPass::set_quality(Quality quality) {
    MeshProgram& p = mesh_programs_[static_cast<std::size_t>(quality)];
    if (!p.id) {
        std::string defines = "#version 300 es\n";
        if (quality != Quality::Low) defines += "#define SHINE 1\n#define SHADOW 1\n";
        if (quality == Quality::High) defines += "#define DETAIL 1\n#define SOFT 1\n";
        defines += kTone;
        const std::string vs = defines + kMeshVertex, fs = defines + kMeshFragment;
        const auto p_id_linked = link_program(vs.c_str(), fs.c_str());
        if (!p_id_linked) return base::error(p_id_linked.error());
        p.id = *p_id_linked;
        // Uniforms that a level's defines leave out get location -1, which glUniform calls ignore.
        // use_mesh_program also reads a shadow_on of -1 as a program without shadows.
        p.view_proj = glGetUniformLocation(p.id, "u_view_proj");
        p.light_dir = glGetUniformLocation(p.id, "u_light_dir");
        p.light_color = glGetUniformLocation(p.id, "u_light_color");
        p.ambient = glGetUniformLocation(p.id, "u_ambient");
        p.camera = glGetUniformLocation(p.id, "u_camera");
        p.fog_color = glGetUniformLocation(p.id, "u_fog_color");
        p.fog = glGetUniformLocation(p.id, "u_fog");
        p.texture = glGetUniformLocation(p.id, "u_texture");
        p.box_map = glGetUniformLocation(p.id, "u_box_map");
        p.shadow = glGetUniformLocation(p.id, "u_shadow");
        p.shadow_matrix = glGetUniformLocation(p.id, "u_shadow_matrix");
        p.shadow_on = glGetUniformLocation(p.id, "u_shadow_on");
        p.shadow_texel = glGetUniformLocation(p.id, "u_shadow_texel");
    }
    mesh_ = &p;
    // Low reads one mipmap level a texel instead of blending two: half the texture fetches.
    if (quality == Quality::Low && !low_sampler_) {
        glGenSamplers(1, &low_sampler_);
        glSamplerParameteri(low_sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glSamplerParameteri(low_sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(low_sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(low_sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // A bound sampler object overrides the filtering stored in the texture; 0 hands the choice
    // back to the texture.
    sampler_ = quality == Quality::Low ? low_sampler_ : 0;
    return {};
}

void WorldPass::build_mesh(Primitive shape, int detail) {
    MeshBuffer& m = meshes_[static_cast<std::size_t>(mesh_slot(shape, detail))];
    m = device_.add_mesh(make_primitive(shape, detail));
    // Counts on add_mesh having left the new mesh's vertex array bound, since the instance
    // attributes are recorded into whichever one is current.
    add_instance_attributes();
}

// Gives the near slot and fills in radius and far_slot, loading the model when its name is first
// seen. On -1 neither output is written, so the caller must not read them. Failures are remembered
// as well, so a broken file is not loaded again for every object that names it.
int WorldPass::slot_of(const std::string& model, float& radius, int& far_slot) {
    auto it = model_by_name_.find(model);
    if (it == model_by_name_.end()) {
        Slots s;
        // Both start out the same, so a model without a far version is drawn with its near mesh at
        // any distance.
        s.near = s.far = load_static_model(model);
        // NAME_far.glb beside it, when there is one, is what it shows far away.
        const std::string_view ext = ".glb";
        if (s.near >= 0 && model.ends_with(ext)) {
            // For example, crate.glb looks for crate_far.glb.
            const std::string far = model.substr(0, model.size() - ext.size()) + "_far.glb";
            // Looking first keeps a model that simply has no far version from being logged as a
            // failed load.
            if (std::filesystem::exists(content_dir_.empty() ? far : content_dir_ + "/" + far)) {
                const int f = load_static_model(far);
                // A far file that exists but does not load leaves the near mesh in its place.
                if (f >= 0) s.far = f;
            }
        }
        it = model_by_name_.emplace(model, s).first;
    }
    if (it->second.near < 0) return -1;
    // The near model's bounds hold the far one too: a model and its far version are made to
    // the same box.
    radius = models_[static_cast<std::size_t>(it->second.near - kMeshSlots)].radius;
    far_slot = it->second.far;
    return it->second.near;
}

int WorldPass::load_static_model(const std::string& name) {
    auto loaded = load_model(content_dir_.empty() ? name : content_dir_ + "/" + name);
    if (!loaded) {
        device::log("render: " + loaded.error() + "; drawn as its primitive");
        return -1;
    }
    const Model& model = *loaded;
    // Meshes are drawn with 16-bit indices, which cannot address more: 65535 vertices pass, 65536
    // are refused.
    if (model.vertices.size() > std::numeric_limits<std::uint16_t>::max()) {
        device::log("render: model \"" + name + "\" has too many vertices; drawn as its primitive");
        return -1;
    }
    MeshData data;
    std::vector<float> colors;
    data.vertices.reserve(model.vertices.size());
    colors.reserve(model.vertices.size() * 4);
    StaticModel s;
    for (const ModelVertex& v : model.vertices) {
        data.vertices.push_back({v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                                 v.normal.z, v.uv[0], v.uv[1]});
        colors.insert(colors.end(), {v.color.r, v.color.g, v.color.b, v.color.a});
        // Measured from the model's origin rather than the middle of its box, so the sphere holds
        // the model however it is turned about that origin.
        s.radius = std::max(s.radius, v.position.length());
    }
    data.indices.assign(model.indices.begin(), model.indices.end());
    s.mesh = device_.add_mesh(data);
    // The colours get a buffer of their own beside the standard mesh layout. Attribute 9 is
    // recorded in the vertex array add_mesh left bound, so this has to come before
    // add_instance_attributes unbinds it.
    glGenBuffers(1, &s.colors);
    glBindBuffer(GL_ARRAY_BUFFER, s.colors);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(colors.size() * sizeof(float)),
                 colors.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    add_instance_attributes();
    models_.push_back(s);
    // The first model loaded gets slot kMeshSlots itself, and mesh_of subtracts that again to find
    // it.
    return kMeshSlots + static_cast<int>(models_.size()) - 1;
}

const MeshBuffer& WorldPass::mesh_of(int slot) const {
    return slot < kMeshSlots ? meshes_[static_cast<std::size_t>(slot)]
                             : models_[static_cast<std::size_t>(slot - kMeshSlots)].mesh;
}

// With the mesh's vertex array bound: the instance attributes, advanced once per instance.
void WorldPass::add_instance_attributes() {
    // glVertexAttribPointer records the buffer bound at the time of the call, so the instance
    // buffer must be bound before the loop.
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    // Six vec4s fill locations 3 to 8 at byte offsets 0, 16, up to 80: four matrix columns, colour
    // and emission. The fields of Instance have to keep this order and the shader's locations must
    // match.
    for (int c = 0; c < 6; ++c) {
        const GLuint loc = static_cast<GLuint>(3 + c);
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(static_cast<std::size_t>(c) * 16));
        glVertexAttribDivisor(loc, 1);
    }
    // Unbound so that later attribute setup cannot change this mesh by accident.
    glBindVertexArray(0);
}

void WorldPass::upload(const FramePlan& plan) {
    // Taken before the early return, so a plan without instances still replaces the last one's
    // shadow state, which use_mesh_program reads later.
    plan_shadow_on_ = plan.shadow().on;
    shadow_view_proj_ = plan.shadow().view_proj;
    const auto& instances = plan.instances();
    if (instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    const std::size_t bytes = instances.size() * sizeof(Instance);
    if (bytes > instance_capacity_) {
        // Doubling leaves room to grow: a need of 10000 bytes reserves 20000, and later plans up
        // to that size reuse the storage. It does not shrink again.
        instance_capacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    // Writing starts at the front again for each plan, so the buffer holds one plan's instances at
    // a time and batch positions count from its beginning.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

void WorldPass::use_mesh_program(const SceneLighting& l, const FramePlan::View& v) {
    const MeshProgram& p = *mesh_;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, v.view_proj.m);
    glUniform3f(p.light_dir, l.sun_direction.x, l.sun_direction.y, l.sun_direction.z);
    glUniform3f(p.light_color, l.sun.r, l.sun.g, l.sun.b);
    glUniform3f(p.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
    glUniform3f(p.camera, v.eye.x, v.eye.y, v.eye.z);
    if (l.has_fog) {
        glUniform3f(p.fog_color, l.fog_color.r, l.fog_color.g, l.fog_color.b);
        glUniform3f(p.fog, l.fog_start, l.fog_end, 1.0f);
    } else {
        // The third value switches fog off in the shader, which then does not read the fog colour,
        // so an old one may stay.
        glUniform3f(p.fog, 0, 0, 0);
    }
    glUniform1i(p.texture, 0);
    // Meshes without a colour array read this constant. White with alpha 1 marks the whole shape
    // as taking the instance's colour.
    glVertexAttrib4f(9, 1, 1, 1, 1);
    // Matches neither 0 nor 1, so the first batch sends the uniform. The remembered value may
    // belong to another program, as uniforms are stored per program.
    box_map_ = -1;
    if (p.shadow_on >= 0) {
        const bool on = shadow_map_ && plan_shadow_on_;
        glUniform1f(p.shadow_on, on ? 1.0f : 0.0f);
        if (on) {
            // Clip space -1..1 to texture space 0..1.
            engine::Mat4 bias;
            // Halves and then shifts by a half: -1 becomes 0, 0 becomes 0.5 and 1 stays 1. The
            // vertex shader takes xyz without dividing by w, so the shadow projection has to keep
            // w at 1.
            bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
            bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
            const engine::Mat4 m = bias * shadow_view_proj_;
            glUniformMatrix4fv(p.shadow_matrix, 1, GL_FALSE, m.m);
            glUniform1f(p.shadow_texel, 1.0f / static_cast<float>(shadow_texels_));
            glUniform1i(p.shadow, 1);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadow_map_);
        }
    }
    // draw_batch binds its texture to whichever unit is active, so unit 0 must be selected again
    // after the shadow map went to unit 1.
    glActiveTexture(GL_TEXTURE0);
}

// Binds the batch's mesh and gives its index count. ES 3.0's instanced draws cannot start at a
// later instance, so the attribute pointers are moved instead: for a batch whose first instance is
// 10, the second matrix column starts at 10 * sizeof(Instance) + 16.
GLsizei WorldPass::bind_batch(const FramePlan::Batch& b) {
    const MeshBuffer& m = mesh_of(b.slot);
    glBindVertexArray(m.vao);
    // The instance attributes start at this batch's first instance.
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    for (int c = 0; c < 6; ++c)
        glVertexAttribPointer(
            static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(b.first * sizeof(Instance) + static_cast<std::size_t>(c) * 16));
    return m.index_count;
}

// Expects use_mesh_program to have run for this view and texture unit 0 to be active.
void WorldPass::draw_batch(const FramePlan::Batch& b) {
    const GLsizei index_count = bind_batch(b);
    glBindTexture(GL_TEXTURE_2D, textures_.by_key(b.texture));
    // Boxes and planes are mapped by the world's axes; round shapes and models wrap their own
    // coordinates (a model's are laid out in metres by its script, so a crate's grain stays
    // on the crate).
    const int shape = b.slot / kDetailLevels;
    // The model test comes first because slots from kMeshSlots up do not stand for a primitive, so
    // dividing them gives no usable shape.
    const float box_map =
        b.slot >= kMeshSlots ? 0.0f
        : shape == static_cast<int>(Primitive::Box) || shape == static_cast<int>(Primitive::Plane)
            ? 1.0f
            : 0.0f;
    // Neighbouring batches often agree, so the uniform is sent just when the value changes.
    if (box_map != box_map_) {
        glUniform1f(mesh_->box_map, box_map);
        box_map_ = box_map;
    }
    const auto count = static_cast<GLsizei>(b.count);
    glDrawElementsInstanced(GL_TRIANGLES, index_count, GL_UNSIGNED_SHORT, nullptr, count);
    stats_.draw_calls++;
    stats_.instances += count;
    // Three indices make a triangle: 36 indices drawn for 10 instances count as 120.
    stats_.triangles += static_cast<std::int64_t>(index_count / 3) * count;
}

void WorldPass::draw_opaque(const FramePlan& plan, const FramePlan::View& v) {
    // An empty range returns before any GL state is touched.
    if (v.first_blended == v.first_batch) return;
    use_mesh_program(plan.lighting(), v);
    glBindSampler(0, sampler_);
    // Closed shapes show only their outside, so their back faces are never shaded; a plane is
    // a single sheet and shows from both sides. See-through shapes keep their far side, which
    // shows through the near one. The world is left-handed (x right, y up, z ahead), so a
    // triangle turning counter-clockwise about its outward normal turns clockwise on screen.
    const int plane = mesh_slot(Primitive::Plane, 0);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // Tracks the GL state to save calls. It assumes culling is off on entry, and the method leaves
    // it off again at the end.
    bool culling = false;
    for (std::size_t i = v.first_batch; i < v.first_blended; ++i) {
        const FramePlan::Batch& b = plan.batches()[i];
        // True when what this batch needs differs from the current state. Anything but the plane
        // is culled, loaded models included, so their triangles must wind the same way as the
        // primitives'.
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
    // A sampler left on unit 0 would override the filtering and wrapping of textures that later
    // passes bind there.
    glBindSampler(0, 0);
}

void WorldPass::draw_sky(const FramePlan& plan, const FramePlan::View& v) {
    const SceneLighting& l = plan.lighting();
    if (!l.has_sky) return;
    // The sky leaves the depth buffer as it is, so it cannot hide anything drawn after it.
    glDepthMask(GL_FALSE);
    glUseProgram(sky_program_);
    // Half the view's height at distance 1: a 90 degree field gives 1, and with an aspect of 1.5
    // the right vector gets length 1.5. The shader adds these to the forward vector to reach any
    // pixel.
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
    // Must be switched back on: the mask also applies to glClear, so a later depth clear would
    // otherwise do nothing.
    glDepthMask(GL_TRUE);
}

// Draws in plan order, which decides the result because each shape blends over what is already
// there. Blending and depth state are not set here, so the caller has them ready.
void WorldPass::draw_blended(const FramePlan& plan, const FramePlan::View& v) {
    if (v.first_blended == v.first_held) return;
    use_mesh_program(plan.lighting(), v);
    glBindSampler(0, sampler_);
    for (std::size_t b = v.first_blended; b < v.first_held; ++b) draw_batch(plan.batches()[b]);
    glBindSampler(0, 0);
}

void WorldPass::draw_held(const FramePlan& plan, const FramePlan::View& v) {
    // The three ranges follow one another: with first_batch 4, first_blended 9, first_held 11 and
    // a count of 8, batches 4 to 8 are opaque, 9 and 10 blended, and 11 is held.
    const std::size_t end = v.first_batch + v.batch_count;
    if (v.first_held == end) return;
    // The renderer cleared the depth for what the camera holds.
    glDepthMask(GL_TRUE);
    // Blending may still be on from the see-through shapes before, and held things start out
    // opaque.
    glDisable(GL_BLEND);
    use_mesh_program(plan.lighting(), v);
    glBindSampler(0, sampler_);
    for (std::size_t b = v.first_held; b < end; ++b) {
        const FramePlan::Batch& batch = plan.batches()[b];
        // Once switched on, blending stays on to the end of the range, so opaque held batches need
        // to come before blended ones.
        if (batch.blended) {
            glEnable(GL_BLEND);
            // Colour mixes by the source's alpha, while zero and one for the alpha channel keep
            // the target's own alpha, so glass does not make the finished picture see-through.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        }
        draw_batch(batch);
    }
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
}

}  // namespace render
