/*
 * Turns a gathered scene into finished pixels. init() sets up the device, the world's meshes, the
 * painter, the shadow map and then the passes. draw_world() plans the frame, uploads it, fills the
 * shadow map, draws each planned view through Impl::draw_view and puts the UI on top; end_frame()
 * flushes the painter and copies the result to the window. The plan, frame size and counters are
 * shared between these steps, so their order matters: a step moved earlier would work with what
 * the previous frame left behind.
 */
#include "platform/render/renderer.hpp"

#include <GLES3/gl3.h>

#include <cstring>

#include "platform/device/log.hpp"
#include "platform/render/decal_pass.hpp"
#include "platform/render/frame_plan.hpp"
#include "platform/render/gl_device.hpp"
#include "platform/render/painter_2d.hpp"
#include "platform/render/particle_pass.hpp"
#include "platform/render/scene_pass.hpp"
#include "platform/render/shadow_pass.hpp"
#include "platform/render/skinned_pass.hpp"
#include "platform/render/texture_cache.hpp"
#include "platform/render/ui_pass.hpp"
#include "platform/render/world_pass.hpp"

namespace render {

// Members are built in the order declared: `textures` and `world` read `config` and `device`, so
// those two must stay above them. `passes` comes later and is therefore destroyed before the
// textures and the device.
struct Renderer::Impl {
    Impl(RendererConfig c, FrameStats& stats)
        : config(std::move(c)),
          textures(device, config.content_dir),
          world(device, textures, stats, config.content_dir),
          painter(device, textures, stats),
          shadows(stats),
          stats(stats) {}

    RendererConfig config;
    GlDevice device;
    TextureCache textures;
    FramePlan plan;
    WorldPass world;
    Painter2d painter;
    ShadowPass shadows;
    std::vector<std::unique_ptr<ScenePass>> passes;
    FrameStats& stats;
    int width = 0, height = 0;
    bool initialised = false;
    // Set by end_frame and cleared by begin_frame when the size changes; read_pixels refuses while
    // it is false.
    bool drawn = false;

    // Side of this frame's shadow map, set by draw_world before the views that pass it on.
    int shadow_texels = 0;

