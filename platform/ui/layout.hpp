#pragma once
// The layout pass: turns every active UI element's RectLayout into a rectangle on the screen,
// in hierarchy order, so that drawing and hit tests agree on where an element is.
//
// A root object with a RectLayout is a canvas: its parent is the screen measured in reference
// units, kReferenceHeight tall and as wide as the screen's shape makes it, so a layout written
// for 1280x720 keeps its proportions at any size. An element without a RectLayout under a laid
// out parent fills its parent (a button's label). Rectangles are in screen pixels with the
// origin at the top left, y down, as pointer events arrive.

#include <vector>

#include "platform/engine/world.hpp"

namespace ui {

class Button;

inline constexpr float kReferenceHeight = 720.0f;

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(float px, float py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

struct LaidOut {
    engine::GameObject* object = nullptr;
    ScreenRect rect;
};

class Layout {
  public:
    // Lays out the world's UI for a screen of this size. Keeps its storage from frame to frame,
    // so a steady UI costs no allocation.
    void update(const engine::World& world, int screen_width, int screen_height);
    // Drawing order: parents before children, siblings in order, roots in creation order.
    const std::vector<LaidOut>& elements() const { return elements_; }
    // Screen pixels per reference unit.
    float scale() const { return scale_; }
    int screen_width() const { return width_; }
    int screen_height() const { return height_; }

    // The button a press at this point reaches: that of the topmost picture or button under it,
    // when it is active, enabled and interactable; otherwise null. Uses the latest update().
    Button* button_at(float x, float y) const;
    // Clicks button_at(x, y); false when there is none.
    bool click_at(float x, float y) const;
    // Rectangle of the first laid-out element on this object; null when it has none.
    const ScreenRect* rect_of(const engine::GameObject* object) const;

  private:
    void visit(engine::GameObject& object, const ScreenRect& parent);

    std::vector<LaidOut> elements_;
    float scale_ = 1.0f;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace ui
