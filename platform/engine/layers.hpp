#pragma once
// Names of the object layers (0..31), so scene data may write "layer": "Enemy" instead of a
// number. The engine gives layers no meaning; the kit that does (physics) names them when its
// types are registered. Names are process-wide, like the component types.

#include <string_view>

namespace engine {

inline constexpr int kLayerCount = 32;

// Gives a layer its name; a layer out of range is ignored. Naming again replaces the name.
void name_layer(int layer, std::string_view name);
// The layer with this name, or -1 when no layer has it.
int layer_named(std::string_view name);

}  // namespace engine
