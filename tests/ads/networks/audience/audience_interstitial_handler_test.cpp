/*
 * Checks the Audience Network interstitial adapter, which tries three placements in turn and keeps
 * the newest ad it asked for. A failed load moves on to the next placement, two flags record how
 * far the chain has gone, and a fill clears them so that the next request starts from the first
 * placement again. Showing an ad uses it up and asks for the next one at once. The tests queue
 * load results or slow the network before the adapter starts, then read the placements from the
 * journal. A separate rewarded placement stays idle until it is called directly.
 */
#include "ads/networks/audience/audience_interstitial_handler.hpp"

#include <algorithm>

#include "ads/mediation/main_ads_manager_controller.hpp"
#include "ads/networks/audience/audience_banner_handler.hpp"
#include "audience_fixture.hpp"

namespace audience_adapter_test {
namespace {

using ads::AudienceInterstitialHandler;

// The adapter pointer is null until start_adapter runs, which lets a test change configuration,
// platform or load results before the first run.
struct Adapter : AudienceWorld {
    AudienceInterstitialHandler* fb = nullptr;

    // The adapter on the ads-caller object, its first run done and its loads answered.
    AudienceInterstitialHandler* start_adapter() {
        fb = add<AudienceInterstitialHandler>();
        // Half a second is enough under the default profile for a whole chain of three failed
        // loads.
        run(0.5);
        return fb;
    }
};

TEST(AudienceInterstitialHandler, TheAdaptersComeFromSceneDataAndPublishThemselves) {
    AudienceWorld w;
    // The type strings in scene data are registration names and differ from the C++ class names.
    auto roots = w.world().build(engine::Json::parse(R"([{"name": "AdsCaller", "components": [
        {"type": "FBEventHandler"}, {"type": "FB_BannerEventHandler"}]}])"),
                                 "inline");
    ASSERT_EQ(roots.size(), 1u) << w.world().last_error();
    EXPECT_EQ(AudienceInterstitialHandler::instance,
              roots[0]->get_component<AudienceInterstitialHandler>());
    EXPECT_EQ(ads::AudienceBannerHandler::instance,
              roots[0]->get_component<ads::AudienceBannerHandler>());
    EXPECT_EQ(roots[0]->scene_handle(), 0) << "kept across scene loads";
    w.run(0.5);
    EXPECT_TRUE(AudienceInterstitialHandler::instance->interstitial_available);
}

