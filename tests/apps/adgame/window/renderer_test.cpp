// The renderer with a real GL context: pictures decoded by code are uploaded once and shown
// as they are now, even when a new picture takes the memory of a freed one.

#include "platform/render/renderer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "apps/adgame/front_end.hpp"
#include "platform/window/window.hpp"

namespace {

constexpr int kSize = 32;

struct RendererTest : ::testing::Test {
    std::unique_ptr<window::Window> win;
    std::unique_ptr<render::Renderer> renderer;

    void SetUp() override {
        window::WindowOptions wo;
        wo.width = kSize;
        wo.height = kSize;
        wo.offscreen = true;
        auto opened = window::Window::open(wo);
        ASSERT_TRUE(opened.ok()) << opened.error();
        win = std::move(*opened);
        render::RendererConfig rc;
        rc.font_file = adgame::default_font_file();
        rc.show_in_window = false;
        renderer = std::make_unique<render::Renderer>(rc);
        const auto ready = renderer->init();
        ASSERT_TRUE(ready.ok()) << ready.error();
    }

    // The middle pixel of a frame that shows only this picture, as 0xRRGGBB.
    std::uint32_t shown(const ui::Texture& picture) {
        renderer->begin_frame(kSize, kSize);
        renderer->painter().picture({0, 0, kSize, kSize}, picture, {1, 1, 1, 1});
        renderer->end_frame();
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->read_pixels(rgba, w, h));
        const std::size_t i = (static_cast<std::size_t>(kSize / 2) * kSize + kSize / 2) * 4;
        return static_cast<std::uint32_t>(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
    }
};

ui::Texture plain(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    ui::Texture t;
    t.width = t.height = 2;
    for (int i = 0; i < 4; ++i) t.rgba.insert(t.rgba.end(), {r, g, b, 255});
    return t;
}

TEST_F(RendererTest, APictureInTheMemoryOfAFreedOneShowsItselfNotTheOld) {
    alignas(ui::Texture) unsigned char storage[sizeof(ui::Texture)];
    auto* first = new (storage) ui::Texture(plain(255, 0, 0));
    EXPECT_EQ(shown(*first), 0xFF0000u);
    EXPECT_EQ(shown(*first), 0xFF0000u);  // drawn again from the cache
    std::destroy_at(first);
    auto* second = new (storage) ui::Texture(plain(0, 0, 255));
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_EQ(shown(*second), 0x0000FFu);
    std::destroy_at(second);
}

TEST_F(RendererTest, PicturesNoLongerDrawnAreLetGoAndShowAgainWhenTheyReturn) {
    std::vector<ui::Texture> creatives;
    for (int i = 0; i < 200; ++i) creatives.push_back(plain(0, static_cast<std::uint8_t>(i), 0));
    for (const auto& c : creatives) shown(c);
    EXPECT_GT(renderer->stats().textures, 100);  // the last two seconds' worth
    // A steady picture drawn for a few seconds' worth of frames outlives all the others...
    const ui::Texture steady = plain(9, 9, 9);
    for (int f = 0; f < 300; ++f) EXPECT_EQ(shown(steady), 0x090909u) << f;
    EXPECT_LT(renderer->stats().textures, 5);
    // ...and one seen long ago is uploaded again with its own pixels.
    EXPECT_EQ(shown(creatives[5]), 0x000500u);
}

}  // namespace
