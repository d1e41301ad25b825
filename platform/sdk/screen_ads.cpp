#include "platform/sdk/screen_ads.hpp"

#include <algorithm>

#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"

namespace sdk {

void ads_on_screen(engine::World& world, std::vector<ScreenAd>& out) {
    out.clear();
    auto* hub = world.find_service<AdNetworks>();
    if (!hub) return;
    const double now = hub->now();
    for (AdSlot* s : hub->slots()) {
        if (!s->drawn()) continue;
        const AdSlot::Placement& p = s->placement();
        out.push_back({s, &s->network(), &s->network(), s->kind(), p, now - s->shown_at(),
                       hub->profile(s->network()).show_seconds});
    }
    // Topmost first: full-screen ads above banners, and in each group the newest above the older
    // ones (an ad that opens over another covers it, as a new activity does on a phone).
    std::sort(out.begin(), out.end(), [](const ScreenAd& a, const ScreenAd& b) {
        const bool fa = a.placement.anchor == AdSlot::Placement::Anchor::Full;
        const bool fb = b.placement.anchor == AdSlot::Placement::Anchor::Full;
        if (fa != fb) return fa;
        return a.seconds_up < b.seconds_up;
    });
}

void tap_ad(engine::World& world, const ScreenAd& ad) {
    world.service<AdNetworks>().record("screen", "click", {*ad.network, ad.slot->unit_id()});
    ad.slot->note_click();
}

}  // namespace sdk
