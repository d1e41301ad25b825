/*
 * Runs the Unity Ads adapter in a simulated world and checks the calls it makes on the network,
 * the log lines and the rewards. The tests first script the world (mediation order, forced loads
 * or results, platform, game id), then let the adapter start, then show ads directly or through
 * the mediation controller. A show's result arrives on a later frame, so the tests step the world
 * before they look at its effects. Platform, support and game id have to be set before the
 * adapter's first run, because that is when it initialises.
 */
#include "ads/networks/unityads/unityads_handler.hpp"
#include "ironsource_startapp_unityads_world.hpp"
#include "platform/sdk/unity_ads.hpp"

namespace rest_adapter_test {
namespace {

using ads::UnityAdsHandler;
using sdk::ShowResult;

// Each case counts all six lines, so a result logged under the wrong ad type, or logged twice,
// fails just as a missing one does.
const Texts kResultLines = {"Ad unityInterstFinished", "Ad unityInterstSkipped",
                            "Ad unityInterstFailed",   "Ad VideoFinished",
                            "Ad VideoSkipped",         "Ad VideoFailed"};

struct VendorWorld : RestWorld {
    UnityAdsHandler* vendor = nullptr;

    sdk::unity_ads::UnityAds& sdk() { return sdk::unity_ads::unity_ads(world()); }
    UnityAdsHandler* start_adapter() {
        vendor = add<UnityAdsHandler>();
        settle();
        return vendor;
    }
};

TEST(UnityAdsHandler, EachShowResultIsLoggedAndOnlyAFinishedVideoPays) {
    struct Case {
        bool video;
        ShowResult result;
        const char* line;
        int rewards;
    } cases[] = {
        {true, ShowResult::Finished, "Ad VideoFinished", 1},
        {true, ShowResult::Skipped, "Ad VideoSkipped", 0},
        {true, ShowResult::Failed, "Ad VideoFailed", 0},
        {false, ShowResult::Finished, "Ad unityInterstFinished", 0},
        {false, ShowResult::Skipped, "Ad unityInterstSkipped", 0},
        {false, ShowResult::Failed, "Ad unityInterstFailed", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        VendorWorld w;
        // Rewarded videos are served from order slot 3, interstitials from the slot given to
        // show_interstitial, here 0.
        w.set_order(c.video ? 3 : 0, "unityad");
        w.start_adapter();
        w.networks().force_next_show(kVendor, c.result);
        if (c.video)
            w.mediation->show_rewarded_video();
        else
            w.mediation->show_interstitial(0);
        // Checked before any frame is stepped: the placement is requested within the mediation
        // call itself.
        EXPECT_EQ(w.args_of(kVendor, "show"),
                  std::vector<Texts>{{c.video ? "rewardedVideo" : "video"}});
        w.run(2);
        for (const auto& line : kResultLines)
            EXPECT_EQ(w.logged(line), line == c.line ? 1u : 0u) << line;
        EXPECT_EQ(w.rewards, c.rewards);
        if (c.rewards) {
            EXPECT_LT(w.log.index_of(c.line), w.log.index_of("Manager Controller Give Reward."));
        }
    }
}

TEST(UnityAdsHandler, AShowOfAPlacementThatIsNotReadyDoesNothingAtAll) {
    VendorWorld w;
    w.force_loads(kVendor, {false, false});  // both placements; the next try is seconds away
    w.start_adapter();
    ASSERT_FALSE(w.vendor->interstitial_available());
    ASSERT_FALSE(w.vendor->video_ready());
    const auto lines = w.log->lines().size();

    w.vendor->show_interstitial();
    w.vendor->show_rewarded_video();
    w.settle();
    EXPECT_EQ(w.calls(kVendor, "show"), 0u);
    EXPECT_EQ(w.log->lines().size(), lines) << "not even a log line";

    w.set_order(3, "unityad");
    w.mediation->show_rewarded_video();
    EXPECT_EQ(w.calls(kVendor, "show"), 0u) << "the controller moves on";
}

TEST(UnityAdsHandler, TheFirstRunInitialisesInTestModeOnlyWhereTheNetworkCanRun) {
    // The platform check comes before the support query: the Other row expects no query although
    // support is on. The row with the empty game id still expects one query, but no initialise
    // call.
    struct Case {
        device::RuntimePlatform platform;
        bool supported;
        const char* game_id;
        std::size_t support_queries;
        bool initialised;
    } cases[] = {
        {device::RuntimePlatform::Android, true, "game-1", 1, true},
        {device::RuntimePlatform::Android, false, "game-1", 1, false},
        {device::RuntimePlatform::Other, true, "game-1", 0, false},
        {device::RuntimePlatform::Android, true, "", 1, false},
    };
    for (const Case& c : cases) {
        // c is a reference into the array, so the pointer difference is the row number, 0 to 3; a
        // copy of the row would break this.
        SCOPED_TRACE(std::to_string(&c - cases));
        VendorWorld w;
        w.device().set_platform(c.platform);
        w.sdk().set_supported(c.supported);
        w.config().unity_game_id = c.game_id;
        w.config().ads_removed_by_purchase = true;  // not consulted by this adapter
        w.vendor = w.add<UnityAdsHandler>();
        EXPECT_EQ(UnityAdsHandler::instance, w.vendor) << "published at creation";
        EXPECT_EQ(w.calls(kVendor, "initialize"), 0u) << "initialised at the first run";
        w.settle();
        EXPECT_EQ(w.calls(kVendor, "isSupported"), c.support_queries);
        const std::vector<Texts> initialised_with =
            c.initialised ? std::vector<Texts>{{"game-1", "true"}} : std::vector<Texts>{};
        EXPECT_EQ(w.args_of(kVendor, "initialize"), initialised_with);
        EXPECT_EQ(w.vendor->interstitial_available(), c.initialised);
        EXPECT_EQ(w.vendor->video_ready(), c.initialised);
    }
}

TEST(UnityAdsHandler, AResultArrivingAfterTheAdapterIsGoneIsDropped) {
    VendorWorld w;
    w.start_adapter();
    w.vendor->show_rewarded_video();
    w.world().destroy(w.vendor);
    w.frames(1);
    EXPECT_EQ(UnityAdsHandler::instance, nullptr);

    // The assertion shows that an ad was still open after the adapter went, so the missing log
    // line and reward mean a dropped result and not one that never came.
    ASSERT_TRUE(w.networks().finish_on_screen(kVendor));
    w.settle();
    EXPECT_EQ(w.logged("Ad VideoFinished"), 0u);
    EXPECT_EQ(w.rewards, 0);
}

}  // namespace
}  // namespace rest_adapter_test
