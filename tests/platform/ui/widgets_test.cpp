/*
 * Covers the data side of the UI components: values set from code or read from scene JSON, and
 * what is stored as a result. Nothing is drawn or clicked. Fill amounts are forced into the range
 * 0 to 1 on both routes, whereas a vector of the wrong length fails the build with an error naming
 * the property. The remaining tests cover pixel buffers shared by images and repeated type
 * registration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui_test_support.hpp"

using namespace uitest;
using engine::Json;

namespace {

using Widgets = UiFixture;

TEST_F(Widgets, FillAmountStaysWithinZeroAndOneHoweverItIsSet) {
    struct Case {
        float in;
        float out;
    };
    // NaN needs its own row because every ordered comparison with it is false, so a plain min/max
    // clamp can let it through. The row before it leaves 1.0 in the reused image, so a result of 0
    // cannot be a leftover value.
    const Case cases[] = {{-0.5f, 0.0f},
                          {0.0f, 0.0f},
                          {0.25f, 0.25f},
                          {1.0f, 1.0f},
                          {2.0f, 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f}};
    auto* image = world.create_object("bar")->add_component<ui::Image>();
    for (const auto& c : cases) {
        image->set_fill_amount(c.in);
        EXPECT_EQ(image->fill_amount(), c.out) << c.in;
    }

    // Scene data sets the property by another route than the setter call above, and must be
    // clamped as well: 1.7 becomes 1 and -3 becomes 0, without failing the load.
    auto roots = build(R"([{"components": [{"type": "Image", "fill_amount": 1.7}]},
                           {"components": [{"type": "Image", "fill_amount": -3}]},
                           {"components": [{"type": "Image", "fill_amount": 0.4}]}])");
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->get_component<ui::Image>()->fill_amount(), 1.0f);
    EXPECT_EQ(roots[1]->get_component<ui::Image>()->fill_amount(), 0.0f);
    EXPECT_FLOAT_EQ(roots[2]->get_component<ui::Image>()->fill_amount(), 0.4f);
}

TEST_F(Widgets, SceneDataDescribesLabelsPicturesAndLayout) {
    // The text colour has three numbers, so its alpha defaults to 1, while the image gives a
    // fourth and keeps 0.5. The image also leaves out its fill amount, which must then be full.
    auto roots = build(R"([{"name": "Hud", "components": [
        {"type": "Text", "text": "Score: 0", "font_size": 24, "color": [1, 0, 0]},
        {"type": "Image", "texture": "ui/health.png", "color": [1, 1, 1, 0.5], "enabled": false},
        {"type": "RectLayout", "anchor_min": [0, 1], "anchor_max": [1, 1], "pivot": [0.5, 1],
         "position": [0, -10], "size": [0, 40]}]}])");
    ASSERT_EQ(roots.size(), 1u);
    auto* text = roots[0]->get_component<ui::Text>();
    EXPECT_EQ(text->text, "Score: 0");
    EXPECT_EQ(text->font_size, 24.0f);
    EXPECT_EQ(text->color, (engine::Color{1, 0, 0, 1}));
    auto* image = roots[0]->get_component<ui::Image>();
    EXPECT_EQ(image->texture, "ui/health.png");
    EXPECT_EQ(image->color.a, 0.5f);
    EXPECT_FALSE(image->enabled());
    EXPECT_EQ(image->fill_amount(), 1.0f);
    auto* rect = roots[0]->get_component<ui::RectLayout>();
    EXPECT_EQ(rect->anchor_min, (ui::Vec2{0, 1}));
    EXPECT_EQ(rect->anchor_max, (ui::Vec2{1, 1}));
    EXPECT_EQ(rect->position, (ui::Vec2{0, -10}));
    EXPECT_EQ(rect->size, (ui::Vec2{0, 40}));

    EXPECT_TRUE(
        world
            .build(Json::parse(R"([{"components": [{"type": "RectLayout", "size": [1, 2, 3]}]}])"),
                   "hud.json")
            .empty());
    EXPECT_NE(world.last_error().find("RectLayout.size: expects [x, y]"), std::string::npos)
        << world.last_error();
}

TEST_F(Widgets, DecodedPixelsCanBeSharedBetweenImages) {
    auto tex = std::make_shared<ui::Texture>();
    tex->width = 2;
    tex->height = 1;
    // Four bytes per pixel: 2 * 1 * 4 = 8 values. Removing one below leaves 7, so valid() has to
    // compare the buffer with the size at each call.
    tex->rgba = {255, 0, 0, 255, 0, 0, 255, 128};
    tex->source = "https://ads.example/creative.png";
    EXPECT_TRUE(tex->valid());
    auto* a = world.create_object("a")->add_component<ui::Image>();
    auto* b = world.create_object("b")->add_component<ui::Image>();
    a->set_pixels(tex);
    b->set_pixels(tex);
    // Both images must hold the same texture object, not copies of it.
    EXPECT_EQ(a->pixels().get(), b->pixels().get());
    tex->rgba.pop_back();
    EXPECT_FALSE(tex->valid()) << "a buffer that does not match the size is not drawable";
}

TEST_F(Widgets, RegisteringAgainKeepsTheDeclarationsLiveComponentsUse) {
    const auto* before = engine::TypeRegistry::global().find("Button");
    // The fixture's SetUp registers these types before every test, so repeated calls are normal.
    // The entry must keep its address, because existing components still refer to it.
    ui::register_ui_types();
    EXPECT_EQ(engine::TypeRegistry::global().find("Button"), before);
}

}  // namespace
