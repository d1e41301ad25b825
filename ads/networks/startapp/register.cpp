#include "ads/networks/startapp/register.hpp"

#include "ads/networks/startapp/startapp_event_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_startapp_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<StartAppEventHandler>("StartAppEventHandler");
}

}  // namespace ads