    // Draws one camera's view in a fixed order: opaque, sky, see-through, then held things. Each
    // stage relies on the depth and blend state set just before it.
    void draw_view(const FramePlan::View& v) {
        stats.cameras++;
        glViewport(v.x, v.y, v.w, v.h);
        glEnable(GL_SCISSOR_TEST);
        // glClear ignores the viewport but obeys the scissor, so this keeps the depth clear inside
        // this view.
        glScissor(v.x, v.y, v.w, v.h);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // Equal depths must pass, or the sky at the far plane would fail against a freshly cleared
        // buffer.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        PassView pv{v, plan.lighting(), stats, 0, {}};
        if (plan.shadow().on) {
            pv.shadow_map = shadows.map();
            engine::Mat4 bias;  // clip space -1..1 to texture space 0..1
            // Column-major: 0, 5 and 10 scale, 12 to 14 shift. So -1 becomes -0.5 + 0.5 = 0, and 1
            // becomes 0.5 + 0.5 = 1.
            bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
            bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
            pv.shadow_matrix = bias * plan.shadow().view_proj;
            pv.shadow_texels = shadow_texels;
        }
        world.draw_opaque(plan, v);
        for (auto& p : passes) p->draw_opaque(pv);
        // The sky last among the opaque things, at the far plane: it shades only the pixels
        // that nothing covers.
        world.draw_sky(plan, v);
        glEnable(GL_BLEND);
        // The frame stays opaque: see-through surfaces tint it, they do not punch holes.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        // The depth test stays on, so walls still hide see-through things, but these no longer
        // hide one another.
        glDepthMask(GL_FALSE);
        world.draw_blended(plan, v);
        for (auto& p : passes) p->draw_blended(pv);
        // What the camera holds, over the finished world with a depth buffer of its own, so a
        // wall in front of the player never cuts the weapon or the arms.
        bool held = v.first_held != v.first_batch + v.batch_count;
        // The world's held batches run from first_held to the end of the view's range. With
        // first_batch 10 and batch_count 5, first_held 15 means none and 13 means two.
        for (auto& p : passes) held = held || p->holds(v);
        if (held) {
            // Writes must be back on before the clear below, since glClear leaves depth alone
            // while the mask is off.
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            glClear(GL_DEPTH_BUFFER_BIT);
            for (auto& p : passes) p->draw_held(pv);
            world.draw_held(plan, v);
        }
        // The next view clears depth before it sets the mask itself, so writes have to be on when
        // this one ends.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
    }
};

// Passes draw in the order they are pushed, and those from add_pass follow these three. `stats_`
// is declared after `impl_` and is not constructed yet, so Impl may only bind the reference here.
Renderer::Renderer(RendererConfig config)
    : impl_(std::make_unique<Impl>(std::move(config), stats_)) {
    // Characters and weapons: every renderer draws its scene's skinned models.
    impl_->passes.push_back(make_skinned_pass());
    // Holes, scorch and blood on what is already drawn, under the smoke that rises from them.
    impl_->passes.push_back(make_decal_pass());
    // Smoke, dust, sparks and blasts, after the see-through world so they lie over glass.
    impl_->passes.push_back(make_particle_pass());
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Renderer::~Renderer() = default;

// Stops at the first part that fails and returns its error.
base::Result<void> Renderer::init() {
    impl_->device.init();
    if (auto r = impl_->world.init(impl_->config.quality); !r) return r;
    if (auto r = impl_->painter.init(impl_->config.font_file); !r) return r;
    if (auto r = impl_->shadows.init(); !r) return r;
    for (auto& p : impl_->passes)
        if (auto r = p->init(impl_->device, impl_->textures); !r) return r;
    impl_->initialised = true;
    // GL records errors without stopping, so this catches one raised above that nothing has read
    // yet.
    if (glGetError() != GL_NO_ERROR) return base::error("GL error while setting up");
    return {};
}

// Before init() the pass is only stored and is set up there with the rest; afterwards it is set up
// at once, and one that fails is not kept.
base::Result<void> Renderer::add_pass(std::unique_ptr<ScenePass> pass) {
    if (impl_->initialised)
        if (auto r = pass->init(impl_->device, impl_->textures); !r) return r;
    impl_->passes.push_back(std::move(pass));
    return {};
}

// Matches exactly, case included, and leaves `quality` untouched when it returns false.
bool parse_quality(std::string_view text, Quality& quality) {
    if (text == "low")
        quality = Quality::Low;
    else if (text == "medium")
        quality = Quality::Medium;
    else if (text == "high")
        quality = Quality::High;
    else
        return false;
    return true;
}

// 2 gives High, while -1 and 3 give Medium. The upper bound has to follow the enum if it grows.
Quality quality_from_setting(int value) {
    return value >= 0 && value <= 2 ? static_cast<Quality>(value) : Quality::Medium;
}

// Before init() the value is only stored. Afterwards the world switches first, so a failure leaves
// the stored quality matching what the world still uses.
void Renderer::set_quality(Quality quality) {
    if (quality == impl_->config.quality) return;
    if (impl_->initialised)
        if (auto set = impl_->world.set_quality(quality); !set) {
            device::log("render: quality not changed (" + set.error() + ")");
            return;
        }
    impl_->config.quality = quality;
}

Quality Renderer::quality() const {
    return impl_->config.quality;
}

void Renderer::begin_frame(int width, int height) {
    stats_ = {};
    impl_->width = width;
    impl_->height = height;
    // Checked before bind_target is given the new size: a frame of another size can no longer be
    // read back.
    if (width != impl_->device.target_width() || height != impl_->device.target_height())
        impl_->drawn = false;
    impl_->device.bind_target(width, height);
    impl_->painter.begin_frame(width, height);
    glViewport(0, 0, width, height);
    // A scissor left on would limit the clear below to part of the target.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0.08f, 0.09f, 0.11f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::draw_world(const engine::World& world, const ui::Layout& layout,
                          const UiState& state) {
    impl_->plan.gather(world, impl_->textures, &impl_->world);
    // Low leaves out the small props far away sooner, and takes the coarse versions nearer.
    const Quality q = impl_->config.quality;
    if (q == Quality::Low)
        impl_->plan.set_model_detail(8, 48);
    else
        impl_->plan.set_model_detail(q == Quality::Medium ? 4.0f : 2.0f, 24);
    // Detail settings go in before this call, and the shadow and upload steps after it use its
    // result.
    impl_->plan.plan(impl_->width, impl_->height);
    // Low draws no shadows; high covers more ground, more finely.
    const int texels = q == Quality::High ? 2048 : 1024;
    impl_->shadow_texels = texels;
    // High stays finer despite its larger area: 2048 / 45 is about 45 texels per unit, against
    // 1024 / 30, about 34.
    if (q != Quality::Low) impl_->plan.plan_shadow(q == Quality::High ? 45.0f : 30.0f, texels);
    impl_->world.upload(impl_->plan);
    for (auto& p : impl_->passes) p->prepare(world, impl_->plan);
    // Needs the uploaded batches and the prepared passes, since both draw their casters here.
    impl_->shadows.draw(impl_->plan, impl_->world, texels, impl_->device.target(), impl_->passes);
    impl_->world.set_shadow_map(impl_->plan.shadow().on ? impl_->shadows.map() : 0, texels);
    for (const auto& view : impl_->plan.views()) impl_->draw_view(view);
    draw_ui(layout, state, impl_->painter, impl_->textures);
}

Painter& Renderer::painter() {
    return impl_->painter;
}

void Renderer::end_frame() {
    // Anything the painter still holds must reach the target before the copy.
    impl_->painter.flush();
    impl_->textures.end_frame();
    stats_.textures = static_cast<int>(impl_->device.texture_count());
    if (impl_->config.show_in_window) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->device.target());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, impl_->width, impl_->height, 0, 0, impl_->width, impl_->height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    impl_->drawn = true;
}

void Renderer::wait() const {
    glFinish();
}

// Leaves the outputs untouched when it returns false.
bool Renderer::read_pixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    if (!impl_->drawn) return false;
    width = impl_->device.target_width();
    height = impl_->device.target_height();
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    rgba.resize(row * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->device.target());
    // Rows are packed back to back, the layout `rgba` is sized for.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows come bottom-up.
    std::vector<std::uint8_t> swap(row);
    // Swaps rows from the outside in: with height 5, row 0 trades with 4 and 1 with 3, and the
    // middle row stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return true;
}

}  // namespace render
