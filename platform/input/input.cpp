#include "platform/input/input.hpp"

namespace input {

void register_input_types() {
    auto& registry = engine::TypeRegistry::global();
    // Registering again would replace the declaration that live components point at.
    if (!registry.find("VirtualButton")) registry.add<VirtualButton>("VirtualButton");
    if (!registry.find("VirtualJoystick")) registry.add<VirtualJoystick>("VirtualJoystick");
}

}  // namespace input
