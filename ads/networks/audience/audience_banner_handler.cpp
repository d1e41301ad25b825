#include "ads/networks/audience/audience_banner_handler.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/network_table.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/weak.hpp"
#include "platform/engine/world.hpp"

namespace ads {

namespace fb = sdk::audience;

AudienceBannerHandler::TopBannerPeers AudienceBannerHandler::TopBannerPeers::live() {
    TopBannerPeers p;
    p.pass_on = [](engine::World& w) { NetworkTable::global().pass_banner_on(w, "fb"); };
    p.hide_admob = [](engine::World& w) { NetworkTable::global().hide_banner(w, "admob"); };
    p.hide_applovin = [](engine::World& w) { NetworkTable::global().hide_banner(w, "applovin"); };
    return p;
}

AudienceBannerHandler::AudienceBannerHandler() = default;
AudienceBannerHandler::~AudienceBannerHandler() = default;

void AudienceBannerHandler::describe(engine::Describer<AudienceBannerHandler>& d) {
    d.method("load_Banner", &AudienceBannerHandler::load_banner)
        .method("ondestroy_Banner", &AudienceBannerHandler::destroy_banner);
}

void AudienceBannerHandler::awake() {
    instance = this;
    world().keep_alive(&game_object());
}

// Callbacks run before first runs in a frame: a banner requested at creation may already be up,
// and clearing the flag then would leave it on screen where nothing can remove it.
void AudienceBannerHandler::start() {
    if (!banner_view) is_baner_on = false;
}

void AudienceBannerHandler::on_destroy() {
    // The view belongs to this adapter; a banner must not outlive the code that removes it.
    if (banner_view) banner_view->dispose();
    instance.withdraw(this);
}

void AudienceBannerHandler::load_banner() {
    const auto* config = ReaderXMLController::instance.in(world());
    if (!config || config->audience_banner_id.empty()) {
        on_failbanner();
        return;
    }
    if (banner_view && banner_view->is_valid()) banner_view->dispose();
    banner_view = std::make_unique<fb::AdView>(world(), config->audience_banner_id,
                                               fb::AdSize::BannerHeight50);
    banner_view->register_game_object(&game_object());
    banner_position = fb::AdPosition::Top;

    // A replaced view is disposed first, so only the held one reports; the weak reference
    // covers a component destroyed before that.
    fb::AdCallbacks callbacks;
    callbacks.loaded = engine::while_alive(this, [](AudienceBannerHandler& s) {
        device::log("Ad viewbaner loaded.");
        s.is_baner_on = true;
        // Hidden before this one shows, so two banners never share the screen.
        if (s.peers.hide_admob) s.peers.hide_admob(s.world());
        if (s.peers.hide_applovin) s.peers.hide_applovin(s.world());
        if (s.banner_view) s.banner_view->show(s.banner_position);
    });
    callbacks.failed =
        engine::while_alive(this, [](AudienceBannerHandler& s, const std::string& error) {
            s.on_failbanner();
            device::log("Ad viewbaver failed to load with error: " + error);
        });
    banner_view->set_callbacks(std::move(callbacks));
    banner_view->load();
}

void AudienceBannerHandler::on_failbanner() {
    is_baner_on = false;
    if (peers.pass_on) peers.pass_on(world());
}

void AudienceBannerHandler::destroy_banner() {
    if (is_baner_on) {
        is_baner_on = false;
        if (banner_view && banner_view->is_valid()) banner_view->dispose();
    }
    device::log("AdViewTest was destroyed!");
}

}  // namespace ads
