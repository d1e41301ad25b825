#pragma once
// Where a UI element sits inside its parent's rectangle: anchors as fractions of the parent,
// an offset from the anchor point in reference units, a size and a pivot. The layout pass
// (layout.hpp) turns it into the screen rectangles that drawing and presses both use; an
// element without an enabled RectLayout fills its parent.

#include "platform/engine/component.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/vec2.hpp"

namespace ui {

using engine::Vec2;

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
