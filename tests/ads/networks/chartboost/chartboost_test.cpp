/*
 * Exercises the Chartboost adapter against a simulated SDK, both directly and through the
 * mediation controller. Starting the adapter creates the SDK session and caches a video and, with
 * ads on, an interstitial; later loads and shows first ask the SDK whether an ad is cached.
 * Closing an ad makes the SDK refill its own cache, so the tests tell adapter requests from
 * refills by counting journalled cache calls. Forced load outcomes must be queued before the
 * adapter starts, or the first-run requests will already have been made.
 */
#include "platform/sdk/chartboost.hpp"

#include "adcolony_applovin_chartboost_world.hpp"
#include "ads/networks/chartboost/chartboost_handler.hpp"

namespace trio_test {
namespace {

using ads::ChartboostHandler;
constexpr const char* kCb = "cb";
// Left out when call sequences are compared, so the expected order does not depend on how often
// the adapter asks about its cache.
const Texts kCbQueries{"hasInterstitial", "hasRewardedVideo"};

struct ChartboostWorld : TrioWorld {
    ChartboostHandler* cb = nullptr;

    sdk::chartboost::Chartboost& sdk() { return sdk::chartboost::chartboost(world()); }
    // Returns after the first-run loads have reported; a test that checks creation itself has to
    // add the handler by hand.
    ChartboostHandler* start_adapter() {
        cb = add<ChartboostHandler>();
        settle();
        return cb;
    }
    // Outcomes are taken in call order, and the first run asks for the video before the
    // interstitial. Loads beyond the queued ones succeed in these tests.
    void force_loads(const std::vector<bool>& fills) {
        for (bool f : fills) networks().force_next_load(kCb, f);
    }
};

TEST(ChartboostHandler, CreationStartsTheSdkAndTheFirstRunCachesTheVideoEvenWithAdsRemoved) {
    for (bool ads_removed : {false, true}) {
        SCOPED_TRACE(ads_removed ? "ads removed" : "ads on");
        ChartboostWorld w;
        w.config().ads_removed_by_purchase = ads_removed;
        w.cb = w.add<ChartboostHandler>();
        // Checked before settle(), which shows that the SDK start does not wait for the first run.
        EXPECT_EQ(w.args_of(kCb, "createWithAppId"), (std::vector<Texts>{{"cb-app", "cb-sign"}}))
            << "at creation";
        w.settle();

        // Order matters here: auto-caching is switched on before the first cache request, and
        // purchased ad removal drops the interstitial but keeps the rewarded video.
        Texts expected{"createWithAppId", "setAutoCacheAds", "cacheRewardedVideo"};
        if (!ads_removed) expected.push_back("cacheInterstitial");
        EXPECT_EQ(w.operations(kCb, kCbQueries), expected);
        EXPECT_TRUE(w.sdk().auto_cache_ads());
        EXPECT_TRUE(w.cb->rewarded_video_ready());
        EXPECT_EQ(w.cb->interstitial_available(), !ads_removed);
    }
}

TEST(ChartboostHandler, AShownInterstitialIsReplacedByTheSdksOwnCacheAtTheDefaultLocation) {
    ChartboostWorld w;
    // List 0 is the one show_interstitial(0) walks; the video tests use list 3 for
    // show_rewarded_video().
    w.set_order(0, "cb");
    w.start_adapter();
    ASSERT_TRUE(w.cb->interstitial_available());

    w.mediation->show_interstitial(0);
    EXPECT_EQ(w.args_of(kCb, "showInterstitial"), (std::vector<Texts>{{"Default"}}));
    w.settle();
    EXPECT_FALSE(w.cb->interstitial_available()) << "on screen";

    ASSERT_TRUE(w.networks().finish_on_screen(kCb));
    w.settle();
    EXPECT_TRUE(w.cb->interstitial_available());
    // The single call is the first run's; a second would mean that the adapter had also asked
    // after the close.
    EXPECT_EQ(w.calls(kCb, "cacheInterstitial"), 1u)
        << "refilled by the SDK, not asked by the adapter";
    EXPECT_EQ(w.rewards, 0);
}

TEST(ChartboostHandler, LoadsAndShowsAreGuardedByTheCacheQuery) {
    ChartboostWorld w;
    // Both first-run caches miss, which leaves the adapter started but with nothing to show.
    w.force_loads({false, false});
    w.start_adapter();
    w.cb->show_interstitial();
    w.cb->show_rewardedvideo();
    EXPECT_EQ(w.calls(kCb, "showInterstitial") + w.calls(kCb, "showRewardedVideo"), 0u)
        << "nothing cached: no show";

    // These requests go through because nothing is cached, taking each count from 1 to 2. Once
    // both ads are ready, the same calls leave the counts at 2.
    w.cb->load_interstitial();
    w.cb->load_rewardedvideo();
    w.settle();
    ASSERT_TRUE(w.cb->interstitial_available() && w.cb->rewarded_video_ready());
    w.cb->load_interstitial();
    w.cb->load_rewardedvideo();
    EXPECT_EQ(w.calls(kCb, "cacheInterstitial"), 2u) << "cached: no request";
    EXPECT_EQ(w.calls(kCb, "cacheRewardedVideo"), 2u);
}

TEST(ChartboostHandler, AWatchedVideoPaysOnceWhateverTheAmountASkippedOneNothing) {
    struct Case {
        const char* name;
        int amount;
        bool watched;
        int rewards;
    } cases[] = {
        {"watched, amount 10", 10, true, 1},
        {"watched, amount 0", 0, true, 1},
        {"watched, amount 250", 250, true, 1},
        {"skipped", 10, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartboostWorld w;
        // The amount is varied to show that it does not scale the payout: 0 and 250 both raise
        // exactly one reward.
        w.sdk().set_reward_amount(c.amount);
        w.set_order(3, "cb");
        w.start_adapter();
        w.mediation->show_rewarded_video();
        EXPECT_EQ(w.args_of(kCb, "showRewardedVideo"), (std::vector<Texts>{{"Default"}}));
        // Both calls close the video; finishing counts as watched, skipping does not.
        ASSERT_TRUE(c.watched ? w.networks().finish_on_screen(kCb)
                              : w.networks().skip_on_screen(kCb));
        w.run(3);
        EXPECT_EQ(w.rewards, c.rewards);
        EXPECT_TRUE(w.cb->rewarded_video_ready()) << "the SDK cached the next one";
    }
}

TEST(ChartboostHandler, OnlyTheDefaultLocationCounts) {
    ChartboostWorld w;
    // The default location must stay empty, otherwise the ads cached at LevelEnd would prove
    // nothing.
    w.force_loads({false, false});
    w.start_adapter();
    w.sdk().cache_interstitial("LevelEnd");
    w.sdk().cache_rewarded_video("LevelEnd");
    w.settle();
    // Confirms that the SDK does hold ads elsewhere, so the negative answers below come from the
    // location and not from an empty cache.
    ASSERT_TRUE(w.sdk().has_interstitial("LevelEnd") && w.sdk().has_rewarded_video("LevelEnd"));

    EXPECT_FALSE(w.cb->interstitial_available());
    EXPECT_FALSE(w.cb->rewarded_video_ready());
    w.cb->show_interstitial();
    w.cb->show_rewardedvideo();
    EXPECT_TRUE(w.networks().on_screen().empty());
    w.cb->load_interstitial();
    w.cb->load_rewardedvideo();
    // A cached LevelEnd ad does not satisfy the guard, so the adapter still requests the default
    // location.
    EXPECT_EQ(w.args_of(kCb, "cacheInterstitial").back(), Texts{"Default"});
    EXPECT_EQ(w.args_of(kCb, "cacheRewardedVideo").back(), Texts{"Default"});
}

TEST(ChartboostHandler, AFailedCacheAnswersNotReadyAndTheNextWalkAsksAgain) {
    struct Case {
        const char* name;
        bool video;
        const char* cache;
    } cases[] = {{"interstitial", false, "cacheInterstitial"},
                 {"video", true, "cacheRewardedVideo"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartboostWorld w;
        w.set_order(0, "cb");
        w.set_order(3, "cb");
        // Misses both kinds, so whichever one the case examines starts out not ready.
        w.force_loads({false, false});
        w.start_adapter();
        auto ready = [&] {
            return c.video ? w.cb->rewarded_video_ready() : w.cb->interstitial_available();
        };
        auto walk = [&] {
            c.video ? w.mediation->show_rewarded_video() : w.mediation->show_interstitial(0);
        };
        EXPECT_FALSE(ready());
        walk();
        // One request from the first run plus one from this walk, which found nothing to show and
        // asked for a load instead.
        EXPECT_EQ(w.calls(kCb, c.cache), 2u);
        w.settle();
        EXPECT_TRUE(ready());
        // The refilled ad is now shown, so the second walk ends with one ad on screen.
        walk();
        EXPECT_EQ(w.networks().on_screen().size(), 1u);
    }
}

TEST(ChartboostHandler, ADisabledAdapterPaysNothingAndPaysAgainOnceReEnabled) {
    ChartboostWorld w;
    w.start_adapter();
    w.cb->set_enabled(false);
    // Disabling does not block a direct show; what stops is the reward, because the handler no
    // longer listens when the video ends.
    w.cb->show_rewardedvideo();
    ASSERT_TRUE(w.networks().finish_on_screen(kCb));
    w.run(3);
    EXPECT_EQ(w.rewards, 0);

    // Switching off and on again would leave two handlers if enabling did not pair with disabling,
    // and one watched video would then pay twice.
    w.cb->set_enabled(true);
    w.cb->set_enabled(false);
    w.cb->set_enabled(true);
    w.cb->load_rewardedvideo();
    w.settle();
    w.cb->show_rewardedvideo();
    ASSERT_TRUE(w.networks().finish_on_screen(kCb));
    w.run(3);
    EXPECT_EQ(w.rewards, 1) << "one subscription however often re-enabled";
}

}  // namespace
}  // namespace trio_test
