/*
 * Draws the shadow casters as the light sees them into a depth texture that the views later
 * compare against. init() only links the program; the framebuffer and texture are created by the
 * first draw() that has a shadow. draw() binds each caster batch of the plan through WorldPass,
 * then lets every scene pass add its own under the same state. The world must have uploaded the
 * plan's batches first.
 */
#include "platform/render/shadow_pass.hpp"

#include "platform/render/scene_pass.hpp"
#include "platform/render/world_pass.hpp"

namespace render {

namespace {

// Each instance's matrix arrives as four columns at locations 3 to 6, which must match the
// attributes bind_batch sets up.
const char* kCasterVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_col0;
layout(location = 4) in vec4 i_col1;
layout(location = 5) in vec4 i_col2;
layout(location = 6) in vec4 i_col3;
uniform mat4 u_view_proj;
void main() {
    gl_Position = u_view_proj * (mat4(i_col0, i_col1, i_col2, i_col3) * vec4(a_position, 1.0));
}
)";

// Empty because depth is written without it and there is no colour to output.
const char* kCasterFragment = R"(#version 300 es
precision highp float;
void main() {}
)";

}  // namespace

base::Result<void> ShadowPass::init() {
    const auto program_linked = link_program(kCasterVertex, kCasterFragment);
    if (!program_linked) return base::error(program_linked.error());
    program_ = *program_linked;
    u_view_proj_ = glGetUniformLocation(program_, "u_view_proj");
    return {};
}

void ShadowPass::draw(const FramePlan& plan, WorldPass& world, int texels, GLuint frame_target,
                      std::span<const std::unique_ptr<ScenePass>> passes) {
    const FramePlan::Shadow& s = plan.shadow();
    // Returns before touching any GL state, so the frame's target stays bound.
    if (!s.on) return;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &map_);
    }
    // Storage is made anew only when the size changes, as from 1024 to 2048 on a move to high
    // quality; the texture name stays the same.
    if (texels != texels_) {
        glBindTexture(GL_TEXTURE_2D, map_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, texels, texels, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Compared in the sampler and filtered: four comparisons blended for each look-up.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map_, 0);
        const GLenum none = GL_NONE;
        // Only depth is attached, so colour drawing and reading are turned off.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        texels_ = texels;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, texels, texels);
    // Scissor off and depth writes on, or the clear below would miss part or all of the map.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(program_);
    glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, s.view_proj.m);
    // The far side of each closed caster goes into the map, pushed a little further back:
    // a lit face does not shadow itself in stripes.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    // With clockwise as front and front faces culled, triangles that look clockwise from the light
    // are dropped.
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);
    const int plane = mesh_slot(Primitive::Plane, 0);
    for (std::size_t i = s.first_batch; i < s.first_batch + s.batch_count; ++i) {
        const FramePlan::Batch& b = plan.batches()[i];
        // A plane is a single sheet with no far side, so culling could drop it whole.
        if (b.slot == plane)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        const GLsizei indices = world.bind_batch(b);
        const auto count = static_cast<GLsizei>(b.count);
        glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, nullptr, count);
        stats_.draw_calls++;
        // 36 indices with 10 instances count as 12 * 10 = 120 triangles.
        stats_.triangles += static_cast<std::int64_t>(indices / 3) * count;
    }
    // The last batch may have been a plane, which leaves culling off, and the passes expect it on.
    glEnable(GL_CULL_FACE);
    for (const auto& p : passes) p->draw_shadow(s.view_proj, stats_);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_DEPTH_TEST);
    // The viewport still has the map's size; each view sets its own.
    glBindFramebuffer(GL_FRAMEBUFFER, frame_target);
}

}  // namespace render
