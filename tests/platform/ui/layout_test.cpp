#include "platform/ui/layout.hpp"

#include <gtest/gtest.h>

#include "ui_test_support.hpp"

using namespace uitest;

namespace {

// A 1280x720 canvas drawn at half size: every reference unit is half a pixel.
const char* const kScreen = R"([
  {"id": "gm", "name": "GameManager", "components": [{"type": "Receiver"}]},
  {"name": "Canvas", "components": [{"type": "RectLayout", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]}],
   "children": [
     {"name": "TopBar", "components": [
        {"type": "RectLayout", "anchor_min": [0, 1], "anchor_max": [1, 1], "pivot": [0.5, 1], "size": [0, 100]},
        {"type": "Image"}]},
     {"name": "Corner", "components": [
        {"type": "RectLayout", "anchor_min": [1, 0], "anchor_max": [1, 0], "pivot": [1, 0], "position": [-20, 40], "size": [200, 60]}]},
     {"name": "Play", "components": [
        {"type": "RectLayout", "position": [0, 60], "size": [240, 72]},
        {"type": "Image"},
        {"type": "Button", "on_click": [{"target": "gm", "component": "Receiver", "method": "ping"}]}],
      "children": [{"name": "Label", "components": [{"type": "Text", "text": "Play"}]},
                   {"name": "Icon", "components": [{"type": "RectLayout", "size": [20, 20]}, {"type": "Image"}]}]},
     {"name": "Dialog", "active": false, "components": [
        {"type": "RectLayout", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
        {"type": "Image", "color": [0, 0, 0, 0.5]}]}
   ]}
])";

struct LayoutTest : UiFixture {
    const ui::ScreenRect& rect(const char* name) {
        const ui::ScreenRect* r = layout.rect_of(world.find(name));
        EXPECT_NE(r, nullptr) << name;
        static ui::ScreenRect none;
        return r ? *r : none;
    }
    ui::Layout layout;
};

void expect_rect(const ui::ScreenRect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

TEST_F(LayoutTest, AnchorsPivotAndSizeBecomeScreenPixelsScaledToTheScreen) {
    build(kScreen);
    layout.update(world, 640, 360);
    EXPECT_FLOAT_EQ(layout.scale(), 0.5f);
    expect_rect(rect("Canvas"), 0, 0, 640, 360);
    // Stretched across the top, 100 units tall, hanging from the top edge.
    expect_rect(rect("TopBar"), 0, 0, 640, 50);
    // Pinned to the bottom-right corner by its own bottom-right, moved in and up.
    expect_rect(rect("Corner"), 640 - 10 - 100, 360 - 20 - 30, 100, 30);
    // Centred, 60 units above the middle (scene data's y points up; the screen's down).
    expect_rect(rect("Play"), 320 - 60, 180 - 30 - 18, 120, 36);
    // A label without a layout fills its button.
    expect_rect(rect("Label"), 320 - 60, 180 - 30 - 18, 120, 36);
    // Inactive objects are not laid out at all.
    EXPECT_EQ(layout.rect_of(world.find("Canvas")->find_descendant("Dialog")), nullptr);
}

TEST_F(LayoutTest, WideScreensKeepTheReferenceHeightAndGrowTheWidth) {
    build(kScreen);
    layout.update(world, 2560, 1080);
    EXPECT_FLOAT_EQ(layout.scale(), 1.5f);
    expect_rect(rect("Play"), 1280 - 180, 540 - 90 - 54, 360, 108);
    expect_rect(rect("TopBar"), 0, 0, 2560, 150);
}

TEST_F(LayoutTest, APressReachesTheTopmostPictureAndTheButtonItBelongsTo) {
    build(kScreen);
    layout.update(world, 640, 360);
    auto* play = world.find("Play")->get_component<ui::Button>();
    // On the button, on its label (text takes no click) and on its icon (a picture inside it).
    EXPECT_EQ(layout.button_at(270, 140), play);
    EXPECT_EQ(layout.button_at(300, 160), play);
    EXPECT_EQ(layout.button_at(320, 150), play);
    // Just outside its rectangle, and on a plain picture.
    EXPECT_EQ(layout.button_at(259, 140), nullptr);
    EXPECT_EQ(layout.button_at(300, 131), nullptr);
    EXPECT_EQ(layout.button_at(320, 10), nullptr);

    EXPECT_TRUE(layout.click_at(300, 140));
    EXPECT_EQ(journal(), (std::vector<std::string>{"ping"}));

    play->interactable = false;
    EXPECT_EQ(layout.button_at(300, 140), nullptr);
    play->interactable = true;

    // A backdrop over everything keeps the press from the button beneath it.
    world.find("Canvas")->find_descendant("Dialog")->set_active(true);
    layout.update(world, 640, 360);
    EXPECT_EQ(layout.button_at(300, 140), nullptr);
}

}  // namespace

namespace {

// A caption laid over a button as its sibling (drawn later, so on top) is text: the press goes
// through it to the button; a picture there would take it.
TEST_F(LayoutTest, ALabelLyingOverAButtonDoesNotBlockThePress) {
    build(R"([
      {"id": "gm", "name": "GameManager", "components": [{"type": "Receiver"}]},
      {"name": "Canvas", "components": [{"type": "RectLayout", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]}],
       "children": [
         {"name": "Play", "components": [{"type": "RectLayout", "size": [240, 72]}, {"type": "Image"},
            {"type": "Button", "on_click": [{"target": "gm", "component": "Receiver", "method": "ping"}]}]},
         {"name": "Caption", "components": [{"type": "RectLayout", "size": [400, 100]},
            {"type": "Text", "text": "Play now"}]},
         {"name": "Sticker", "components": [{"type": "RectLayout", "position": [100, 0], "size": [40, 40]},
            {"type": "Image"}]}
       ]}
    ])");
    layout.update(world, 1280, 720);
    const ui::Button* play = world.find("Play")->get_component<ui::Button>();
    EXPECT_EQ(layout.button_at(640, 360), play);
    EXPECT_TRUE(layout.click_at(640, 360));
    EXPECT_EQ(journal(), std::vector<std::string>{"ping"});
    EXPECT_EQ(layout.button_at(740, 360), nullptr) << "a picture on top takes the press";
}

// A disabled RectLayout places nothing: its element fills its parent, as one without any.
TEST_F(LayoutTest, AnElementWhoseRectLayoutIsDisabledFillsItsParent) {
    build(R"([
      {"name": "Canvas", "components": [{"type": "RectLayout", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]}],
       "children": [
         {"name": "Panel", "components": [{"type": "RectLayout", "position": [100, 50], "size": [400, 200]}],
          "children": [
            {"name": "Off", "components": [{"type": "RectLayout", "enabled": false, "position": [10, 10], "size": [20, 20]}, {"type": "Image"}]},
            {"name": "None", "components": [{"type": "Image"}]}]}
       ]}
    ])");
    layout.update(world, 1280, 720);
    const ui::ScreenRect& panel = rect("Panel");
    expect_rect(panel, 640 + 100 - 200, 360 - 50 - 100, 400, 200);
    expect_rect(rect("Off"), panel.x, panel.y, panel.width, panel.height);
    expect_rect(rect("None"), panel.x, panel.y, panel.width, panel.height);
}

}  // namespace
