/*
 * Holds one press from the moment a pointer goes down on a button until it comes up, is cancelled
 * or loses its button, asking the layout at both ends which button lies under the point.
 */
#include "platform/ui/press.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/ui/button.hpp"

namespace ui {

bool PressTracker::down(const Layout& layout, long long pointer, float x, float y) {
    if (pointer_ >= 0) return false;
    Button* b = layout.button_at(x, y);
    if (!b) return false;
    object_ = &b->game_object();
    pointer_ = pointer;
    return true;
}

bool PressTracker::up(const Layout& layout, long long pointer, float x, float y) {
    if (pointer != pointer_ || pointer_ < 0) return false;
    engine::GameObject* o = object_;
    // Cleared before the click below, so whatever the click sets off finds no press held.
    object_ = nullptr;
    pointer_ = -1;
    // Only an object the latest layout holds is alive to compare against.
    Button* b = layout.button_at(x, y);
    if (b && o && layout.rect_of(o) && &b->game_object() == o) b->click();
    return true;
}

void PressTracker::forget_missing(const Layout& layout) {
    if (object_ && !layout.rect_of(object_)) {
        object_ = nullptr;
        pointer_ = -1;
    }
}

const Button* PressTracker::pressed() const {
    return object_ ? object_->get_component<Button>() : nullptr;
}

}  // namespace ui
