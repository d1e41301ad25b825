// The renderer drawing small worlds offscreen, read back pixel by pixel: the order of blended
// shapes, textures kept apart inside one batch, and cameras stacked by depth.

#include "platform/render/renderer.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/camera.hpp"
#include "platform/engine/world.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/scene_components.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/rect_layout.hpp"
#include "platform/ui/text.hpp"
#include "platform/window/window.hpp"
#include "tests/support/scratch.hpp"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

constexpr int kWidth = 160, kHeight = 90;

struct Pixel {
    int r, g, b;
};

class RendererTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        window::WindowOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.offscreen = true;
        auto opened = window::Window::open(o);
        ASSERT_TRUE(opened.ok()) << opened.error();
        window_ = opened->release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(window_);
        fresh_world();
    }
    // A world of its own for each case of a table, lit and with a black sky.
    void fresh_world() {
        world_ = std::make_unique<engine::World>();
        engine::World& world = *world_;
        // Lit by an even white light only, so a surface shows its own colour.
        GameObject* light = world.create_object("Ambient");
        auto* ambient = light->add_component<render::AmbientLight>();
        ambient->color = {1, 1, 1, 1};
        GameObject* sky = world.create_object("Sky");
        auto* s = sky->add_component<render::Sky>();
        s->top = s->horizon = {0, 0, 0, 1};
    }

    // A camera at z = -5 looking along +Z.
    engine::Camera* camera(const char* name, int depth, engine::Viewport viewport = {}) {
        GameObject* o = world_->create_object(name);
        o->transform().set_position({0, 0, -5});
        auto* c = o->add_component<engine::Camera>();
        c->depth = depth;
        c->viewport = viewport;
        return c;
    }
    render::MeshRenderer* shape(const char* name, Vec3 at, Vec3 size, Color color,
                                std::string texture = {}) {
        GameObject* o = world_->create_object(name);
        o->transform().set_position(at);
        o->transform().set_local_scale(size);
        auto* m = o->add_component<render::MeshRenderer>();
        m->mesh = render::Primitive::Box;
        m->color = color;
        m->texture = std::move(texture);
        return m;
    }
    // A flat picture of one colour under the content folder.
    std::string picture(const char* name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < 8 * 8; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        const auto written = render::write_png((content / name).string(), 8, 8, rgba);
        EXPECT_TRUE(written.ok()) << written.error();
        return name;
    }

    // Draws one frame and reads it back.
    void draw() {
        render::RendererConfig config;
        config.content_dir = content.path().string();
        config.font_file = std::string(ADGAME_BINARY_DIR) + "/assets/fonts/DejaVuSans.ttf";
        config.show_in_window = false;
        render::Renderer renderer(config);
        const auto ready = renderer.init();
        ASSERT_TRUE(ready.ok()) << ready.error();
        ui::Layout layout;
        layout.update(*world_, kWidth, kHeight);
        renderer.begin_frame(kWidth, kHeight);
        renderer.draw_world(*world_, layout, {});
        renderer.end_frame();
        stats = renderer.stats();
        int w = 0, h = 0;
        ASSERT_TRUE(renderer.read_pixels(frame, w, h));
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
    }
    // x and y as fractions of the frame, y from the top.
    Pixel at(float x, float y) const {
        const int px = static_cast<int>(x * (kWidth - 1)), py = static_cast<int>(y * (kHeight - 1));
        const std::uint8_t* p = &frame[(static_cast<std::size_t>(py) * kWidth + px) * 4];
        return {p[0], p[1], p[2]};
    }

    static window::Window* window_;
    testsupport::TempDir content;
    std::unique_ptr<engine::World> world_;
    std::vector<std::uint8_t> frame;
    render::FrameStats stats;
};

window::Window* RendererTest::window_ = nullptr;

