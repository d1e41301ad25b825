#include "ads/networks/startapp/register.hpp"

#include "ads/mediation/network_table.hpp"
#include "ads/networks/startapp/startapp_event_handler.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_startapp_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<StartAppEventHandler>("StartAppEventHandler");
    // What mediation asks of this network, by order token.
    auto& table = NetworkTable::global();
    table.add("startapp", AdKind::Interstitial,
              adapter_hooks<StartAppEventHandler, &StartAppEventHandler::is_Available_Interest,
                            &StartAppEventHandler::show_Interestad,
                            &StartAppEventHandler::request_interest>());
}

}  // namespace ads
