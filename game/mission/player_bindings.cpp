/*
 * Builds one table that ties keys, mouse inputs and controller inputs to the action and axis names
 * the game reads, and hands the same read-only table to every caller. Several inputs may share a
 * name, so "Fire" comes from the left mouse button as well as from the right trigger.
 */
#include "game/mission/player_bindings.hpp"

namespace game {

namespace {

input::Bindings make_bindings() {
    input::Bindings b;
    b.keys = {
        {"W", "Forward"},
        {"Up", "Forward"},
        {"S", "Back"},
        {"Down", "Back"},
        {"A", "Left"},
        {"Left", "Left"},
        {"D", "Right"},
        {"Right", "Right"},
        {"Space", "Jump"},
        {"C", "Crouch"},
        {"Left Ctrl", "Crouch"},
        {"R", "Reload"},
        {"E", "Use"},
        {"G", "Grenade"},
        {"Left Shift", "Sprint"},
        {"Escape", "Pause"},
        {"Q", "Select Next Weapon"},
        {"1", "Select Weapon 1"},
        {"2", "Select Weapon 2"},
        {"3", "Select Weapon 3"},
        {"4", "Select Weapon 4"},
        {"5", "Select Weapon 5"},
    };
    b.mouse_buttons = {{"left", "Fire"}, {"right", "Zoom"}};
    b.controller_buttons = {
        {"a", "Jump"},           {"b", "Crouch"},
        {"x", "Reload"},         {"y", "Select Next Weapon"},
        {"leftshoulder", "Use"}, {"rightshoulder", "Grenade"},
        {"leftstick", "Sprint"}, {"start", "Pause"},
    };
    b.controller_axes = {
        {"leftx", "Joystick Move X", false},      {"lefty", "Joystick Move Y", true},
        {"rightx", "Joystick Look X", false},     {"righty", "Joystick Look Y", true},
        {"lefttrigger", "Xbox L Trigger", false},
    };
    // The trigger fires past half-way and stops below it.
    b.controller_axis_buttons = {{"righttrigger", "Fire", 0.5f}};
    b.mouse_x = "Mouse X";
    b.mouse_y = "Mouse Y";
    b.wheel = "Mouse Scroll Wheel";
    return b;
}

}  // namespace

const input::Bindings& player_bindings() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. The language runs this initialisation once even if two threads arrive together.
    static const input::Bindings bindings = make_bindings();
    return bindings;
}

}  // namespace game
