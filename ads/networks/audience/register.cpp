/*
 * Connects the Audience Network to its two callers and makes its components creatable from scene
 * data. The start-up path receives a plain function pointer, while mediation reaches the
 * interstitial through the hooks stored under "fb".
 */
#include "ads/networks/audience/register.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/config/run_state.hpp"
#include "ads/mediation/network_table.hpp"
#include "ads/networks/audience/fb_banner_event_handler.hpp"
#include "ads/networks/audience/fb_event_handler.hpp"
#include "ads/networks/audience/register_native.hpp"
#include "ads/networks/audience/startup_interstitial.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_audience_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<FBEventHandler>("FBEventHandler");
    r.add<FB_BannerEventHandler>("FB_BannerEventHandler");
    r.add<StartupInterstitial>("StartupInterstitial");
    register_native_types();
    // The stored function is static, so no component has to exist beforehand: it finds or adds one
    // on the object of the controller it is given.
    RunState::default_startup_interstitial() = &StartupInterstitial::show_startappadd;
    // What mediation asks of this network, by order token.
    auto& table = NetworkTable::global();
    table.add(
        "fb", AdKind::Interstitial,
        adapter_hooks<FBEventHandler, &FBEventHandler::is_Available_Interest,
                      &FBEventHandler::ShowInterstitial, &FBEventHandler::LoadInterstitial>());
}

}  // namespace ads
