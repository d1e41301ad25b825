#include "ads/networks/audience/fb_banner_event_handler.hpp"

#include "ads/config/reader_xml_controller.hpp"
#include "ads/mediation/adscaller.hpp"
#include "ads/networks/applovin/ads_applovin_event_handler.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/weak.hpp"
#include "platform/engine/world.hpp"

namespace ads {

namespace fb = sdk::audience;

FB_BannerEventHandler::TopBannerPeers FB_BannerEventHandler::TopBannerPeers::live() {
    TopBannerPeers p;
    p.request_admob_smartbanner = [] {
        if (auto* a = Adscaller::instance.get()) a->request_admob_smartbanner();
    };
    p.hide_admob_smartbanner = [] {
        if (auto* a = Adscaller::instance.get()) a->hide_admob_smartbanner();
    };
    p.hide_applovin_banner = [] {
        if (auto* a = AdsApplovinEventHandler::instance.get()) a->hidebanner();
    };
    return p;
}

FB_BannerEventHandler::FB_BannerEventHandler() = default;
FB_BannerEventHandler::~FB_BannerEventHandler() = default;

void FB_BannerEventHandler::describe(engine::Describer<FB_BannerEventHandler>& d) {
    d.method("load_Banner", &FB_BannerEventHandler::load_Banner)
        .method("ondestroy_Banner", &FB_BannerEventHandler::ondestroy_Banner);
}

void FB_BannerEventHandler::awake() {
    instance = this;
    world().keep_alive(&game_object());
}

// Callbacks run before first runs in a frame: a banner requested at creation may already be up,
// and clearing the flag then would leave it on screen where nothing can remove it.
void FB_BannerEventHandler::start() {
    if (!adView) is_baner_on = false;
}

void FB_BannerEventHandler::on_destroy() {
    // The view belongs to this adapter; a banner must not outlive the code that removes it.
    if (adView) adView->dispose();
    instance.withdraw(this);
}

void FB_BannerEventHandler::load_Banner() {
    const auto* config = ReaderXMLController::instance.get();
    if (!config || config->FB_BannerId.empty()) {
        on_failbanner();
        return;
    }
    if (adView && adView->is_valid()) adView->dispose();
    adView = std::make_unique<fb::AdView>(world(), config->FB_BannerId, fb::AdSize::BannerHeight50);
    adView->register_game_object(&game_object());
    currentAdViewPosition = fb::AdPosition::Top;

    // A replaced view is disposed first, so only the held one reports; the weak reference
    // covers a component destroyed before that.
    engine::Weak<FB_BannerEventHandler> self(this);
    fb::AdCallbacks callbacks;
    callbacks.loaded = [self] {
        auto* s = self.get();
        if (!s) return;
        device::log("Ad viewbaner loaded.");
        s->is_baner_on = true;
        // Hidden before this one shows, so two banners never share the screen.
        if (s->peers.hide_admob_smartbanner) s->peers.hide_admob_smartbanner();
        if (s->peers.hide_applovin_banner) s->peers.hide_applovin_banner();
        if (s->adView) s->adView->show(s->currentAdViewPosition);
    };
    callbacks.failed = [self](const std::string& error) {
        auto* s = self.get();
        if (!s) return;
        s->on_failbanner();
        device::log("Ad viewbaver failed to load with error: " + error);
    };
    adView->set_callbacks(std::move(callbacks));
    adView->load();
}

void FB_BannerEventHandler::on_failbanner() {
    is_baner_on = false;
    if (peers.request_admob_smartbanner) peers.request_admob_smartbanner();
}

void FB_BannerEventHandler::ondestroy_Banner() {
    if (is_baner_on) {
        is_baner_on = false;
        if (adView && adView->is_valid()) adView->dispose();
    }
    device::log("AdViewTest was destroyed!");
}

}  // namespace ads
