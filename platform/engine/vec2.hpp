#pragma once
// A pair of floats: screen-space positions and sizes of the UI, the touch controls' sticks.
// Written as [x, y] in scene data.

#include "platform/engine/type_registry.hpp"

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    bool operator==(const Vec2&) const = default;
};

template <>
struct Codec<Vec2> {
    static bool load(Vec2& v, const Json& j, LoadContext& c) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            return c.fail("expects [x, y]");
        Vec2 r;
        if (!json_to_float(j[0], r.x) || !json_to_float(j[1], r.y))
            return c.fail("number out of range");
        v = r;
        return true;
    }
    static Json dump(const Vec2& v) { return Json::array({v.x, v.y}); }
};

}  // namespace engine
