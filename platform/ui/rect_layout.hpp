#pragma once
// Where a UI element sits inside its parent's rectangle: anchors as fractions of the parent,
// an offset from the anchor point in reference units, a size and a pivot. The layout pass
// (layout.hpp) turns it into the screen rectangles that drawing and presses both use; an
// element without an enabled RectLayout fills its parent.

#include "platform/engine/component.hpp"
#include "platform/engine/type_registry.hpp"

namespace ui {

struct Vec2 {
    float x = 0, y = 0;
    bool operator==(const Vec2&) const = default;
};

}  // namespace ui

namespace engine {

// Written as [x, y] in scene data.
template <>
struct Codec<ui::Vec2> {
    static bool load(ui::Vec2& v, const Json& j, LoadContext& c) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            return c.fail("expects [x, y]");
        ui::Vec2 r;
        if (!json_to_float(j[0], r.x) || !json_to_float(j[1], r.y))
            return c.fail("number out of range");
        v = r;
        return true;
    }
    static Json dump(const ui::Vec2& v) { return Json::array({v.x, v.y}); }
};

}  // namespace engine

namespace ui {

class RectLayout : public engine::Component {
  public:
    using ListedAs = RectLayout;  // World::live<RectLayout>() lists the enabled ones

    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;  // offset of the pivot from the anchor point
    Vec2 size{100.0f, 100.0f};

    static void describe(engine::Describer<RectLayout>& d) {
        d.field("anchor_min", &RectLayout::anchor_min)
            .field("anchor_max", &RectLayout::anchor_max)
            .field("pivot", &RectLayout::pivot)
            .field("position", &RectLayout::position)
            .field("size", &RectLayout::size);
    }
};

}  // namespace ui
