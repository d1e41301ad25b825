// What the simulated SDKs publish for a front end to draw: each network's banner where the game
// asked for it, a native inside the object it was registered with, full-screen ads topmost.

#include "platform/sdk/screen_ads.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "phone.hpp"
#include "platform/sdk/admob.hpp"
#include "platform/sdk/applovin.hpp"
#include "platform/sdk/audience_network.hpp"
#include "platform/sdk/ironsource.hpp"

namespace {

using Anchor = sdk::AdSlot::Placement::Anchor;
using Align = sdk::AdSlot::Placement::Align;
using Kind = sdk::AdSlot::Kind;

// The world and its networks serve the native and full-screen tests; the banner test builds a
// phone of its own for each case.
struct ScreenAds : ::testing::Test, testsupport::Phone {
    sdk::AdNetworks& hub = world.service<sdk::AdNetworks>();

    // A load takes 0.2 s on all four networks, so the short runs below suffice.
    void SetUp() override {
        for (const char* n : {"admob", "fb", "irns", "applovin"})
            hub.set_profile(n, {1.0, 0.2, 3.0, 1.0});
    }
    // Starts from an empty vector on each call, so two readings can be compared without leftovers.
    std::vector<sdk::ScreenAd> on_screen() {
        std::vector<sdk::ScreenAd> out;
        sdk::ads_on_screen(world, out);
        return out;
    }
};

// Builds the asking step for the table below. The position is captured by value because the
// function runs after this one has returned. The null result is intended: the banner belongs to
// the world's service, so the caller has nothing to keep alive.
std::function<std::shared_ptr<void>(engine::World&)> ironsource_banner(
    sdk::ironsource::BannerPosition position) {
    return [position](engine::World& w) {
        auto& irs = sdk::ironsource::ironsource(w);
        irs.init("key");
        irs.load_banner(sdk::ironsource::BannerSize::Standard, position);
        return std::shared_ptr<void>();
    };
}

TEST_F(ScreenAds, EveryBannerIsPublishedAtTheEdgeItWasAskedForWithItsNetworksCreative) {
    namespace fb = sdk::audience;
    struct Case {
        const char* network;
        // Asks for the banner; what it returns is kept alive until the case ends.
        std::function<std::shared_ptr<void>(engine::World&)> ask;
        // The expected place, split in two: a banner asked for at BottomLeft has to come out as
        // anchor Bottom with align Left, while plain Top gives Top with Center.
        Anchor anchor;
        Align align;
        float width, height;
    };
    const Case cases[] = {
        {"admob",
         [](engine::World& w) {
             auto v = std::make_shared<sdk::admob::BannerView>(
                 w, "unit", sdk::admob::AdSize::banner(), sdk::admob::AdPosition::Top);
             v->load(sdk::admob::AdRequest::Builder().build());
             return v;
         },
         Anchor::Top, Align::Center, 320, 50},
        {"admob",
         [](engine::World& w) {
             auto v = std::make_shared<sdk::admob::BannerView>(
                 w, "unit", sdk::admob::AdSize::medium_rectangle(),
                 sdk::admob::AdPosition::BottomLeft);
             v->load(sdk::admob::AdRequest::Builder().build());
             return v;
         },
         Anchor::Bottom, Align::Left, 300, 250},
        {"fb",
         [](engine::World& w) {
             auto v = std::make_shared<fb::AdView>(w, "unit", fb::AdSize::BannerHeight50);
             fb::AdCallbacks c;
             // This view has to be shown by hand once loaded. The callback holds a raw pointer,
             // because a shared one stored inside the view would keep the view alive for ever.
             c.loaded = [v = v.get()] { v->show(fb::AdPosition::Top); };
             v->set_callbacks(c);
             v->load();
             return v;
         },
         Anchor::Top, Align::Center, 320, 50},
        {"irns", ironsource_banner(sdk::ironsource::BannerPosition::Top), Anchor::Top,
         Align::Center, 320, 50},
        {"irns", ironsource_banner(sdk::ironsource::BannerPosition::Bottom), Anchor::Bottom,
         Align::Center, 320, 50},
        {"applovin",
         [](engine::World& w) {
             auto& al = sdk::applovin::applovin(w);
             // The key goes in before initialise(), and the banner is asked for last.
             al.set_sdk_key("key");
             al.initialise();
             al.show_banner(sdk::applovin::kPositionTop, sdk::applovin::kPositionTop);
             return std::shared_ptr<void>();
         },
         Anchor::Top, Align::Center, 320, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        // A separate world per case keeps earlier banners out of the count of one. The profile has
        // to be set again, since the fixture's SetUp() changed a different world.
        testsupport::Phone phone;
        phone.world.service<sdk::AdNetworks>().set_profile(c.network, {1.0, 0.2, 3.0, 1.0});
        // The view must live until the ads have been read; dropping the pointer would destroy the
        // admob and fb banners before that.
        auto keep = c.ask(phone.world);
        phone.world.run_for(0.5);
        std::vector<sdk::ScreenAd> ads;
        sdk::ads_on_screen(phone.world, ads);
        ASSERT_EQ(ads.size(), 1u);
        const sdk::ScreenAd& a = ads.front();
        EXPECT_EQ(a.kind, Kind::Banner);
        // The ad refers to its network and creative by pointer, so the names are compared by
        // dereferencing.
        EXPECT_EQ(*a.network, c.network);
        EXPECT_EQ(*a.creative, c.network);
        EXPECT_EQ(a.placement.anchor, c.anchor);
        EXPECT_EQ(a.placement.align, c.align);
        EXPECT_EQ(a.placement.width, c.width);
        EXPECT_EQ(a.placement.height, c.height);
        EXPECT_FALSE(a.placement.hosted);
    }
}

TEST_F(ScreenAds, ANativeIsPublishedInsideItsHostOnlyWhileTheHostIsOnScreen) {
    namespace fb = sdk::audience;
    // Splits the arrival in two: the ad is loaded at about 0.2 s and its media follows at about
    // 0.4 s. The first reading at 0.3 s falls between them, the second at 0.6 s after both.
    world.service<fb::Runtime>().set_media_seconds(0.2);
    auto* panel = world.create_object("panel");
    auto* media = world.create_object("media", panel);
    auto* icon = world.create_object("icon", panel);
    auto* cta = world.create_object("cta", panel);
    fb::NativeAd ad(world, "native-1");
    ad.register_game_object(panel);
    fb::NativeAdCallbacks c;
    // The views can be registered once the ad is loaded, so this is done from the callback. The
    // three objects come back below as the placement's media, icon and action.
    c.loaded = [&] { ad.register_view_for_interaction(media, icon, cta); };
    bool media_ready = false;
    c.media_downloaded = [&] { media_ready = true; };
    ad.set_callbacks(c);
    ad.load();
    world.run_for(0.3);
    ASSERT_FALSE(media_ready);
    EXPECT_TRUE(on_screen().empty()) << "nothing to draw before the media is there";
    world.run_for(0.3);
    ASSERT_TRUE(media_ready);

    auto ads = on_screen();
    ASSERT_EQ(ads.size(), 1u);
    const sdk::ScreenAd& a = ads.front();
    EXPECT_EQ(a.kind, Kind::Native);
    EXPECT_EQ(*a.creative, "fb");
    EXPECT_TRUE(a.placement.hosted);
    EXPECT_EQ(a.placement.host.get(), panel);
    EXPECT_EQ(a.placement.media.get(), media);
    EXPECT_EQ(a.placement.icon.get(), icon);
    EXPECT_EQ(a.placement.action.get(), cta);

    // Hides the ad through its host alone. The ad is neither reloaded nor registered again, yet it
    // returns when the panel does.
    panel->set_active(false);
    EXPECT_TRUE(on_screen().empty()) << "a panel switched off shows no ad";
    panel->set_active(true);
    EXPECT_EQ(on_screen().size(), 1u);
    // The panel is active at this point, so the ad's disappearance is due to dispose() and not to
    // the host.
    ad.dispose();
    EXPECT_TRUE(on_screen().empty());
}

TEST_F(ScreenAds, FullScreenAdsComeFirstAndTheNewestCoversTheOlder) {
    namespace fb = sdk::audience;
    sdk::admob::BannerView banner(world, "banner", sdk::admob::AdSize::banner(),
                                  sdk::admob::AdPosition::Top);
    banner.load(sdk::admob::AdRequest::Builder().build());
    sdk::admob::InterstitialAd older(world, "inter");
    older.load(sdk::admob::AdRequest::Builder().build());
    fb::InterstitialAd newer(world, "fb-inter");
    newer.set_callbacks({});
    newer.load();
    // Past the 0.2 s load time, so the banner and both interstitials are ready.
    world.run_for(0.3);
    older.show();
    // Puts a clear gap between the shows: the older starts at 0.3 s, the newer at 0.8 s, and the
    // list is read at 0.9 s while both are still up.
    world.run_for(0.5);
    newer.show();
    world.run_for(0.1);

    const auto ads = on_screen();
    ASSERT_EQ(ads.size(), 3u);
    // The newest is first in the list, so index 0 is the topmost ad. The banner was loaded before
    // either interstitial and still comes last.
    EXPECT_EQ(*ads[0].network, "fb");
    EXPECT_EQ(*ads[1].network, "admob");
    for (int i : {0, 1}) {
        EXPECT_EQ(ads[i].placement.anchor, Anchor::Full);
        EXPECT_EQ(*ads[i].creative, *ads[i].network);
    }
    EXPECT_EQ(ads[2].kind, Kind::Banner);
}

}  // namespace
