#include "platform/render/ui_pass.hpp"

#include "platform/ui/button.hpp"
#include "platform/ui/rect_layout.hpp"

namespace render {

void draw_ui(const ui::Layout& layout, const UiState& state, Painter2d& painter,
             TextureCache& textures) {
    const float scale = layout.scale();
    for (const ui::LaidOut& e : layout.elements()) {
        const engine::GameObject& o = *e.object;
        const ui::Button* button = o.get_component<ui::Button>();
        float shade = 1.0f, fade = 1.0f;
        if (button) {
            if (!button->interactable || !button->enabled())
                fade = 0.5f;
            else if (button == state.pressed)
                shade = 0.75f;
        }
        if (const auto* img = o.get_component<ui::Image>(); img && img->enabled()) {
            engine::Color c = img->color;
            c = {c.r * shade, c.g * shade, c.b * shade, c.a * fade};
            const GLuint tex = img->pixels() && img->pixels()->valid()
                                   ? textures.pixels(*img->pixels())
                                   : textures.named(img->texture);
            float turn = o.transform().euler_angles().z;
            if (turn > 180) turn -= 360;
            painter.picture(e.rect, tex, c, img->fill_amount(), turn);
        }
        if (const auto* t = o.get_component<ui::Text>(); t && t->enabled()) {
            // A label on a disabled button fades with it.
            const ui::Button* owner = button;
            if (!owner && o.parent()) owner = o.parent()->get_component<ui::Button>();
            engine::Color c = t->color;
            if (owner && (!owner->interactable || !owner->enabled())) c.a *= 0.5f;
            painter.text(e.rect, t->text, t->font_size * scale, c, t->alignment);
        }
    }
}

}  // namespace render