// The UI's own drawing (pictures from content, plain patches, text) is one stream from one
// texture; a creative decoded at run time keeps a texture of its own and breaks the stream
// there. Either way later elements lie over earlier ones.
TEST_F(RendererTest, TheUiIsOneDrawCallInPaintersOrderUnlessACreativeBreaksIt) {
    camera("Camera", 0);
    const std::string red = picture("red.png", 255, 0, 0);
    // Stretched between two corners, given as fractions of the screen (y up).
    const auto element = [&](const char* name, GameObject* parent, engine::Vec2 min,
                             engine::Vec2 max) {
        GameObject* o = world_->create_object(name, parent);
        auto* r = o->add_component<ui::RectLayout>();
        r->anchor_min = min;
        r->anchor_max = max;
        r->size = {0, 0};
        return o;
    };
    GameObject* canvas = element("Canvas", nullptr, {0, 0}, {1, 1});
    element("Red", canvas, {0, 0}, {0.6f, 1})->add_component<ui::Image>()->texture = red;
    auto creative = std::make_shared<ui::Texture>();
    creative->width = creative->height = 2;
    for (int i = 0; i < 4; ++i) creative->rgba.insert(creative->rgba.end(), {0, 0, 255, 255});
    GameObject* over = element("Creative", canvas, {0.4f, 0}, {0.8f, 1});
    over->add_component<ui::Image>()->set_pixels(creative);
    element("Green", canvas, {0.7f, 0}, {1, 1})->add_component<ui::Image>()->color = {0, 1, 0, 1};
    auto* label = element("Label", canvas, {0, 0.8f}, {1, 1})->add_component<ui::Text>();
    label->text = "MISSION";
    label->font_size = 90;
    label->bold = true;

    draw();
    const int with_creative = stats.draw_calls;
    for (const auto& [x, want] : {std::pair{0.2f, Pixel{255, 0, 0}},
                                  {0.5f, Pixel{0, 0, 255}},
                                  {0.75f, Pixel{0, 255, 0}},
                                  {0.95f, Pixel{0, 255, 0}}}) {
        const Pixel p = at(x, 0.6f);
        EXPECT_TRUE(p.r == want.r && p.g == want.g && p.b == want.b)
            << "at " << x << ": rgb " << p.r << " " << p.g << " " << p.b;
    }
    over->set_active(false);
    draw();
    const int atlas_only = stats.draw_calls;
    EXPECT_EQ(at(0.5f, 0.6f).r, 255) << "the red picture shows where the creative was";
    canvas->set_active(false);
    draw();
    EXPECT_EQ(atlas_only - stats.draw_calls, 1) << "the UI's own drawing took more than a call";
    EXPECT_EQ(with_creative - atlas_only, 2) << "a creative should cost its call and one more";
}

// Blended shapes are drawn far to near whatever order they were made in, so the nearer one's
// tint lies on top where they overlap.
TEST_F(RendererTest, TheNearerOfTwoSeeThroughShapesTintsOnTop) {
    for (const bool nearer_first : {true, false}) {
        SCOPED_TRACE(nearer_first ? "nearer made first" : "farther made first");
        fresh_world();
        camera("Camera", 0);
        const Color red{1, 0, 0, 0.6f}, blue{0, 0, 1, 0.6f};
        if (nearer_first) {
            shape("Near", {0, 0, 0}, {2, 2, 0.1f}, red);
            shape("Far", {0, 0, 2}, {2, 2, 0.1f}, blue);
        } else {
            shape("Far", {0, 0, 2}, {2, 2, 0.1f}, blue);
            shape("Near", {0, 0, 0}, {2, 2, 0.1f}, red);
        }
        draw();
        const Pixel p = at(0.5f, 0.5f);
        EXPECT_GT(p.r, p.b + 40) << "rgb " << p.r << " " << p.g << " " << p.b;
        EXPECT_GT(p.b, 20) << "the far shape shows through the near one";
    }
}

