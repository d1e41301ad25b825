#pragma once
// Layer names and layer masks. An object's layer (0..31) is the engine's GameObject layer; this
// table gives the layers the game uses their names, so scene data, ray casts and queries can
// say "Enemy" instead of 13. Layers without a name are still valid; they just have no name.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/type_registry.hpp"

namespace physics {

namespace layer {
inline constexpr int kDefault = 0;
inline constexpr int kTransparentFX = 1;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kWater = 4;
inline constexpr int kUI = 5;
inline constexpr int kPlayer = 9;
inline constexpr int kCivil = 10;
inline constexpr int kShell = 12;
inline constexpr int kEnemy = 13;
inline constexpr int kCount = 32;
}  // namespace layer

inline constexpr std::array<std::pair<int, std::string_view>, 9> kLayerNames = {{
    {layer::kDefault, "Default"},
    {layer::kTransparentFX, "TransparentFX"},
    {layer::kIgnoreRaycast, "Ignore Raycast"},
    {layer::kWater, "Water"},
    {layer::kUI, "UI"},
    {layer::kPlayer, "Player"},
    {layer::kCivil, "Civil"},
    {layer::kShell, "Shell"},
    {layer::kEnemy, "Enemy"},
}};

// One bit per layer. Converts from a raw bit pattern so `1u << layer::kEnemy` reads naturally.
struct LayerMask {
    std::uint32_t bits = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(std::uint32_t b) : bits(b) {}  // NOLINT: a mask is its bits

    static constexpr LayerMask of(int layer) {
        return layer >= 0 && layer < layer::kCount ? LayerMask(1u << layer) : LayerMask();
    }
    constexpr bool contains(int layer) const {
        return layer >= 0 && layer < layer::kCount && ((bits >> layer) & 1u) != 0;
    }
    constexpr bool empty() const { return bits == 0; }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(bits | o.bits); }
    constexpr LayerMask operator&(LayerMask o) const { return LayerMask(bits & o.bits); }
    constexpr LayerMask operator~() const { return LayerMask(~bits); }
    constexpr LayerMask& operator|=(LayerMask o) {
        bits |= o.bits;
        return *this;
    }
    constexpr bool operator==(const LayerMask&) const = default;
};

inline constexpr LayerMask kAllLayers{0xFFFFFFFFu};
inline constexpr LayerMask kNoLayers{0u};
// What ray casts see unless told otherwise: everything but "Ignore Raycast".
inline constexpr LayerMask kDefaultRaycastLayers = ~LayerMask::of(layer::kIgnoreRaycast);

// Name of a layer, or an empty text when the layer has none (or is out of range).
constexpr std::string_view layer_name(int layer) {
    for (const auto& [index, name] : kLayerNames)
        if (index == layer) return name;
    return {};
}

// Layer with this name, or -1 when no layer has it.
constexpr int layer_index(std::string_view name) {
    for (const auto& [index, n] : kLayerNames)
        if (n == name) return index;
    return -1;
}

// Mask of the named layer; empty when the name is unknown.
constexpr LayerMask layer_mask(std::string_view name) {
    return LayerMask::of(layer_index(name));
}

constexpr LayerMask layer_mask(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (auto n : names) m |= layer_mask(n);
    return m;
}

}  // namespace physics

// Scene data writes a mask as a number (the bits), one layer name, or a list of layer names.
template <>
struct engine::Codec<physics::LayerMask> {
    static bool load(physics::LayerMask& v, const Json& j, LoadContext& c) {
        auto one = [&](const Json& e, physics::LayerMask& out) {
            if (!e.is_string()) return c.fail("expects a layer name");
            int index = physics::layer_index(e.get<std::string>());
            if (index < 0) return c.fail("unknown layer \"" + e.get<std::string>() + "\"");
            out |= physics::LayerMask::of(index);
            return true;
        };
        if (j.is_number_unsigned() || (j.is_number_integer() && j.get<long long>() >= 0)) {
            if (j.get<unsigned long long>() > 0xFFFFFFFFull)
                return c.fail("layer mask out of range");
            v = physics::LayerMask(static_cast<std::uint32_t>(j.get<unsigned long long>()));
            return true;
        }
        physics::LayerMask m;
        if (j.is_string()) {
            if (!one(j, m)) return false;
        } else if (j.is_array()) {
            for (const Json& e : j)
                if (!one(e, m)) return false;
        } else {
            return c.fail("expects a layer mask: a number, a layer name or a list of layer names");
        }
        v = m;
        return true;
    }
    static Json dump(const physics::LayerMask& v) { return v.bits; }
};
