#pragma once
// Components of the runner's test scenes: one that switches scenes from a button, one that
// logs what it reads from the controls each frame, so scenarios can check input timing, and
// the demo types.

#include <cstdio>
#include <string>

#include "game/demo/demo.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/world.hpp"
#include "platform/input/controls.hpp"

namespace runnertest {

struct SceneSwitch : engine::Component {
    static void describe(engine::Describer<SceneSwitch>& d) { d.method("go", &SceneSwitch::go); }
    void go(const std::string& scene) { world().load_scene(scene); }
};

struct InputProbe : engine::Component {
    float last_axis = 0;

    void update() override {
        auto& in = world().service<input::Controls>();
        const std::string frame = std::to_string(world().time().frame_count);
        for (const char* button : {"Fire", "Jump"}) {
            if (in.get_button_down(button))
                device::log(std::string("probe: ") + button + " down at frame " + frame);
            if (in.get_button_up(button))
                device::log(std::string("probe: ") + button + " up at frame " + frame);
        }
        const float axis = in.get_axis_raw("Horizontal");
        if (axis != last_axis) {
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", static_cast<double>(axis));
            device::log(std::string("probe: Horizontal ") + text + " at frame " + frame);
            last_axis = axis;
        }
    }
};

// With the demo types (spinner, blinker, button handler) that the shipping runner leaves out.
inline void register_test_types() {
    auto& registry = engine::TypeRegistry::global();
    if (!registry.find("Spinner")) demo::register_demo_types();
    if (!registry.find("TestSceneSwitch")) registry.add<SceneSwitch>("TestSceneSwitch");
    if (!registry.find("TestInputProbe")) registry.add<InputProbe>("TestInputProbe");
}

}  // namespace runnertest
