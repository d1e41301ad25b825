/*
 * Runs the AdColony adapter on a simulated SDK and checks its flags, held ads, rewards and SDK
 * calls. The adapter's first run configures the SDK and asks for the rewarded zone, then the
 * interstitial zone; later requests come from the mediation walk or from the test. A fill is
 * matched to a zone by identifier, raises that zone's flag and is kept as its ad. Configuration
 * and forced results must be set before the adapter starts, because its first run uses them.
 */
#include "platform/sdk/adcolony.hpp"

#include "adcolony_applovin_chartboost_world.hpp"
#include "ads/networks/adcolony/adcolony_handler.hpp"

namespace trio_test {
namespace {

using ads::AdColonyHandler;
constexpr const char* kAc = "adcolony";
// Both zones go through the same SDK call, `requestInterstitialAd`, so the zone name and options
// are what tell a rewarded request from an interstitial one.
const Texts kVideoRequest{"ac-video", "pre_popup=false;post_popup=false"};
const Texts kInterRequest{"ac-inter", "none"};

struct AdColonyWorld : TrioWorld {
    AdColonyHandler* ac = nullptr;

    sdk::adcolony::AdColony& sdk() { return sdk::adcolony::adcolony(world()); }
    // The adapter on the ads-caller object, its first run done and its requests answered.
    AdColonyHandler* start_adapter() {
        ac = add<AdColonyHandler>();
        settle();
        return ac;
    }
    // Results are used up in the order requests are made. The first run asks for the rewarded zone
    // first, so {false, true} fails that one and fills the interstitial zone.
    void force_loads(const std::vector<bool>& fills) {
        for (bool f : fills) networks().force_next_load(kAc, f);
    }
};

TEST(AdColonyHandler, FirstRunConfiguresOnAndroidOnlyAndAsksForTheRewardedZoneEvenWithAdsRemoved) {
    struct Case {
        const char* name;
        device::RuntimePlatform platform;
        bool ads_removed;
        std::vector<Texts> requests;
    } cases[] = {
        {"android", device::RuntimePlatform::Android, false, {kVideoRequest, kInterRequest}},
        {"ads removed", device::RuntimePlatform::Android, true, {kVideoRequest}},
        {"other platform", device::RuntimePlatform::Other, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so journal and log counts start from zero.
        AdColonyWorld w;
        w.device().set_platform(c.platform);
        w.config().ads_removed_by_purchase = c.ads_removed;
        w.start_adapter();
        const bool android = c.platform == device::RuntimePlatform::Android;
        if (android) {
            // The outer list holds one entry per call, so this also checks that the SDK is
            // configured exactly once. The interstitial zone comes before the rewarded one here,
            // the reverse of the request order.
            EXPECT_EQ(
                w.args_of(kAc, "configure"),
                (std::vector<Texts>{
                    {"ac-app", "orientation=all;user_id=foo;gdpr_required=true;gdpr_consent=1",
                     "ac-inter", "ac-video"}}));
        } else {
            EXPECT_TRUE(w.journal().for_network(kAc).empty()) << "nothing reaches the SDK";
        }
        EXPECT_EQ(w.args_of(kAc, "requestInterstitialAd"), c.requests);
        EXPECT_TRUE(w.ac->video_available == android);
        // A removed-ads purchase stops only the interstitial; the rewarded video stays available.
        EXPECT_TRUE(w.ac->interstitial_available == (android && !c.ads_removed));
    }
}

TEST(AdColonyHandler, InterstitialStaysReadyUntilClosedAndTheNextIsAskedForByTheMediationWalk) {
    AdColonyWorld w;
    w.set_order(0, "adcolony");
    w.start_adapter();
    ASSERT_TRUE(w.ac->interstitial_available);
    // Kept to compare identity later: the closed ad must remain the same object until another fill
    // takes its place.
    const auto first = w.ac->_ad;

    w.mediation->show_interstitial(0);
    EXPECT_EQ(w.args_of(kAc, "showAd"), (std::vector<Texts>{{"ac-inter"}}));
    EXPECT_EQ(w.logged("adc ad is persent"), 1u);
    w.settle();
    EXPECT_TRUE(w.ac->interstitial_available) << "on screen: only the close lowers the flag";

    ASSERT_TRUE(w.networks().finish_on_screen(kAc));
    w.settle();
    EXPECT_FALSE(w.ac->interstitial_available);
    EXPECT_EQ(w.ac->_ad, first) << "the closed ad stays held";
    // Both requests are the first run's, one for each zone.
    EXPECT_EQ(w.calls(kAc, "requestInterstitialAd"), 2u) << "the adapter never requests on its own";

    // The walk sees the lowered flag, so it makes a third request and leaves the number of shows
    // at 1.
    w.mediation->show_interstitial(0);
    EXPECT_EQ(w.calls(kAc, "showAd"), 1u) << "not ready: asked to load instead";
    EXPECT_EQ(w.args_of(kAc, "requestInterstitialAd").back(), kInterRequest);
    w.settle();
    EXPECT_TRUE(w.ac->interstitial_available);
    EXPECT_NE(w.ac->_ad, first) << "replaced by the next fill";
    EXPECT_EQ(w.rewards, 0);
}

TEST(AdColonyHandler, EveryGrantOfTheRewardedZonePaysOnceSkippedViewsIncluded) {
    struct Case {
        const char* name;
        bool video;
        bool watched;
        int rewards;
    } cases[] = {
        {"video watched", true, true, 1},
        {"video skipped: the network still grants", true, false, 1},
        {"interstitial zone grants nothing", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdColonyWorld w;
        // List 0 serves interstitials and list 3 rewarded videos, so each case can reach its zone
        // through the manager.
        w.set_order(0, "adcolony");
        w.set_order(3, "adcolony");
        w.start_adapter();
        if (c.video)
            w.mediation->show_rewarded_video();
        else
            w.mediation->show_interstitial(0);
        ASSERT_TRUE(c.watched ? w.networks().finish_on_screen(kAc)
                              : w.networks().skip_on_screen(kAc));
        w.run(3);
        // The reward follows the network's grant and not how the view ended, so a skipped video
        // pays 1 as well, while a finished interstitial pays 0.
        EXPECT_EQ(w.rewards, c.rewards);
        EXPECT_EQ(w.logged("Reward granted to user"), static_cast<std::size_t>(c.rewards));
        EXPECT_FALSE(c.video ? w.ac->video_available : w.ac->interstitial_available);

        if (c.video) {
            // The flag is down after the close, so this walk loads and does not show; the reward
            // count must stay as it was.
            w.mediation->show_rewarded_video();  // not ready: asks the rewarded zone again
            w.settle();
            EXPECT_TRUE(w.ac->video_available);
            EXPECT_EQ(w.args_of(kAc, "requestInterstitialAd").back(), kVideoRequest);
        }
        EXPECT_EQ(w.rewards, c.rewards) << "nothing more without another view";
    }
}

TEST(AdColonyHandler, AFailedRequestIsLoggedWithItsZoneAndLowersOnlyThatZone) {
    struct Case {
        const char* name;
        std::vector<bool> fills;  // video zone first, as the first run asks
        bool video;
        bool inter;
        const char* failed_zone;
    } cases[] = {
        {"video zone fails", {false, true}, false, true, "ac-video"},
        {"interstitial zone fails", {true, false}, true, false, "ac-inter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdColonyWorld w;
        w.force_loads(c.fills);
        w.start_adapter();
        EXPECT_EQ(w.ac->video_available, c.video);
        EXPECT_EQ(w.ac->interstitial_available, c.inter);
        EXPECT_EQ(w.logged(std::string(
                               "AdColony.Ads.OnRequestInterstitialFailedWithZone called, zone: ") +
                           c.failed_zone),
                  1u);
        // Five more seconds leave the count at the two first-run requests.
        w.run(5);
        EXPECT_EQ(w.calls(kAc, "requestInterstitialAd"), 2u) << "no retry inside the adapter";
    }

    // A failed request for a zone whose earlier ad is still ready lowers it too.
    AdColonyWorld w;
    w.start_adapter();
    ASSERT_TRUE(w.ac->interstitial_available);
    w.force_loads({false});
    // Called on the adapter directly, because the walk would show the ready ad and not ask for
    // another.
    w.ac->request_interstitial();
    w.settle();
    EXPECT_FALSE(w.ac->interstitial_available);
    EXPECT_NE(w.ac->_ad, nullptr) << "the earlier fill is still held";
}

TEST(AdColonyHandler, ExpiringFillsLowerTheirZonesWhileTheAdsStayHeld) {
    AdColonyWorld w;
    w.start_adapter();
    ASSERT_TRUE(w.ac->interstitial_available && w.ac->video_available);
    // Expiry lowers the flags but leaves both pointers set, so a held ad does not prove that a
    // zone is ready; the flags do.
    w.sdk().expire_filled();
    w.settle();
    EXPECT_FALSE(w.ac->interstitial_available);
    EXPECT_FALSE(w.ac->video_available);
    EXPECT_NE(w.ac->_ad, nullptr);
    EXPECT_NE(w.ac->video_ad, nullptr);
}

TEST(AdColonyHandler, AFillBelongsToTheZoneItsIdentifierMatchesTheInterstitialZoneFirst) {
    // With one shared identifier, both fills match the interstitial zone, which is compared first:
    // two fills are logged, yet the rewarded zone stays empty. With a foreign zone, both first-run
    // requests fail and the later fill is logged once and stored for neither.
    struct Case {
        const char* name;
        const char* inter_id;
        const char* video_id;
        std::vector<bool> first_run_fills;
        const char* later_zone;  // filled for someone else after the first run, or null
        bool inter;
        bool video;
        std::size_t fills_logged;
    } cases[] = {
        {"both zones on one identifier",
         "ac-zone",
         "ac-zone",
         {true, true},
         nullptr,
         true,
         false,
         2},
        {"a zone matching neither",
         "ac-inter",
         "ac-video",
         {false, false},
         "ac-other",
         false,
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdColonyWorld w;
        w.config().adcolony_zone_id = c.inter_id;
        w.config().adcolony_video_zone_id = c.video_id;
        w.force_loads(c.first_run_fills);
        w.start_adapter();
        if (c.later_zone) {
            // Asked of the SDK directly, so the adapter receives a fill for a zone it never
            // requested.
            w.sdk().request_interstitial_ad(c.later_zone);
            w.settle();
        }
        EXPECT_EQ(w.ac->interstitial_available, c.inter);
        EXPECT_EQ(w.ac->video_available, c.video);
        EXPECT_EQ(w.ac->video_ad, nullptr) << "no fill was taken as the rewarded zone's";
        EXPECT_EQ(w.logged("adcolony ad SIMPLE onreqinst"), c.fills_logged);
    }
}

TEST(AdColonyHandler, PlayWithNothingFilledIsSilentAndAClosedAdIsOfferedToTheSdkAgain) {
    AdColonyWorld w;
    // With both loads failed no ad is held, so the show calls below neither reach the SDK nor log
    // anything.
    w.force_loads({false, false});
    w.start_adapter();
    w.ac->show_interstitial();
    w.ac->show_video();
    EXPECT_EQ(w.calls(kAc, "showAd"), 0u);
    EXPECT_EQ(w.logged("adc ad is persent"), 0u);

    w.ac->request_interstitial();
    w.settle();
    w.ac->show_interstitial();
    ASSERT_TRUE(w.networks().finish_on_screen(kAc));
    w.settle();
    ASSERT_FALSE(w.ac->interstitial_available);

    // The flag is down but the closed ad is still held, and `show_interstitial` goes by the held
    // ad. That gives a second `showAd` and a second log line, though nothing comes on screen.
    w.ac->show_interstitial();
    EXPECT_EQ(w.args_of(kAc, "showAd"), (std::vector<Texts>{{"ac-inter"}, {"ac-inter"}}));
    EXPECT_EQ(w.logged("adc ad is persent"), 2u);
    EXPECT_TRUE(w.networks().on_screen().empty()) << "the SDK does not show an ad twice";
}

}  // namespace
}  // namespace trio_test
