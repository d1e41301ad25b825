/*
 * Turns the live marks of the world's Effects service into instances and draws them as squares
 * whose shapes the fragment shader computes, with no texture. init links the program and describes
 * the instance layout, and must succeed before anything is drawn. prepare then refills staged_ and
 * uploads it, and draw_opaque draws that same upload for the view it is given, so prepare has to
 * come first in a frame. A mark's fade is worked out on the CPU and travels in its colour's alpha;
 * light and fog are applied in the shaders.
 */
#include "platform/render/decal_pass.hpp"

#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/world.hpp"
#include "platform/render/instance_stream.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/world_pass.hpp"

namespace render {

namespace {

// Builds each corner from gl_VertexID alone: 0 to 3 give (-1,-1), (1,-1), (-1,1) and (1,1), so no
// vertex buffer holds the square. The spin turns only the world position; v_corner stays unturned,
// which makes the pattern rotate with its square. Light depends on the normal, so it is the same
// at all four corners.
const char* kDecalVertex = R"(
layout(location = 0) in vec4 i_centre_size;
layout(location = 1) in vec4 i_normal_spin;
layout(location = 2) in vec4 i_color;  // alpha: strength now
layout(location = 3) in float i_kind;
uniform mat4 u_view_proj;
uniform vec3 u_camera;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
out vec2 v_corner;
out vec4 v_color;
out float v_kind;
out vec3 v_eye;
out vec3 v_light;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vec3 n = i_normal_spin.xyz;
    // Any tangent will do: the spin turns the mark about the normal anyway.
    vec3 t = normalize(cross(abs(n.y) < 0.95 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0), n));
    vec3 b = cross(n, t);
    float s = sin(i_normal_spin.w), k = cos(i_normal_spin.w);
    vec2 r = vec2(c.x * k - c.y * s, c.x * s + c.y * k);
    // A centimetre off the surface, on top of the depth offset, for walls seen edge-on.
    vec3 world = i_centre_size.xyz + n * 0.01 + (t * r.x + b * r.y) * i_centre_size.w;
    v_corner = c;
    v_color = i_color;
    v_kind = i_kind;
    v_eye = world - u_camera;
    v_light = u_ambient * (0.8 + 0.2 * n.y) + u_light_color * max(dot(n, -u_light_dir), 0.0);
    gl_Position = u_view_proj * vec4(world, 1.0);
}
)";

// Kind arrives as a float, so the tests sit halfway between the enum values: 0 is below 0.5, 1
// below 1.5, the rest is blood. Fog lowers alpha instead of mixing in a colour: with start 20 and
// end 100, a mark 60 away has f = 0.5 and keeps half its strength. The 0.001 floor avoids dividing
// by zero when start equals end.
const char* kDecalFragment = R"(
precision highp float;
in vec2 v_corner;
in vec4 v_color;
in float v_kind;
in vec3 v_eye;
in vec3 v_light;
uniform vec3 u_fog_color;
uniform vec3 u_fog;  // start, end, on
out vec4 o_color;
float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
    float r = length(v_corner);
    float ang = atan(v_corner.y, v_corner.x);
    float a;
    if (v_kind < 0.5) {
        // A bullet hole: a dark core with a broken, lighter ring of chipped surface.
        float core = 1.0 - smoothstep(0.34, 0.44, r);
        float ring = (1.0 - smoothstep(0.55, 0.9, r + 0.15 * sin(ang * 7.0))) * 0.45;
        a = max(core, ring);
    } else if (v_kind < 1.5) {
        // Scorch: a soft black blot whose edge wanders with the blast's streaks.
        float edge = 0.75 + 0.1 * sin(ang * 5.0) + 0.06 * sin(ang * 11.0 + 1.3);
        a = (1.0 - smoothstep(edge * 0.35, edge, r)) * (0.75 + 0.25 * hash(floor(v_corner * 9.0)));
    } else {
        // Blood: a blot with a few drops thrown out from it.
        float blot = 1.0 - smoothstep(0.32, 0.42, r + 0.08 * sin(ang * 6.0 + 0.7));
        vec2 cell = floor(v_corner * 4.0);
        vec2 in_cell = fract(v_corner * 4.0) - 0.5;
        float drop = step(0.82, hash(cell)) * (1.0 - smoothstep(0.12, 0.2, length(in_cell)));
        a = max(blot, drop * step(r, 0.95));
    }
    a *= v_color.a;
    if (a < 0.004) discard;
    vec3 c = TONE(v_color.rgb * v_light);
    if (u_fog.z > 0.5) {
        float f = clamp((length(v_eye) - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
        a *= 1.0 - f;  // into the fog a mark goes with the surface under it
    }
    o_color = vec4(c, a);
}
)";

// Read by the GPU as three groups of four floats and a single one, so each row must stay
// contiguous and in this order. Reordering fields also breaks the positional initialiser in
// prepare.
struct DecalInstance {
    float x, y, z, size;
    float nx, ny, nz, spin;
    float r, g, b, a;
    float kind;
};

