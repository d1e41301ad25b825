#include "ads/networks/startapp/register.hpp"

#include "ads/mediation/network_table.hpp"
#include "ads/networks/startapp/startapp_handler.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/sdk/startapp.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_startapp_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<StartAppHandler>("StartAppEventHandler");
    // What mediation asks of this network, by order token.
    auto& table = NetworkTable::global();
    table.add("startapp", AdKind::Interstitial,
              adapter_hooks<StartAppHandler, &StartAppHandler::interstitial_available,
                            &StartAppHandler::show_interstitial,
                            &StartAppHandler::request_interstitial>());
    // The interstitial fallback after the house ad, the rewarded stand-in and the splash.
    FallbackHooks fallback;
    fallback.ready = &adapter_says<StartAppHandler, &StartAppHandler::interstitial_available>;
    fallback.show = &on_adapter<StartAppHandler, &StartAppHandler::show_interstitial>;
    fallback.reload = &on_adapter<StartAppHandler, &StartAppHandler::rearm_and_request>;
    fallback.load_video = &on_adapter<StartAppHandler, &StartAppHandler::request_rewarded_video>;
    fallback.splash = [](engine::World& w) { sdk::startapp::startapp(w).show_splash(); };
    table.set_fallback(fallback);
}

}  // namespace ads
