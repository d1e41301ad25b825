#pragma once
// What each physical control of the player's devices does, as data the game supplies: the
// window turns a key, a mouse button, a controller button or axis into the named button or axis
// given here, and knows no action of its own. Physical controls are named the way SDL names
// them (keys "W", "Left Shift", "Space"; controller buttons "a", "leftshoulder"; controller
// axes "leftx", "righttrigger"), so the table reads the same in code and in a file.

#include <string>
#include <vector>

namespace input {

struct Bindings {
    struct Button {
        std::string control;  // the physical key or button
        std::string button;   // the game's button it holds down
    };
    struct Axis {
        std::string control;  // the physical axis
        std::string axis;     // the game's axis it sets, -1..1
        bool invert = false;  // SDL's y axes grow downward; a game's "up" is usually positive
    };
    // An axis that acts as a button: held while the axis is past `threshold` (a trigger).
    struct AxisButton {
        std::string control;
        std::string button;
        float threshold = 0.5f;
    };

    std::vector<Button> keys;
    std::vector<Button> mouse_buttons;  // "left", "right", "middle": only while the mouse looks
    std::vector<Button> controller_buttons;
    std::vector<Axis> controller_axes;
    std::vector<AxisButton> controller_axis_buttons;
    // The mouse while it looks around: per-frame amounts (Delta changes) in look units per
    // pixel moved; up on the screen is positive on mouse_y.
    std::string mouse_x, mouse_y;
    float mouse_units_per_pixel = 0.05f;
    std::string wheel;  // -1, 0 or 1 per frame
};

}  // namespace input