// Two boxes of the same mesh with different pictures share a batch: each keeps its own.
TEST_F(RendererTest, OneMeshWithTwoTexturesInOneFrameShowsEachItsOwn) {
    camera("Camera", 0);
    const Color white{1, 1, 1, 1};
    shape("Left", {-1.5f, 0, 0}, {1, 1, 1}, white, picture("red.png", 255, 0, 0));
    shape("Right", {1.5f, 0, 0}, {1, 1, 1}, white, picture("green.png", 0, 255, 0));
    shape("Middle", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, white, "red.png");
    draw();
    // Lit full colour comes out of the tone curve at about three quarters of full scale.
    const Pixel left = at(0.5f - 0.17f, 0.5f), right = at(0.5f + 0.17f, 0.5f);
    EXPECT_GT(left.r, 150);
    EXPECT_LT(left.g, 40);
    EXPECT_GT(right.g, 150);
    EXPECT_LT(right.r, 40);
    const Pixel middle = at(0.5f, 0.5f);
    EXPECT_GT(middle.r, 150);
    EXPECT_LT(middle.g, 40);
}

// Cameras draw in depth order, so where their viewports overlap the higher depth is on top,
// whichever was made first.
TEST_F(RendererTest, OfTwoOverlappingCamerasTheHigherDepthIsOnTop) {
    struct Case {
        int full_depth, half_depth;
        bool half_on_top;
    };
    for (const Case c : {Case{1, 0, false}, Case{0, 1, true}}) {
        SCOPED_TRACE(testing::Message() << "full " << c.full_depth << ", half " << c.half_depth);
        fresh_world();
        // The half-screen camera is made first and looks at a green wall from the side; the
        // full-screen one sees a red wall.
        engine::Camera* half = camera("Half", c.half_depth, {0.5f, 0, 0.5f, 1});
        half->game_object().transform().set_position({20, 0, -5});
        camera("Full", c.full_depth);
        shape("Red", {0, 0, 0}, {30, 30, 0.1f}, {1, 0, 0, 1});
        shape("Green", {20, 0, -2}, {8, 30, 0.1f}, {0, 1, 0, 1});
        draw();
        const Pixel left = at(0.25f, 0.5f), right = at(0.75f, 0.5f);
        EXPECT_GT(left.r, 200) << "only the full-screen camera draws the left half";
        if (c.half_on_top) {
            EXPECT_GT(right.g, 200);
            EXPECT_LT(right.r, 40);
        } else {
            EXPECT_GT(right.r, 200);
            EXPECT_LT(right.g, 40);
        }
    }
}

}  // namespace

namespace {

// A grenade's blast lights up where it went off, and only there: the particles are drawn in
// the camera's view at their place in the world, not stuck at the origin or across the frame.
TEST_F(RendererTest, AnExplosionDrawsSomethingBrightWhereItHappened) {
    camera("Camera", 0);
    world_->service<render::Effects>().explosion({3, -0.3f, 5});
    draw();
    // Ten metres ahead and three to the right: about two thirds across, half way down.
    const Pixel blast = at(0.646f, 0.5f);
    EXPECT_GT(blast.r, 200) << "rgb " << blast.r << " " << blast.g << " " << blast.b;
    EXPECT_GT(blast.g, 120);
    const Pixel other_side = at(0.354f, 0.5f);
    EXPECT_LT(other_side.r + other_side.g + other_side.b, 30);
}

// Marks lie on the wall they were left on, at their place, and go once they have faded: a
// hole drawn behind the wall (a depth fight lost) or left on screen after its life shows here.
TEST_F(RendererTest, ADecalDarkensTheWallWhereItLiesUntilItFades) {
    camera("Camera", 0);
    shape("Wall", {0, 0, 5}, {30, 30, 0.1f}, {0.8f, 0.8f, 0.8f, 1});
    auto& fx = world_->service<render::Effects>();
    // A scorch ten metres ahead, on the wall's face toward the camera, and nothing elsewhere.
    fx.scorch({0, 0, 4.95f}, {0, 0, -1});
    draw();
    const Pixel mark = at(0.5f, 0.5f), wall = at(0.1f, 0.5f);
    EXPECT_LT(mark.r + mark.g + mark.b, (wall.r + wall.g + wall.b) / 2)
        << "mark " << mark.r << ", wall " << wall.r;
    fx.step(30);
    draw();
    const Pixel gone = at(0.5f, 0.5f);
    EXPECT_NEAR(gone.r, wall.r, 3) << "the faded mark is still drawn";
}

}  // namespace
