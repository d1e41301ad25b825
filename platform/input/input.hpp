#pragma once
// Scene data for the on-screen controls: which named button a touch area presses and which
// axes a thumb stick drives. The overlay that reads them comes with the windowed front end.

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/input/controls.hpp"

namespace input {

class VirtualButton : public engine::Component {
  public:
    std::string button_name;

    static void describe(engine::Describer<VirtualButton>& d) {
        d.field("button_name", &VirtualButton::button_name);
    }
};

class VirtualJoystick : public engine::Component {
  public:
    std::string horizontal_axis = "Horizontal";
    std::string vertical_axis = "Vertical";

    static void describe(engine::Describer<VirtualJoystick>& d) {
        d.field("horizontal_axis", &VirtualJoystick::horizontal_axis)
            .field("vertical_axis", &VirtualJoystick::vertical_axis);
    }
};

// Registers VirtualButton and VirtualJoystick under those names. Safe to call repeatedly.
void register_input_types();

}  // namespace input
