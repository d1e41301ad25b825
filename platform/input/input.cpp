/*
 * Registers the three on-screen control components in the global type registry under their class
 * names.
 */
#include "platform/input/input.hpp"

namespace input {

void register_input_types() {
    auto& registry = engine::TypeRegistry::global();
    registry.add<VirtualButton>("VirtualButton");
    registry.add<VirtualJoystick>("VirtualJoystick");
    registry.add<TouchLook>("TouchLook");
}

}  // namespace input