// Each queued result answers one load. With {false, true}, inter-1 fails, inter-2 is asked and
// fills, and both flags end up false. With three failures both flags stay true, and that stops the
// chain from starting over by itself.
TEST(AudienceInterstitialHandler, FailedLoadsWalkTheThreePlacementsOnceAndOnlyAFillRearmsTheChain) {
    struct Case {
        std::vector<bool> fills;
        Texts loads;
        bool ready;
    } cases[] = {
        {{true}, {"inter-1"}, true},
        {{false, true}, {"inter-1", "inter-2"}, true},
        {{false, false, true}, {"inter-1", "inter-2", "inter-3"}, true},
        {{false, false, false}, {"inter-1", "inter-2", "inter-3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.fills));
        Adapter w;
        w.force_loads(c.fills);
        w.start_adapter();
        // Far longer than the chain needs, so a load beyond the expected ones would be caught.
        w.run(5);
        EXPECT_EQ(w.placements("loadInterstitial"), c.loads) << "no load beyond the chain";
        EXPECT_EQ(w.fb->interstitial_available, c.ready);
        EXPECT_EQ(w.fb->first_ids_checked, !c.ready);
        EXPECT_EQ(w.fb->second_ids_checked, !c.ready);
        EXPECT_EQ(w.logged("Interstitial ad fb loaded."), c.ready);
        EXPECT_EQ(w.log->count("Interstitial ad fb failed to load with error: No fill"),
                  static_cast<std::size_t>(std::count(c.fills.begin(), c.fills.end(), false)));
    }
}

TEST(AudienceInterstitialHandler,
     TheMediationControllerRestartsAnExhaustedChainOnTheThirdPlacement) {
    Adapter w;
    auto* mediation = w.add<ads::MainAdsManagerController>();
    // The first three results exhaust the chain at start, the fourth fails the first retry and the
    // fifth fills the second.
    w.force_loads({false, false, false, false, true});
    w.start_adapter();
    ASSERT_EQ(w.placements("loadInterstitial").size(), 3u);

    // The refused show is also what triggers the retry. Both flags are still set, so it goes to
    // inter-3 and not to inter-1.
    EXPECT_FALSE(mediation->show_interstitial_on("fb")) << "not ready: the order moves on";
    w.run(0.5);
    EXPECT_EQ(w.placements("loadInterstitial"), (Texts{"inter-1", "inter-2", "inter-3", "inter-3"}))
        << "a failure on the third placement asks nothing more";

    EXPECT_FALSE(mediation->show_interstitial_on("fb"));
    w.run(0.5);
    ASSERT_TRUE(w.fb->interstitial_available);
    EXPECT_FALSE(w.fb->first_ids_checked || w.fb->second_ids_checked);

    EXPECT_TRUE(mediation->show_interstitial_on("fb"));
    EXPECT_EQ(w.placements("showInterstitial"), Texts{"inter-3"});
    EXPECT_EQ(w.placements("loadInterstitial").back(), "inter-1") << "a fill rearms the chain";
}

TEST(AudienceInterstitialHandler, ShowingShowsOnceAndAsksForTheNextAdFromTheFirstPlacement) {
    Adapter w;
    w.force_loads({false, true});
    w.start_adapter();
    ASSERT_TRUE(w.fb->interstitial_available);

    w.fb->show_interstitial();
    // The first call cleared interstitial_available, so this one neither shows nor loads anything.
    w.fb->show_interstitial();
    EXPECT_EQ(w.placements("showInterstitial"), Texts{"inter-2"});
    EXPECT_FALSE(w.fb->interstitial_available);
    EXPECT_EQ(w.placements("loadInterstitial"), (Texts{"inter-1", "inter-2", "inter-1"}))
        << "asked at once, while the shown ad is on screen";
    EXPECT_EQ(w.networks().on_screen().size(), 1u);

    w.run(0.5);
    EXPECT_TRUE(w.fb->interstitial_available) << "the next ad loads under the one on screen";
    EXPECT_TRUE(w.networks().finish_on_screen(kFb));
    w.run(0.5);
    EXPECT_TRUE(w.fb->interstitial_available);
}

TEST(AudienceInterstitialHandler,
     FirstRunLoadsOnlyOnAPhoneWithAdsAndLaterRequestsAreHonouredRegardless) {
    struct Case {
        device::RuntimePlatform platform;
        bool ads_removed;
        bool loads_at_start;
    } cases[] = {
        {device::RuntimePlatform::Android, false, true},
        {device::RuntimePlatform::Android, true, false},
        {device::RuntimePlatform::Other, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        Adapter w;
        // The platform and the purchase flag must be set before the adapter's first run, which is
        // where they are checked.
        w.device().set_platform(c.platform);
        w.config().ads_removed_by_purchase = c.ads_removed;
        w.start_adapter();
        EXPECT_EQ(w.placements("loadInterstitial").size(), c.loads_at_start ? 1u : 0u);
        EXPECT_EQ(w.fb->interstitial_available, c.loads_at_start);

        // A direct request skips both conditions, so it fills in the cases where the first run
        // loaded nothing.
        w.fb->load_interstitial();
        w.run(0.5);
        EXPECT_TRUE(w.fb->interstitial_available);
    }
}

// With 0.5 seconds of latency, the first load starts at 0 and ends at 0.5, and the second starts
// at 0.25 and ends at 0.75. The show comes at 0.6, when the older ad has set the flag but the
// adapter already holds the newer one. That show asks for a third ad, due at 1.1, which makes
// three loaded lines in the end.
TEST(AudienceInterstitialHandler, OverlappingLoadsBothReportAndAShowUsesTheNewestAd) {
    Adapter w;
    w.networks().set_profile(kFb, {1.0, 0.5, 1.0, 1.0});
    w.config().ads_removed_by_purchase = true;  // nothing loads at first run
    w.start_adapter();

    w.fb->load_interstitial();
    w.run(0.25);
    // A different placement name lets the journal tell the two overlapping ads apart.
    w.config().audience_interstitial_id = "inter-1-newer";
    w.fb->load_interstitial();
    w.run(0.35);
    EXPECT_TRUE(w.fb->interstitial_available) << "the older ad has loaded";
    EXPECT_EQ(w.log->count("Interstitial ad fb loaded."), 1u);

    w.fb->show_interstitial();
    EXPECT_EQ(w.placements("showInterstitial"), Texts{"inter-1-newer"});
    // The show call did reach the SDK, because the flag set by the older ad let it through, but
    // the ad it named had not loaded.
    EXPECT_TRUE(w.networks().on_screen().empty()) << "the newest ad was still loading";

    w.run(0.5);
    EXPECT_EQ(w.log->count("Interstitial ad fb loaded."), 3u)
        << "the older, the newest and the next";
    EXPECT_TRUE(w.fb->interstitial_available);
}

TEST(AudienceInterstitialHandler, DestroyingTheAdapterDisposesItsAdAndSilencesEveryLoadUnderWay) {
    Adapter w;
    w.networks().set_profile(kFb, {1.0, 0.5, 1.0, 1.0});
    w.config().ads_removed_by_purchase = true;  // nothing loads at first run
    w.start_adapter();
    w.fb->load_interstitial();
    w.fb->load_interstitial();  // the first ad is replaced while still loading

    w.world().destroy(w.fb);
    w.frames(1);
    EXPECT_EQ(AudienceInterstitialHandler::instance, nullptr);
    // Only the ad held at the end is disposed. The replaced one gets no dispose call, so its
    // silence is checked separately below.
    EXPECT_EQ(w.placements("disposeInterstitial"), Texts{"inter-1"});
    EXPECT_EQ(w.log->count("InterstitialAdTest was destroyed!"), 1u);

    // Outlasts the 0.5 second latency, so both loads would have reported by now.
    w.run(1);
    EXPECT_FALSE(w.logged("Interstitial ad fb loaded.")) << "the replaced ad reports to nobody";
}

TEST(AudienceInterstitialHandler,
     TheRewardedPlacementIsIdleUntilCalledAndThenLoadsShowsAndLoadsAgain) {
    Adapter w;
    int rewards = 0;
    // The event is static and outlives this world, while the handler captures a local counter by
    // reference, so it has to be removed before the test ends.
    auto id = ads::MainAdsManagerController::videocomplete().add(
        [&](const void*, const void*) { ++rewards; });
    w.start_adapter();
    w.run(2);
    EXPECT_TRUE(w.placements("createRewardedVideo").empty()) << "nothing in the game drives it";

    w.fb->load_rewarded_video();
    w.run(0.5);
    EXPECT_EQ(w.placements("loadRewardedVideo"), Texts{""}) << "no placement is stored";
    EXPECT_TRUE(
        w.logged("RewardedVideo ad failed to load with error: Invalid placement id: empty"));
    w.fb->show_rewarded_video();
    // Nothing was ready after the failed load, so the show never reached the SDK.
    EXPECT_TRUE(w.placements("showRewardedVideo").empty());

    // The placement comes from the device settings and is read at load time, so storing it now is
    // enough for the next request.
    w.device().settings().set_string(AudienceInterstitialHandler::kRewardedPlacementKey, "video-1");
    w.fb->load_rewarded_video();
    w.run(0.5);
    ASSERT_TRUE(w.fb->rewarded_video_ready);
    w.fb->show_rewarded_video();
    EXPECT_EQ(w.placements("showRewardedVideo"), Texts{"video-1"});
    // The loads are the one before a placement was stored, the one after, and the one that the
    // show itself asked for.
    EXPECT_EQ(w.placements("loadRewardedVideo"), (Texts{"", "video-1", "video-1"}));
    EXPECT_TRUE(w.networks().finish_on_screen(kFb));
    w.run(0.5);
    EXPECT_EQ(rewards, 0) << "this placement never grants a reward";
    ads::MainAdsManagerController::videocomplete().remove(id);
}

}  // namespace
}  // namespace audience_adapter_test
