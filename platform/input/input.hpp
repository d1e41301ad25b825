#pragma once
// Scene data for the on-screen controls: which named button a touch area presses, which axes
// a thumb stick drives, and where a drag looks around. The front end reads them.

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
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
    // Floating: the stick's centre is where the thumb lands anywhere in its rectangle (a whole
    // half of the screen), not the middle of the rectangle.
    bool floating = false;
    float radius = 0;  // units from the centre to full tilt; 0: half the rectangle's smaller side
    // Pictures that follow the thumb: the base sits at the centre, the knob under the thumb
    // (within the radius); both go back where scene data put them on release.
    engine::GameObject* base = nullptr;
    engine::GameObject* knob = nullptr;

    static void describe(engine::Describer<VirtualJoystick>& d) {
        d.field("horizontal_axis", &VirtualJoystick::horizontal_axis)
            .field("vertical_axis", &VirtualJoystick::vertical_axis)
            .field("floating", &VirtualJoystick::floating)
            .field("radius", &VirtualJoystick::radius)
            .field("base", &VirtualJoystick::base)
            .field("knob", &VirtualJoystick::knob);
    }
};

// An area where dragging a finger looks around, as a mouse does: the distance moved each frame
// goes to the axes as a Delta change, in look units per layout unit.
class TouchLook : public engine::Component {
  public:
    std::string horizontal_axis = "Mouse X";
    std::string vertical_axis = "Mouse Y";
    float units_per_unit = 0.05f;

    static void describe(engine::Describer<TouchLook>& d) {
        d.field("horizontal_axis", &TouchLook::horizontal_axis)
            .field("vertical_axis", &TouchLook::vertical_axis)
            .field("units_per_unit", &TouchLook::units_per_unit);
    }
};

// Registers VirtualButton, VirtualJoystick and TouchLook under those names. Safe to call
// repeatedly.
void register_input_types();

}  // namespace input
