/*
 * Runs the simulated Unity Ads SDK on a virtual clock and checks when its placements become ready
 * and how a show reports back. Unlike a slot, a placement is not loaded by the caller: initialize
 * starts the loads, and the SDK loads again after a failure or a showing. A show takes a callback
 * that runs once, on a later frame, with how the ad ended.
 */
#include "platform/sdk/unity_ads.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "phone.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/sdk/journal.hpp"
#include "scratch.hpp"

namespace {

namespace va = sdk::unity_ads;
using sdk::ShowResult;

struct UnityAdsSdk : ::testing::Test, testsupport::Phone {
    sdk::AdNetworks& hub = world.service<sdk::AdNetworks>();
    va::UnityAds& ads = va::unity_ads(world);
    std::vector<int> results;

    void SetUp() override { hub.set_profile("unityads", {1.0, 0.5, 3.0, 1.0}); }

    // The callback adds the number of the result to the list: 0 is failed, 1 skipped, 2 finished.
    va::ShowParams recording() {
        va::ShowParams p;
        p.result_callback = [this](ShowResult r) { results.push_back(static_cast<int>(r)); };
        return p;
    }
};

TEST_F(UnityAdsSdk, RunsOnlyWhereSupported) {
    EXPECT_TRUE(ads.is_supported());
    dev.set_platform(device::RuntimePlatform::Other);
    EXPECT_FALSE(ads.is_supported());
    // Without support the call has no effect, so two seconds later there is still nothing loaded.
    ads.initialize("1234567", true);
    world.run_for(2);
    EXPECT_FALSE(ads.initialized());
    EXPECT_FALSE(ads.is_ready(va::kInterstitialPlacement));

    engine::World bare;
    EXPECT_FALSE(va::unity_ads(bare).is_supported()) << "no device, nothing to run on";
}

TEST_F(UnityAdsSdk, PlacementsLoadByThemselvesAfterInitialise) {
    EXPECT_FALSE(ads.is_ready(va::kRewardedPlacement)) << "before initialise";
    ads.initialize("1234567", true);
    EXPECT_TRUE(ads.test_mode());
    EXPECT_FALSE(ads.is_ready(va::kRewardedPlacement));
    world.run_for(0.6);
    EXPECT_TRUE(ads.is_ready(va::kInterstitialPlacement));
    EXPECT_TRUE(ads.is_ready(va::kRewardedPlacement));
    EXPECT_FALSE(ads.is_ready("banner")) << "not a placement of this game";
    auto& journal = world.service<sdk::Journal>();
    EXPECT_EQ(journal.for_network("unityads").at(1).args,
              (std::vector<std::string>{"1234567", "true"}));
}

TEST_F(UnityAdsSdk, EmptyGameIdNeverBecomesReady) {
    ads.initialize("", false);
    world.run_for(30);
    EXPECT_FALSE(ads.is_ready(va::kInterstitialPlacement));
    EXPECT_FALSE(ads.is_ready(va::kRewardedPlacement));
}

TEST_F(UnityAdsSdk, FailedLoadIsRetriedBySdk) {
    hub.force_next_load("unityads", false);  // the first placement to load: "video"
    ads.initialize("1234567", false);
    // One second covers the load that fails at 0.5 s; the SDK's own retry then has retry_seconds
    // more to make the placement ready.
    world.run_for(1);
    EXPECT_FALSE(ads.is_ready(va::kInterstitialPlacement));
    world.run_for(va::UnityAds::retry_seconds);
    EXPECT_TRUE(ads.is_ready(va::kInterstitialPlacement));
}

TEST_F(UnityAdsSdk, ShowCallsBackOnceWithHowTheAdEndedThenReloads) {
    struct Case {
        const char* placement;
        std::optional<ShowResult> forced;
        int expected;
    };
    const Case cases[] = {
        {va::kInterstitialPlacement, std::nullopt, 2},
        {va::kInterstitialPlacement, ShowResult::Skipped, 1},
        {va::kRewardedPlacement, std::nullopt, 2},
        {va::kRewardedPlacement, ShowResult::Skipped, 1},
        {va::kRewardedPlacement, ShowResult::Failed, 0},
    };
    ads.initialize("1234567", true);
    for (const auto& c : cases) {
        world.run_for(0.6);
        ASSERT_TRUE(ads.is_ready(c.placement));
        // A forced result holds for the next show, so it is set just before it; without one the ad
        // plays out its three seconds and ends as finished.
        if (c.forced) hub.force_next_show("unityads", *c.forced);
        ads.show(c.placement, recording());
        EXPECT_TRUE(results.empty()) << "never inside the call";
        EXPECT_FALSE(ads.is_ready(c.placement)) << "on screen";
        world.run_for(3.1);
        EXPECT_EQ(results, std::vector<int>{c.expected}) << c.placement;
        results.clear();
        // Ten quiet seconds also cover the reload, so the next round finds its placement ready
        // again.
        world.run_for(10);
        EXPECT_TRUE(results.empty()) << "called once";
    }
}

TEST_F(UnityAdsSdk, ShowThatCannotDisplayReportsFailedOnALaterFrame) {
    ads.show(va::kInterstitialPlacement, recording());  // not initialised
    ads.initialize("1234567", true);
    ads.show(va::kRewardedPlacement, recording());  // still loading
    ads.show("nowhere", recording());
    ads.show(va::kRewardedPlacement, {});  // no callback: nothing to call
    EXPECT_TRUE(results.empty());
    world.tick();
    // Four shows but three results, since the last one had no callback; each 0 is a failed show.
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0}));
    // Both placements have time to finish loading here, yet the refused shows call back no second
    // time.
    world.run_for(5);
    EXPECT_EQ(results.size(), 3u);
}

}  // namespace
