/*
 * Connects the Audience Network adapters to the rest of the program through global tables.
 * Component types enter the type registry by name, the start-up interstitial becomes RunState's
 * default, and the interstitial and banner operations enter NetworkTable as hooks under the token
 * "fb", so mediation can call them without naming the adapter classes.
 */
#include "ads/networks/audience/register.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/config/run_state.hpp"
#include "ads/mediation/network_table.hpp"
#include "ads/networks/audience/audience_banner_handler.hpp"
#include "ads/networks/audience/audience_interstitial_handler.hpp"
#include "ads/networks/audience/register_native.hpp"
#include "ads/networks/audience/startup_interstitial.hpp"
#include "platform/engine/type_registry.hpp"

namespace ads {

// Registers this network's component types under their scene-data names (idempotent).
void register_audience_types() {
    auto& r = engine::TypeRegistry::global();
    // Scene data looks types up by these strings: a class may be renamed freely, its string may
    // not.
    r.add<AudienceInterstitialHandler>("FBEventHandler");
    r.add<AudienceBannerHandler>("FB_BannerEventHandler");
    r.add<StartupInterstitial>("StartupInterstitial");
    register_native_types();
    RunState::default_startup_interstitial() = &StartupInterstitial::show_startappadd;
    // What mediation asks of this network, by order token.
    auto& table = NetworkTable::global();
    // The member pointers go by position: availability test, show, load.
    table.add("fb", AdKind::Interstitial,
              adapter_hooks<AudienceInterstitialHandler,
                            &AudienceInterstitialHandler::interstitial_available,
                            &AudienceInterstitialHandler::show_interstitial,
                            &AudienceInterstitialHandler::load_interstitial>());
    // First in the top-banner chain.
    BannerLinkHooks banner;
    banner.present = &adapter_live<AudienceBannerHandler>;
    banner.holds = &adapter_says<AudienceBannerHandler, &AudienceBannerHandler::is_baner_on>;
    banner.load = &on_adapter<AudienceBannerHandler, &AudienceBannerHandler::load_banner>;
    // Hiding this link runs destroy_banner, not a separate hide method.
    banner.hide = &on_adapter<AudienceBannerHandler, &AudienceBannerHandler::destroy_banner>;
    table.add_banner_link("fb", 10, banner);
}

}  // namespace ads
