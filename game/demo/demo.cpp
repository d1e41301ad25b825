#include "game/demo/demo.hpp"

#include <cmath>

#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"

namespace demo {

void Spinner::update() {
    const double step = world().time().delta_time * static_cast<double>(degrees_per_second);
    // Kept within one turn so a long run does not lose precision in the angle.
    transform().rotate({0.0f, static_cast<float>(std::fmod(step, 360.0)), 0.0f});
}

void Blinker::start() {
    // A zero or negative interval would log every frame; NaN would never log at all.
    if (!(interval > 0)) {
        device::log("demo: Blinker on \"" + game_object().name() + "\" needs an interval above 0");
        return;
    }
    start_coroutine("blink");
}

engine::Routine Blinker::blink() {
    for (;;) {
        co_await engine::wait_seconds(interval);
        ++count;
        device::log(message + " " + std::to_string(count));
    }
}

void ButtonHandler::clicked(const std::string& argument) {
    device::log("demo button clicked: " + argument);
    if (world().has_device()) {
        auto& settings = world().device().settings();
        settings.set_int(kClicksKey, settings.get_int(kClicksKey, 0) + 1);
    }
}

void register_demo_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<Spinner>("Spinner");
    r.add<Blinker>("Blinker");
    r.add<ButtonHandler>("DemoButtonHandler");
}

}  // namespace demo
