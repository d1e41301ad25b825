#pragma once
// The laid-out UI of scene data, drawn through the painter: images (named or decoded, tinted,
// filled, turned) and texts, with buttons shaded while held and faded while off.

#include "platform/render/painter_2d.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/texture_cache.hpp"
#include "platform/ui/layout.hpp"

namespace render {

void draw_ui(const ui::Layout& layout, const UiState& state, Painter2d& painter,
             TextureCache& textures);

}  // namespace render
