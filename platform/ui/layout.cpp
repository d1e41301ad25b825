#include "platform/ui/layout.hpp"

#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_layout.hpp"
#include "platform/ui/text.hpp"

namespace ui {

namespace {

bool is_ui(const engine::GameObject& o) {
    return o.get_component<RectLayout>() || o.get_component<Image>() || o.get_component<Text>() ||
           o.get_component<Button>();
}

// In reference units, y up, relative to the parent's bottom-left corner, as scene data writes
// positions; converted to screen pixels by the caller.
ScreenRect place(const RectLayout& r, const ScreenRect& parent) {
    const float ax0 = parent.x + parent.width * r.anchor_min.x;
    const float ay0 = parent.y + parent.height * r.anchor_min.y;
    const float ax1 = parent.x + parent.width * r.anchor_max.x;
    const float ay1 = parent.y + parent.height * r.anchor_max.y;
    const float w = (ax1 - ax0) + r.size.x;
    const float h = (ay1 - ay0) + r.size.y;
    const float px = ax0 + (ax1 - ax0) * r.pivot.x + r.position.x;
    const float py = ay0 + (ay1 - ay0) * r.pivot.y + r.position.y;
    return {px - w * r.pivot.x, py - h * r.pivot.y, w < 0 ? 0 : w, h < 0 ? 0 : h};
}

}  // namespace

void Layout::update(const engine::World& world, int screen_width, int screen_height) {
    elements_.clear();
    width_ = screen_width;
    height_ = screen_height;
    scale_ = screen_height > 0 ? static_cast<float>(screen_height) / kReferenceHeight : 1.0f;
    const ScreenRect screen{0, 0, static_cast<float>(screen_width) / scale_, kReferenceHeight};
    world.for_each_object([&](engine::GameObject& o) {
        if (!o.parent() && o.active_in_hierarchy() && o.get_component<RectLayout>())
            visit(o, screen);
    });
    // Reference units, y up, to pixels, y down.
    for (auto& e : elements_) {
        ScreenRect& r = e.rect;
        r = {r.x * scale_, (kReferenceHeight - r.y - r.height) * scale_, r.width * scale_,
             r.height * scale_};
    }
}

void Layout::visit(engine::GameObject& object, const ScreenRect& parent) {
    const RectLayout* layout = object.get_component<RectLayout>();
    if (layout && !layout->enabled()) layout = nullptr;
    const ScreenRect rect = layout ? place(*layout, parent) : parent;
    elements_.push_back({&object, rect});
    for (engine::GameObject* child : object.children())
        if (child->active_in_hierarchy() && is_ui(*child)) visit(*child, rect);
}

Button* Layout::button_at(float x, float y) const {
    // The topmost picture under the point takes the click, for the button it belongs to (itself
    // or an ancestor): a dialog's backdrop keeps clicks from the menu beneath it, and an icon on
    // a button still presses that button. Text never takes a click.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        if (!it->rect.contains(x, y)) continue;
        const engine::GameObject* o = it->object;
        if (!o->get_component<Image>() && !o->get_component<Button>()) continue;
        for (; o; o = o->parent())
            if (auto* b = o->get_component<Button>())
                return b->interactable && b->is_active_and_enabled() ? b : nullptr;
        return nullptr;
    }
    return nullptr;
}

bool Layout::click_at(float x, float y) const {
    Button* b = button_at(x, y);
    return b && b->click();
}

const ScreenRect* Layout::rect_of(const engine::GameObject* object) const {
    for (auto& e : elements_)
        if (e.object == object) return &e.rect;
    return nullptr;
}

}  // namespace ui
