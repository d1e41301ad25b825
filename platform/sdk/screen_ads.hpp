#pragma once
// What the simulated SDKs show right now, for a front end to draw: every full-screen ad being
// shown and every banner or native that is visible, topmost first, each with where it sits, the
// creative it shows and how long it has been up. A native whose host object is switched off or
// gone is not on screen. The overlay reads this and never the ad layer above.

#include <string>
#include <vector>

#include "platform/sdk/ad_slot.hpp"

namespace sdk {

struct ScreenAd {
    AdSlot* slot = nullptr;
    const std::string* network = nullptr;
    // The test creative the network serves: creatives/<name>.png, and <name>_icon.png for the
    // icon of a native.
    const std::string* creative = nullptr;
    AdSlot::Kind kind = AdSlot::Kind::Interstitial;
    AdSlot::Placement placement;
    double seconds_up = 0;    // since the latest show
    double show_seconds = 0;  // how long a full-screen ad plays (the network's profile)
};

// Fills `out` (cleared first); keeps its storage, so a steady screen costs no allocation.
void ads_on_screen(engine::World& world, std::vector<ScreenAd>& out);

// A tap on the creative: journalled as "click" with the unit id, as a person's tap would be.
void tap_ad(engine::World& world, const ScreenAd& ad);

}  // namespace sdk
