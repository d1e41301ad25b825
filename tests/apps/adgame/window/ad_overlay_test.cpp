// Where the overlay puts an ad: a native in its host's laid-out rectangle, everything else at
// the edge, corner or size its SDK published.

#include "apps/adgame/ad_overlay.hpp"

#include <gtest/gtest.h>

#include "platform/ui/layout.hpp"
#include "platform/ui/rect_layout.hpp"
#include "tests/support/phone.hpp"

namespace {

using Anchor = sdk::AdSlot::Placement::Anchor;
using Align = sdk::AdSlot::Placement::Align;
using Kind = sdk::AdSlot::Kind;

// Checks AdOverlay::rect_of, which turns an ad's placement and a computed ui::Layout into a screen
// rectangle. The test builds a small canvas, updates the layout at 1280x720, and compares seven
// placements with rectangles worked out by hand. Results have their origin at the top left with y
// growing downwards.
struct Expected {
    float x, y, w, h;
};

TEST(AdOverlayPlacement, ANativeFillsItsHostAndEveryOtherAdItsPublishedPlace) {
    testsupport::Phone phone;
    engine::World& world = phone.world;
    // A canvas with a 400x200 panel, 100 units right of the middle and 50 down, and an object
    // outside any layout.
    auto* canvas = world.create_object("Canvas");
    auto* fill = canvas->add_component<ui::RectLayout>();
    // Anchors at opposite corners with no extra size stretch the canvas over the whole screen, so
    // the panel is measured from the screen's middle.
    fill->anchor_min = {0, 0};
    fill->anchor_max = {1, 1};
    fill->size = {0, 0};
    auto* panel = world.create_object("Panel", canvas);
    auto* box = panel->add_component<ui::RectLayout>();
    // Layout y grows upwards, so -50 is down. The panel's centre lands at (740, 410), and half of
    // 400x200 taken off gives the corner (540, 310).
    box->position = {100, -50};
    box->size = {400, 200};
    auto* loose = world.create_object("Loose");
    ui::Layout layout;
    // The layout is updated once the objects exist and before rect_of reads it.
    layout.update(world, 1280, 720);  // one pixel per unit

    auto hosted = [](engine::GameObject* host, Anchor a, float w, float h) {
        sdk::ScreenAd ad;
        ad.kind = Kind::Native;
        ad.placement.anchor = a;
        ad.placement.width = w;
        ad.placement.height = h;
        // This stays true for a null host too, which is how a native that has lost its host is
        // described.
        ad.placement.hosted = true;
        ad.placement.host = host;
        return ad;
    };
    auto edge = [](Kind k, Anchor a, Align al, float w, float h) {
        sdk::ScreenAd ad;
        ad.kind = k;
        ad.placement.anchor = a;
        ad.placement.align = al;
        ad.placement.width = w;
        ad.placement.height = h;
        return ad;
    };
    struct Case {
        const char* what;
        sdk::ScreenAd ad;
        Expected rect;
    };
    // Only a laid-out host overrides the published size: the panel's 400x200 replaces 300x250.
    // Otherwise the anchor decides, so centring 300x250 gives (1280-300)/2 = 490 and (720-250)/2 =
    // 235, and an 80-high banner at the bottom starts at 640. A full anchor covers the screen
    // although its size is zero.
    const Case cases[] = {
        {"native in its panel", hosted(panel, Anchor::Center, 300, 250), {540, 310, 400, 200}},
        {"native whose host is not laid out",
         hosted(loose, Anchor::Center, 300, 250),
         {490, 235, 300, 250}},
        {"native banner whose host is gone",
         hosted(nullptr, Anchor::Bottom, 360, 80),
         {460, 640, 360, 80}},
        {"top banner", edge(Kind::Banner, Anchor::Top, Align::Center, 320, 50), {480, 0, 320, 50}},
        {"rectangle at the bottom left",
         edge(Kind::Banner, Anchor::Bottom, Align::Left, 300, 250),
         {0, 470, 300, 250}},
        {"banner at the top right",
         edge(Kind::Banner, Anchor::Top, Align::Right, 320, 50),
         {960, 0, 320, 50}},
        {"interstitial",
         edge(Kind::Interstitial, Anchor::Full, Align::Center, 0, 0),
         {0, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::ScreenRect r = adgame::AdOverlay::rect_of(c.ad, layout);
        EXPECT_FLOAT_EQ(r.x, c.rect.x);
        EXPECT_FLOAT_EQ(r.y, c.rect.y);
        EXPECT_FLOAT_EQ(r.width, c.rect.w);
        EXPECT_FLOAT_EQ(r.height, c.rect.h);
    }
}

}  // namespace
