#pragma once
// Small behaviours for the demo scene: enough moving parts to show that the frame loop, timed
// sequences, buttons and the settings store are wired together in a headless run.

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/type_registry.hpp"

namespace demo {

// Turns its object about its own y axis, in scaled time.
class Spinner : public engine::Component {
  public:
    float degrees_per_second = 90.0f;

    static void describe(engine::Describer<Spinner>& d) {
        d.field("degrees_per_second", &Spinner::degrees_per_second);
    }
    void update() override;
};

// Logs "<message> <n>" every `interval` scaled seconds from its first frame on, n counting
// from 1. Pausing the game (time scale 0) pauses the count.
class Blinker : public engine::Component {
  public:
    double interval = 1.0;
    std::string message = "demo tick";
    int count = 0;

    static void describe(engine::Describer<Blinker>& d) {
        d.field("interval", &Blinker::interval).field("message", &Blinker::message);
        d.routine("blink", &Blinker::blink);
    }
    void start() override;
    engine::Routine blink();
};

// What the demo button calls: logs "demo button clicked: <argument>" and counts the clicks in
// the settings store under kClicksKey, so a scenario can check both.
class ButtonHandler : public engine::Component {
  public:
    static constexpr const char* kClicksKey = "demo_button_clicks";

    static void describe(engine::Describer<ButtonHandler>& d) {
        d.method("clicked", &ButtonHandler::clicked);
    }
    void clicked(const std::string& argument);
};

// Registers Spinner, Blinker and DemoButtonHandler under those names. Safe to call repeatedly.
void register_demo_types();

}  // namespace demo
