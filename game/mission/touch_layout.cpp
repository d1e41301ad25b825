/*
 * Rescales and fades the on-screen controls once, at start, by walking the tree below this
 * component's object. The stored percentages become factors, 150 giving 1.5, and the root itself
 * is left alone.
 */
#include "game/mission/touch_layout.hpp"

#include "game/mission/play_settings.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_layout.hpp"

namespace game {

namespace {

void apply(engine::GameObject& o, float size, float opacity) {
    if (auto* r = o.get_component<ui::RectLayout>(); r && r->anchor_min == r->anchor_max) {
        r->size.x *= size;
        r->size.y *= size;
    }
    // Multiplying keeps the scene's own look: an alpha of 0.8 at 50 percent becomes 0.4. A second
    // pass over the same object would shrink and fade it again.
    if (auto* img = o.get_component<ui::Image>()) img->color.a *= opacity;
    if (auto* stick = o.get_component<input::VirtualJoystick>()) stick->radius *= size;
    for (engine::GameObject* child : o.children()) apply(*child, size, opacity);
}

}  // namespace

void TouchLayout::start() {
    if (!world().has_device()) return;
    const PlaySettings s = PlaySettings::read(world().device().settings());
    if (s.touch_size == 100 && s.touch_opacity == 100) return;
    for (engine::GameObject* child : game_object().children())
        apply(*child, static_cast<float>(s.touch_size) / 100.0f,
              static_cast<float>(s.touch_opacity) / 100.0f);
}

}  // namespace game
