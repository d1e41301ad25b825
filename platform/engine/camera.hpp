#pragma once
// A camera on an object. The main camera is the active one whose object is tagged
// "MainCamera"; ray casts "from the camera" start at its position along its forward axis.

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/world.hpp"

namespace engine {

class Camera : public Component {
  public:
    float field_of_view = 60.0f;
    float near_clip = 0.1f;
    float far_clip = 1000.0f;

    static void describe(Describer<Camera>& d) {
        d.field("field_of_view", &Camera::field_of_view)
            .field("near_clip", &Camera::near_clip)
            .field("far_clip", &Camera::far_clip);
    }

    static Camera* main(const World& world) {
        for (auto* o : world.find_all_with_tag("MainCamera"))
            if (auto* c = o->get_component<Camera>(); c && c->is_active_and_enabled()) return c;
        return nullptr;
    }
};

// Registers the engine's own component types (Camera, AudioSource) under their scene-data names.
void register_engine_types();

}  // namespace engine