class DecalPass final : public ScenePass {
  public:
    // Deleting the program needs the GL context to be current still. A pass whose init failed has
    // program_ at 0 and skips this.
    ~DecalPass() override {
        if (program_) glDeleteProgram(program_);
    }

    base::Result<void> init(GlDevice&, TextureCache&) override {
        const auto program_linked = link_toned_program(kDecalVertex, kDecalFragment);
        // A failed link returns before program_ is set, leaving the pass without a program to draw
        // with.
        if (!program_linked) return base::error(program_linked.error());
        program_ = *program_linked;
        u_view_proj_ = glGetUniformLocation(program_, "u_view_proj");
        u_camera_ = glGetUniformLocation(program_, "u_camera");
        u_light_dir_ = glGetUniformLocation(program_, "u_light_dir");
        u_light_color_ = glGetUniformLocation(program_, "u_light_color");
        u_ambient_ = glGetUniformLocation(program_, "u_ambient");
        u_fog_color_ = glGetUniformLocation(program_, "u_fog_color");
        u_fog_ = glGetUniformLocation(program_, "u_fog");
        // Each entry is shader location, float count and byte offset, and has to agree with the
        // layout lines of kDecalVertex.
        instances_.create(sizeof(DecalInstance),
                          {{0, 4, offsetof(DecalInstance, x)},
                           {1, 4, offsetof(DecalInstance, nx)},
                           {2, 4, offsetof(DecalInstance, r)},
                           {3, 1, offsetof(DecalInstance, kind)}},
                          0);
        return {};
    }

    void prepare(const engine::World& world, const FramePlan&) override {
        // Cleared before the service lookup, so a world without Effects draws nothing rather than
        // last frame's marks.
        staged_.clear();
        const Effects* fx = world.find_service<Effects>();
        if (!fx) return;
        fx->sync();
        const auto slots = fx->decals().slots();
        // Sized once, to the pool: the pool never grows, so neither does this.
        if (slots.size() > staged_.capacity()) staged_.reserve(slots.size());
        instances_.reserve(slots.size());
        for (const Decal& d : slots) {
            // Strength is 0 for free slots as well as expired marks, so this one test drops both.
            const float s = DecalField::strength(d);
            if (s <= 0) continue;
            // For example, a mark with life 8, fade 2 and age 7 has strength 0.5, so a colour
            // alpha of 0.8 is staged as 0.4.
            staged_.push_back({d.position.x, d.position.y, d.position.z, d.size, d.normal.x,
                               d.normal.y, d.normal.z, d.spin, d.color.r, d.color.g, d.color.b,
                               d.color.a * s, static_cast<float>(d.kind)});
        }
        instances_.upload(staged_.data(), staged_.size());
    }

    // With the opaque things, before the sky and glass: a window in front of a marked wall
    // still tints the mark.
    void draw_opaque(const PassView& pv) override {
        if (staged_.empty()) return;
        const FramePlan::View& v = pv.view;
        const SceneLighting& l = pv.lighting;
        glUseProgram(program_);
        glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, v.view_proj.m);
        glUniform3f(u_camera_, v.eye.x, v.eye.y, v.eye.z);
        glUniform3f(u_light_dir_, l.sun_direction.x, l.sun_direction.y, l.sun_direction.z);
        glUniform3f(u_light_color_, l.sun.r, l.sun.g, l.sun.b);
        glUniform3f(u_ambient_, l.ambient.r, l.ambient.g, l.ambient.b);
        glUniform3f(u_fog_color_, l.fog_color.r, l.fog_color.g, l.fog_color.b);
        glUniform3f(u_fog_, l.fog_start, l.fog_end, l.has_fog ? 1.0f : 0.0f);
        glEnable(GL_BLEND);
        // Colour blends by the mark's alpha, while the zero and one factors leave the target's own
        // alpha as it was.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        // Marks test depth without writing it, so the buffer keeps the surface's depth for
        // whatever is drawn later.
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative values pull the square towards the eye: the first grows with its slope to the
        // view, the second is a constant amount.
        glPolygonOffset(-1.0f, -4.0f);
        const auto n = static_cast<GLsizei>(staged_.size());
        instances_.draw(staged_.size());
        // State is put back for the passes that follow. A depth mask left off would also stop
        // glClear from clearing depth.
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        pv.stats.draw_calls++;
        pv.stats.instances += n;
        // Two triangles per square, widened before the multiplication so it is done in 64 bits.
        pv.stats.triangles += static_cast<std::int64_t>(n) * 2;
    }

    // Empty because draw_opaque has already blended the marks in.
    void draw_blended(const PassView&) override {}

  private:
    GLuint program_ = 0;
    InstanceStream instances_;
    GLint u_view_proj_ = -1, u_camera_ = -1, u_light_dir_ = -1, u_light_color_ = -1,
          u_ambient_ = -1, u_fog_color_ = -1, u_fog_ = -1;
    // Keeps its capacity between frames; its size is also the instance count draw_opaque uses.
    std::vector<DecalInstance> staged_;
};

}  // namespace

std::unique_ptr<ScenePass> make_decal_pass() {
    return std::make_unique<DecalPass>();
}

}  // namespace render
