/*
 * Turns the living particles of the world's Effects service into blended, camera-facing quads.
 * prepare() brings the effects up to the world's clock, stages one Instance per visible particle
 * and uploads them; draw_blended() then reuses that buffer for the view it is given, so prepare()
 * has to come first. staged_ links the two: its size is the instance count, and when it is empty
 * nothing is drawn. The shaders work out the soft edge, light and fog from each instance's glow
 * code.
 */
#include "platform/render/particle_pass.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/world.hpp"
#include "platform/render/instance_stream.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/world_pass.hpp"

namespace render {

namespace {

// Instances uploaded per frame; a field with more living particles draws the first this many.
constexpr std::size_t kMaxInstances = 2048;

// gl_VertexID 0 to 3 gives the corners (-1,-1), (1,-1), (-1,1) and (1,1). The size in w is half a
// side, so 0.5 makes a quad one unit wide.
const char* kVertex = R"(
layout(location = 0) in vec4 i_centre_size;
layout(location = 1) in vec4 i_color;  // alpha: strength now
layout(location = 2) in float i_glow;  // 0 covers, 1 adds light, 2 a flame
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec3 u_camera;
out vec2 v_corner;
out vec4 v_color;
out float v_glow;
out vec3 v_eye;
void main() {
    // The quad's corners come from the vertex number: no vertex buffer for a single quad.
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vec3 world = i_centre_size.xyz + (u_right * c.x + u_up * c.y) * i_centre_size.w;
    v_corner = c;
    v_color = i_color;
    v_glow = i_glow;
    v_eye = world - u_camera;
    gl_Position = u_view_proj * vec4(world, 1.0);
}
)";

// Alpha falls with the square of soft: halfway to the edge soft is 0.75, which leaves 0.5625 of
// it, and it reaches zero on the inscribed circle, hiding the quad's corners. In fog a glow loses
// alpha as well, or it would go on adding fog-coloured light at a distance.
const char* kFragment = R"(
precision highp float;
in vec2 v_corner;
in vec4 v_color;
in float v_glow;
in vec3 v_eye;
uniform vec3 u_light;  // what lights a puff from all sides: the sky and some of the sun
uniform vec3 u_fog_color;
uniform vec3 u_fog;  // start, end, on
out vec4 o_color;
void main() {
    float soft = clamp(1.0 - dot(v_corner, v_corner), 0.0, 1.0);
    float a = v_color.a * soft * soft;
    if (a < 0.004) discard;
    bool glow = v_glow > 0.5 && v_glow < 1.5;
    bool flame = v_glow > 1.5;
    vec3 c;
    if (flame) {
        // Hot in the middle, a darker, redder rim: the ball reads as fire, not as a disc.
        vec3 rim = v_color.rgb * vec3(0.62, 0.33, 0.25);
        c = TONE(mix(rim, v_color.rgb, smoothstep(0.0, 0.8, soft)));
    } else {
        c = TONE(glow ? v_color.rgb * 1.6 : v_color.rgb * u_light);
    }
    if (u_fog.z > 0.5) {
        float f = clamp((length(v_eye) - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
        c = mix(c, TONE(u_fog_color), f);
        if (glow) a *= 1.0 - f;
    }
    // Premultiplied: light adds to what is behind (no alpha), smoke covers it.
    o_color = vec4(c * a, glow ? 0.0 : a);
}
)";

// Must match the offsets given in init() and the locations in kVertex: nine floats, the groups
// starting at bytes 0, 16 and 32. Here a is the strength at this moment, not the colour's own
// alpha.
struct Instance {
    float x, y, z, size;
    float r, g, b, a;
    float glow;
};

class ParticlePass final : public ScenePass {
  public:
    ~ParticlePass() override {
        if (program_) glDeleteProgram(program_);
    }

    base::Result<void> init(GlDevice&, TextureCache&) override {
        const auto program_linked = link_toned_program(kVertex, kFragment);
        // On failure program_ stays 0, so the destructor has nothing to delete.
        if (!program_linked) return base::error(program_linked.error());
        program_ = *program_linked;
        u_view_proj_ = glGetUniformLocation(program_, "u_view_proj");
        u_right_ = glGetUniformLocation(program_, "u_right");
        u_up_ = glGetUniformLocation(program_, "u_up");
        u_camera_ = glGetUniformLocation(program_, "u_camera");
        u_light_ = glGetUniformLocation(program_, "u_light");
        u_fog_color_ = glGetUniformLocation(program_, "u_fog_color");
        u_fog_ = glGetUniformLocation(program_, "u_fog");
        instances_.create(sizeof(Instance),
                          {{0, 4, offsetof(Instance, x)},
                           {1, 4, offsetof(Instance, r)},
                           {2, 1, offsetof(Instance, glow)}},
                          kMaxInstances);
        // prepare() stops at the same number, so staging never reallocates.
        staged_.reserve(kMaxInstances);
        return {};
    }

    void prepare(const engine::World& world, const FramePlan&) override {
        // Cleared before the lookup, so a world without Effects draws nothing instead of the last
        // frame's particles.
        staged_.clear();
        const Effects* fx = world.find_service<Effects>();
        if (!fx) return;
        fx->sync();
        for (const Particle& p : fx->field().live()) {
            if (staged_.size() == kMaxInstances) break;
            const float s = ParticleField::strength(p);
            // A particle with a fade-in has strength 0 at age 0, so it is left out until the clock
            // moves on.
            if (s <= 0 || p.size <= 0) continue;
            const engine::Color c = ParticleField::tint(p);
            staged_.push_back({p.position.x, p.position.y, p.position.z, p.size, c.r, c.g, c.b, s,
                               p.flame  ? 2.0f
                               : p.glow ? 1.0f
                                        : 0.0f});
        }
        instances_.upload(staged_.data(), staged_.size());
    }

    void draw_opaque(const PassView&) override {}

    void draw_blended(const PassView& pv) override {
        if (staged_.empty()) return;
        const FramePlan::View& v = pv.view;
        const SceneLighting& l = pv.lighting;
        glUseProgram(program_);
        glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, v.view_proj.m);
        // The view's own x and y axes in world space: quads lie square to the view direction, not
        // to the line from the eye.
        const engine::Vec3 right = v.rotation * engine::Vec3(1, 0, 0);
        const engine::Vec3 up = v.rotation * engine::Vec3(0, 1, 0);
        glUniform3f(u_right_, right.x, right.y, right.z);
        glUniform3f(u_up_, up.x, up.y, up.z);
        glUniform3f(u_camera_, v.eye.x, v.eye.y, v.eye.z);
        glUniform3f(u_light_, l.ambient.r + l.sun.r * 0.5f, l.ambient.g + l.sun.g * 0.5f,
                    l.ambient.b + l.sun.b * 0.5f);
        glUniform3f(u_fog_color_, l.fog_color.r, l.fog_color.g, l.fog_color.b);
        glUniform3f(u_fog_, l.fog_start, l.fog_end, l.has_fog ? 1.0f : 0.0f);
        // The shader has already multiplied colour by alpha, hence GL_ONE. The last two factors
        // leave the target's alpha as it was.
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        const auto n = static_cast<GLsizei>(staged_.size());
        instances_.draw(staged_.size());
        // Back to the blending the renderer set for see-through things.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        pv.stats.draw_calls++;
        pv.stats.instances += n;
        pv.stats.triangles += static_cast<std::int64_t>(n) * 2;
    }

  private:
    GLuint program_ = 0;
    InstanceStream instances_;
    GLint u_view_proj_ = -1, u_right_ = -1, u_up_ = -1, u_camera_ = -1, u_light_ = -1,
          u_fog_color_ = -1, u_fog_ = -1;
    std::vector<Instance> staged_;
};

}  // namespace

std::unique_ptr<ScenePass> make_particle_pass() {
    return std::make_unique<ParticlePass>();
}

}  // namespace render
