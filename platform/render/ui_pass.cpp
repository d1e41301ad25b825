#include "platform/render/ui_pass.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/button.hpp"
#include "platform/ui/rect_layout.hpp"

namespace render {

namespace {

void bevel(Painter2d& painter, const ui::ScreenRect& r, engine::Color c, float scale) {
    const float rim = std::max(1.0f, std::round(1.5f * scale));
    if (r.width <= 6 * rim || r.height <= 6 * rim) return;
    const engine::Color edge{c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, c.a};
    const engine::Color lit{std::min(1.0f, c.r * 1.35f + 0.08f),
                            std::min(1.0f, c.g * 1.35f + 0.08f),
                            std::min(1.0f, c.b * 1.35f + 0.08f), c.a};
    const engine::Color shade{c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a};
    painter.rect({r.x + rim, r.y + rim, r.width - 2 * rim, rim}, lit);
    painter.rect({r.x + rim, r.y + r.height - 2 * rim, r.width - 2 * rim, rim}, shade);
    painter.rect({r.x, r.y, r.width, rim}, edge);
    painter.rect({r.x, r.y + r.height - rim, r.width, rim}, edge);
    painter.rect({r.x, r.y + rim, rim, r.height - 2 * rim}, edge);
    painter.rect({r.x + r.width - rim, r.y + rim, rim, r.height - 2 * rim}, edge);
}

}  // namespace

void draw_ui(const ui::Layout& layout, const UiState& state, Painter2d& painter,
             TextureCache& textures) {
    const float scale = layout.scale();
    for (const ui::LaidOut& e : layout.elements()) {
        const engine::GameObject& o = *e.object;
        const ui::Button* button = o.get_component<ui::Button>();
        float shade = 1.0f, fade = 1.0f;
        if (button) {
            // Darkened as well as faded: over a card's dark face a faded face alone still reads
            // as a live button.
            if (!button->interactable || !button->enabled()) {
                shade = 0.6f;
                fade = 0.5f;
            } else if (button == state.pressed)
                shade = 0.75f;
        }
        if (const auto* img = o.get_component<ui::Image>(); img && img->enabled()) {
            engine::Color c = img->color;
            c = {c.r * shade, c.g * shade, c.b * shade, c.a * fade};
            float turn = o.transform().euler_angles().z;
            if (turn > 180) turn -= 360;
            // Plain patches and the game's own pictures come from the atlas, so they join the
            // glyphs' stream; decoded pictures (creatives) keep their textures.
            const bool decoded = img->pixels() && img->pixels()->valid();
            const AtlasRegion* region = decoded ? nullptr
                                        : img->texture.empty()
                                            ? &painter.white()
                                            : painter.atlas_picture(img->texture);
            if (region)
                painter.picture(e.rect, *region, c, img->fill_amount(), turn);
            else
                painter.picture(
                    e.rect,
                    decoded ? textures.pixels(*img->pixels()) : textures.named(img->texture), c,
                    img->fill_amount(), turn);
            // A plain button face gets a bevel: a dark rim, lit along its top and shaded along
            // its foot, so it reads as something to press rather than a flat patch.
            if (button && img->texture.empty() && !img->pixels() && std::fabs(turn) <= 0.01f &&
                img->fill_amount() >= 1.0f)
                bevel(painter, e.rect, c, scale);
        }
        if (const auto* t = o.get_component<ui::Text>(); t && t->enabled()) {
            // A label on a disabled button fades with it.
            const ui::Button* owner = button;
            if (!owner && o.parent()) owner = o.parent()->get_component<ui::Button>();
            engine::Color c = t->color;
            if (owner && (!owner->interactable || !owner->enabled())) c.a *= 0.5f;
            const float size = t->font_size * scale;
            if (t->bold) {
                // A heading: the bold face over a soft dark copy below and right, which lifts
                // it off whatever is behind.
                const float step = std::max(1.0f, std::round(size / 28.0f));
                const ui::ScreenRect shadow{e.rect.x + 2 * step, e.rect.y + 2 * step, e.rect.width,
                                            e.rect.height};
                painter.text(shadow, t->text, size, {0, 0, 0, c.a * 0.6f}, t->alignment, true);
            }
            painter.text(e.rect, t->text, size, c, t->alignment, t->bold);
        }
    }
}

}  // namespace render
