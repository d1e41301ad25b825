/*
 * Adds AdMob's rows to the shared network table, so that mediation reaches the adapter through
 * hooks bound to its members. The rows cover building the adapter for an ads caller, its
 * interstitials and videos, its link in the banner chain and the rectangle.
 */
#include "ads/networks/admob/register.hpp"

#include "ads/mediation/network_table.hpp"
#include "ads/networks/admob/admob_adapter.hpp"

namespace ads {

namespace {

std::unique_ptr<CallerPart> make_adapter(engine::Component& caller) {
    return std::make_unique<AdmobAdapter>(caller);
}

}  // namespace

void register_admob_types() {
    auto& table = NetworkTable::global();
    table.add_caller_part(&make_adapter);
    table.add(
        "admob", AdKind::Interstitial,
        adapter_hooks<AdmobAdapter, &AdmobAdapter::interstitial_ready,
                      &AdmobAdapter::show_interstitial, &AdmobAdapter::request_interstitial>());
    table.add("admob", AdKind::Video,
              adapter_hooks<AdmobAdapter, &AdmobAdapter::video_ready, &AdmobAdapter::show_video,
                            &AdmobAdapter::request_video>());
    // Second in the top-banner chain: asked when the Audience Network banner cannot fill.
    BannerLinkHooks banner;
    banner.present = &adapter_live<AdmobAdapter>;
    // A banner that is loaded but hidden does not hold the slot, since banner_up() also needs it
    // visible.
    banner.holds = &adapter_says<AdmobAdapter, &AdmobAdapter::banner_up>;
    // With a banner already loaded, request_banner() shows it instead of loading again; while a
    // load is under way it returns.
    banner.load = &on_adapter<AdmobAdapter, &AdmobAdapter::request_banner>;
    banner.hide = &on_adapter<AdmobAdapter, &AdmobAdapter::hide_banner>;
    table.add_banner_link("admob", 20, banner);
    RectangleHooks rectangle;
    rectangle.ready = &adapter_says<AdmobAdapter, &AdmobAdapter::rectangle_ready>;
    // A finished load leaves the rectangle hidden, so being ready does not put it on screen: this
    // hook does.
    rectangle.show = &on_adapter<AdmobAdapter, &AdmobAdapter::show_rectangle>;
    rectangle.hide = &on_adapter<AdmobAdapter, &AdmobAdapter::hide_rectangle>;
    rectangle.request = &on_adapter<AdmobAdapter, &AdmobAdapter::request_rectangle>;
    table.set_rectangle(rectangle);
}

}  // namespace ads
