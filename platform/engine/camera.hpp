#pragma once
// A camera on an object. The main camera is the active one whose object is tagged
// "MainCamera"; ray casts "from the camera" start at its position along its forward axis.

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/world.hpp"

namespace engine {

// Part of the screen a camera draws into, as fractions; (0, 0) is the bottom left corner.
struct Viewport {
    float x = 0, y = 0, width = 1, height = 1;
    bool operator==(const Viewport&) const = default;
};

template <>
struct Codec<Viewport> {
    static bool load(Viewport& v, const Json& j, LoadContext& c) {
        if (!j.is_array() || j.size() != 4) return c.fail("expects [x, y, width, height]");
        for (auto& e : j)
            if (!e.is_number()) return c.fail("expects [x, y, width, height]");
        Viewport r;
        if (!json_to_float(j[0], r.x) || !json_to_float(j[1], r.y) ||
            !json_to_float(j[2], r.width) || !json_to_float(j[3], r.height))
            return c.fail("number out of range");
        v = r;
        return true;
    }
    static Json dump(const Viewport& v) { return Json::array({v.x, v.y, v.width, v.height}); }
};

class Camera : public Component {
  public:
    float field_of_view = 60.0f;
    float near_clip = 0.1f;
    float far_clip = 1000.0f;
    float aspect = 0.0f;  // width / height; 0 follows the screen
    Viewport viewport;    // [x, y, width, height], fractions of the screen
    int depth = 0;        // among several cameras on, higher draws later (on top)

    static void describe(Describer<Camera>& d) {
        d.field("field_of_view", &Camera::field_of_view)
            .field("near_clip", &Camera::near_clip)
            .field("far_clip", &Camera::far_clip)
            .field("aspect", &Camera::aspect)
            .field("viewport", &Camera::viewport)
            .field("depth", &Camera::depth);
    }

    using ListedAs = Camera;

    // Of the live cameras on objects tagged "MainCamera", the one whose object was made first
    // (and the first camera on that object): the same pick as a search by tag, from the
    // short list of live cameras.
    static Camera* main(const World& world) {
        Camera* best = nullptr;
        for (Camera* c : world.live<Camera>()) {
            const GameObject& o = c->game_object();
            if (!o.compare_tag("MainCamera") || o.get_component<Camera>() != c) continue;
            if (!best || o.instance_id() < best->game_object().instance_id()) best = c;
        }
        return best;
    }
};

// Registers the engine's own component types (Camera, AudioSource) under their scene-data names.
void register_engine_types();

}  // namespace engine
