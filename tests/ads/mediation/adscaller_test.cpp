/*
 * Drives the ads caller and its AdMob side against simulated networks and checks them from
 * outside. Creating the caller asks for the rectangle, its first frame asks for an interstitial,
 * and running the world lets loads answer and events arrive. The journal then tells what reached
 * the SDK, the log which event handlers ran, and the public flags what state was left. A forced
 * load result goes to the next load requested after it, so where a test sets it decides which ad
 * fails. Placement hooks also need the mediation manager to have run a frame.
 */
#include <gtest/gtest.h>

#include "caller_world.hpp"
#include "platform/sdk/ironsource.hpp"
#include "platform/sdk/startapp.hpp"

using ads::AdConfigValues;
using ads::Adscaller;
using adscallertest::CallerWorld;

namespace {

// ---- creation and first run -----------------------------------------------------------------

struct CreationCase {
    const char* name;
    device::RuntimePlatform platform;
    bool ads_removed;
    std::size_t rectangles;     // rectangle views asked for at creation
    std::size_t interstitials;  // interstitials asked for at first run
};

class Creation : public CallerWorld, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(Creation, AsksForTheRectangleAtOnceAndTheFirstInterstitialAtFirstRun) {
    const auto& c = GetParam();
    // Both settings have to be in place before the caller exists, because the rectangle is asked
    // for during creation and a later change would come too late.
    w.device().set_platform(c.platform);
    w.config().ads_removed_by_purchase = c.ads_removed;

    Adscaller* a = caller();
    // The caller publishes itself in two places, its own static pointer and the link, and both
    // have to be cleared when it is destroyed.
    EXPECT_EQ(Adscaller::instance, a);
    EXPECT_EQ(ads::AdsCallerLink::instance(), a);
    EXPECT_EQ(view("createBannerView", "medium_rectangle"), c.rectangles);
    // No frame has run yet, so an interstitial request here would mean it had moved from first run
    // into creation.
    EXPECT_EQ(admob("createInterstitial"), 0u);

    w.frames(1);
    EXPECT_EQ(admob("createInterstitial"), c.interstitials);

    // The object is gone after the next frame, so `a` must not be used below this point.
    w.world().destroy(&a->game_object());
    w.frames(1);
    EXPECT_EQ(Adscaller::instance, nullptr);
    EXPECT_EQ(ads::AdsCallerLink::instance(), nullptr);
}

// The generated test names come from `name`, so each has to be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Creation,
    ::testing::Values(CreationCase{"android", device::RuntimePlatform::Android, false, 1, 1},
                      // The interstitial request itself makes no platform check.
                      CreationCase{"other_platform", device::RuntimePlatform::Other, false, 0, 1},
                      CreationCase{"ads_removed", device::RuntimePlatform::Android, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallerWorld, RectangleAskedAtCreationIsAtTheBottomLeftWithTheRectangleIdentifier) {
    caller();
    // Read before any frame runs, so the journal's first AdMob entry is the creation-time request.
    // The order of its arguments matters beyond this test: the fixture's `view` helper takes the
    // size from the second one.
    auto entries = w.journal().for_network("admob");
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().operation, "createBannerView");
    EXPECT_EQ(entries.front().args,
              (std::vector<std::string>{"rec-unit", "medium_rectangle", "bottom_left"}));
}

// ---- placement hooks ------------------------------------------------------------------------

TEST_F(CallerWorld, SuccessivePausesAskOrderListsZeroOneTwoThenZero) {
    admob_latency(1000);  // AdMob never has an interstitial ready
    lists_told_apart_by_request_count();
    Adscaller* a = caller();
    manager();
    w.frames(2);

    // Each list asks one interstitial more than its number, so the difference names the list: the
    // first pause adds 1 and leaves `pause_step` at 1, the third adds 3 and leaves (2 + 1) % 3 =
    // 0, and the fourth is back to adding 1.
    int pause = 0;
    for (int list : {0, 1, 2, 0}) {
        SCOPED_TRACE("pause " + std::to_string(++pause));
        const std::size_t before = admob("createInterstitial");
        a->on_pause();
        EXPECT_EQ(admob("createInterstitial") - before, static_cast<std::size_t>(list + 1));
        EXPECT_EQ(a->pause_step, (list + 1) % 3);
    }
}

// Pairs a hook with the switch that silences it, both as member pointers so that one test body can
// serve all the placements, and with the order list the hook should walk.
struct HookCase {
    const char* name;
    void (Adscaller::*hook)();
    bool AdConfigValues::*placement_switch;
    int list;
};

class PlacementHook : public CallerWorld, public ::testing::WithParamInterface<HookCase> {};

TEST_P(PlacementHook, AsksItsOrderListOnlyWithItsSwitchOffAndOnAndroid) {
    const auto& c = GetParam();
    admob_latency(1000);
    lists_told_apart_by_request_count();
    Adscaller* a = caller();
    manager();
    w.frames(2);
    // The baseline is taken after the first run, whose own interstitial request must not be
    // counted as the hook's.
    const std::size_t start = admob("createInterstitial");

    // Setting this switch to true silences the hook, whatever the field's name suggests.
    w.config().*c.placement_switch = true;
    (a->*c.hook)();
    EXPECT_EQ(admob("createInterstitial"), start) << "switch on";

    w.config().*c.placement_switch = false;
    // The switch is off again here, so the platform alone can be what stops the hook.
    w.device().set_platform(device::RuntimePlatform::Other);
    (a->*c.hook)();
    EXPECT_EQ(admob("createInterstitial"), start) << "not Android";
    EXPECT_EQ(a->pause_step, 0) << "a skipped hook changes nothing";

    w.device().set_platform(device::RuntimePlatform::Android);
    (a->*c.hook)();
    // For the exit hook, list 2 means three requests. The pause hook expects list 0 because the
    // two skipped calls left `pause_step` at 0.
    EXPECT_EQ(admob("createInterstitial") - start, static_cast<std::size_t>(c.list + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, PlacementHook,
    ::testing::Values(
        HookCase{"level_selection", &Adscaller::on_levelselection,
                 &AdConfigValues::interstitial_level_menu_enabled, 0},
        HookCase{"pause", &Adscaller::on_pause, &AdConfigValues::interstitial_pause_enabled, 0},
        HookCase{"level_end", &Adscaller::on_level_end,
                 &AdConfigValues::interstitial_level_end_enabled, 1},
        HookCase{"exit", &Adscaller::on_exit, &AdConfigValues::interstitial_exit_enabled, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- interstitial ---------------------------------------------------------------------------

TEST_F(CallerWorld, FailedInterstitialIsRetriedOnceAndThenOnlyWhenAskedAgain) {
    Adscaller* a = caller();
    // One forced failure is for the first run's request and one for its retry. They are set after
    // the caller is created, since the rectangle load made at creation would otherwise use up the
    // first.
    w.networks().force_next_load("admob", false);
    w.networks().force_next_load("admob", false);
    w.run(0.5);
    EXPECT_EQ(admob("createInterstitial"), 2u) << "first run's request and one retry";
    EXPECT_EQ(admob_of(a)->interstitial_failures, 2);
    EXPECT_FALSE(admob_of(a)->interstitial_ready);
    EXPECT_EQ(lines("HandleInterstitialFailedToLoad admob event received with message: no fill"),
              2u);

    // The mediation controller's next request fails too: still no retry.
    w.networks().force_next_load("admob", false);
    // The failure count goes from 2 to 3. Only the failure that brings it to 1 leads to a retry,
    // so a network without fill is not asked over and over.
    admob_of(a)->request_interstitial();
    w.run(0.5);
    EXPECT_EQ(admob("createInterstitial"), 3u);
    EXPECT_EQ(admob_of(a)->interstitial_failures, 3);

    // A load resets the count, so the failure after it is retried again.
    admob_of(a)->request_interstitial();
    w.run(0.5);
    EXPECT_TRUE(admob_of(a)->interstitial_ready);
    EXPECT_EQ(admob_of(a)->interstitial_failures, 0);
    EXPECT_EQ(lines("HandleInterstitialLoaded admob event received."), 1u);
}

TEST_F(CallerWorld, ShowingAnInterstitialAsksForTheNextWhileTheShownOneStaysUntilItCloses) {
    w.set_order(0, "admob");
    Adscaller* a = caller();
    manager();
    // The first ad must load before the latency is raised below, so that only the request made on
    // opening is slow.
    w.run(0.5);
    ASSERT_TRUE(admob_of(a)->interstitial_ready);
    ASSERT_EQ(admob("createInterstitial"), 1u);

    // This profile also keeps a shown ad up for 100 seconds, so it is still open until the test
    // finishes it.
    admob_latency(30);
    a->on_levelselection();
    w.run(1);
    EXPECT_EQ(admob("showInterstitial"), 1u);
    EXPECT_EQ(lines("HandleInterstitialOpened admob event received"), 1u);
    EXPECT_EQ(admob("createInterstitial"), 2u) << "the next one is asked for on opening";
    EXPECT_EQ(admob("destroyInterstitial"), 0u) << "the one on screen is kept";
    EXPECT_TRUE(admob_of(a)->interstitial_ready) << "still ready for the mediation controller";

    // Ready as far as the mediation controller can tell, but one full-screen ad is up: the
    // next placement shows nothing and asks nothing.
    a->on_levelselection();
    EXPECT_EQ(admob("showInterstitial"), 1u);
    EXPECT_EQ(admob("createInterstitial"), 2u);
    EXPECT_EQ(w.journal().count("mediation", "suppressed: another full-screen ad is open"), 1u);

    // By now `interstitial` refers to the second ad, while the one on screen is the first. The
    // close must release the first and leave the second loading.
    ASSERT_TRUE(w.networks().finish_on_screen("admob"));
    w.run(0.5);
    EXPECT_EQ(lines("HandleInterstitialClosed admob event received"), 1u);
    EXPECT_EQ(admob("destroyInterstitial"), 1u) << "released once it has closed";
    ASSERT_TRUE(admob_of(a)->interstitial);
    EXPECT_FALSE(admob_of(a)->interstitial->destroyed()) << "the one still loading is kept";

    // About 1.5 seconds have passed since the second ad was asked for, so 30 more take it past its
    // 30-second latency.
    w.run(30);
    EXPECT_TRUE(admob_of(a)->interstitial->is_loaded());
    admob_of(a)->show_interstitial();
    w.run(0.5);
    // Opening the second ad has already put a third in its place, which is not loaded yet because
    // of the same latency.
    EXPECT_TRUE(admob_of(a)->interstitial && !admob_of(a)->interstitial->is_loaded());
    EXPECT_EQ(lines("HandleInterstitialOpened admob event received"), 2u);
}

// ---- top banner -----------------------------------------------------------------------------

TEST_F(CallerWorld, TopBannerRequestedWhileLoadingMakesNothingNewAndOnceLoadedIsShownAgain) {
    Adscaller* a = caller();
    // Lets the creation and first-run loads answer first, so the two-second latency falls on the
    // banner alone.
    w.run(0.5);
    admob_latency(2);

    admob_of(a)->request_banner();
    admob_of(a)->request_banner();
    // One second into a two-second load, so the third request still finds the banner loading.
    w.run(1);
    admob_of(a)->request_banner();
    EXPECT_EQ(view("createBannerView", "banner"), 1u);
    EXPECT_EQ(view("loadBanner", "banner"), 1u);
    EXPECT_TRUE(admob_of(a)->banner_loading);
    EXPECT_FALSE(admob_of(a)->banner_ready);

    w.run(2);
    EXPECT_TRUE(admob_of(a)->banner_ready);
    EXPECT_FALSE(admob_of(a)->banner_loading);
    EXPECT_TRUE(admob_of(a)->top_banner->visible()) << "the view shows itself";
    EXPECT_EQ(admob_of(a)->top_banner->position(), sdk::admob::AdPosition::Top);
    // The banner is requested with the rectangle's identifier; the fixture sets no separate one
    // for it.
    EXPECT_EQ(admob_of(a)->top_banner->ad_unit_id(), "rec-unit");
    EXPECT_EQ(lines("HandleAdLoaded event received."), 2u) << "the rectangle's and the banner's";

    admob_of(a)->hide_banner();
    EXPECT_FALSE(admob_of(a)->top_banner->visible());
    // With a loaded view, a request only makes it visible again, which is why the creation count
    // below stays at 1.
    admob_of(a)->request_banner();  // as when the Audience Network banner fails again
    EXPECT_TRUE(admob_of(a)->top_banner->visible());
    EXPECT_EQ(view("createBannerView", "banner"), 1u);
}

TEST_F(CallerWorld, FailedTopBannerIsReplacedAtTheNextRequest) {
    Adscaller* a = caller();
    // The rectangle and the first interstitial must be answered before the failure is forced, or
    // one of them could take it.
    w.run(0.5);
    w.networks().force_next_load("admob", false);
    admob_of(a)->request_banner();
    w.run(0.5);
    EXPECT_FALSE(admob_of(a)->banner_ready);
    EXPECT_FALSE(admob_of(a)->banner_loading);
    EXPECT_EQ(lines("HandleFailedToReceiveAd event received with message: no fill"), 1u);
    EXPECT_EQ(view("createBannerView", "banner"), 1u) << "no retry of its own";

    // The failed view is kept until this request, which destroys it and creates another: one
    // destroy and two creations in all.
    admob_of(a)->request_banner();
    EXPECT_EQ(view("destroyBanner", "banner"), 1u);
    EXPECT_EQ(view("createBannerView", "banner"), 2u);
    w.run(0.5);
    EXPECT_TRUE(admob_of(a)->banner_ready);
}

TEST_F(CallerWorld, TopBannerEventsAfterATapAreLogged) {
    Adscaller* a = caller();
    admob_of(a)->request_banner();
    w.run(0.5);
    // One tap leads to three events, opened, left application and closed, and the run after it
    // lets them reach their handlers.
    admob_of(a)->top_banner->simulate_click();
    w.run(0.5);
    EXPECT_EQ(lines("HandleAdOpened event received"), 1u);
    EXPECT_EQ(lines("HandleAdLeftApplication event received"), 1u);
    EXPECT_EQ(lines("HandleAdClosed event received"), 1u);
}

TEST_F(CallerWorld, HidingEveryBannerLeavesAnIronSourceBannerOnScreen) {
    // The ironSource banner is loaded straight through its SDK, so the caller has no part in
    // making it.
    auto& irns = sdk::ironsource::ironsource(w.world());
    irns.init("irns-key");
    irns.load_banner(sdk::ironsource::BannerSize::Standard, sdk::ironsource::BannerPosition::Top);
    Adscaller* a = caller();
    admob_of(a)->request_banner();
    w.run(1);
    // Both banners have to be up first, or the checks after the hide would prove nothing.
    ASSERT_TRUE(irns.banner_visible());
    ASSERT_TRUE(admob_of(a)->top_banner->visible());

    a->hide_smartbanner();
    EXPECT_FALSE(admob_of(a)->top_banner->visible());
    EXPECT_TRUE(irns.banner_visible());
}

// ---- medium rectangle -----------------------------------------------------------------------

TEST_F(CallerWorld, RectangleLoadsHiddenAndIsShownOnlyWhenAskedFor) {
    Adscaller* a = caller();
    w.run(0.5);
    ASSERT_TRUE(admob_of(a)->rectangle);
    EXPECT_TRUE(admob_of(a)->rectangle->is_loaded());
    EXPECT_FALSE(admob_of(a)->rectangle->visible());
    EXPECT_TRUE(admob_of(a)->rectangle_ready);
    EXPECT_FALSE(admob_of(a)->rectangle_loading);

    // A request for a rectangle that is already loaded shows the existing view instead of creating
    // a second one.
    admob_of(a)->request_rectangle();  // a native panel that wants it
    EXPECT_TRUE(admob_of(a)->rectangle->visible());
    EXPECT_EQ(view("createBannerView", "medium_rectangle"), 1u);
    admob_of(a)->hide_rectangle();
    EXPECT_FALSE(admob_of(a)->rectangle->visible());
    admob_of(a)->show_rectangle();
    EXPECT_TRUE(admob_of(a)->rectangle->visible());
}

TEST_F(CallerWorld, FailedRectangleStaysEmptyUntilRequestedAgain) {
    // Forced before the caller exists, because the rectangle's load is asked for during creation.
    w.networks().force_next_load("admob", false);
    Adscaller* a = caller();
    admob_of(a)->request_rectangle();  // while loading: ignored
    w.run(0.5);
    EXPECT_FALSE(admob_of(a)->rectangle_ready);
    EXPECT_FALSE(admob_of(a)->rectangle_loading);
    EXPECT_EQ(lines("HandleFailedToReceiveAd event received with message: no fill"), 1u);
    // Showing has no effect on a view whose load failed, and it does not start a new load either.
    admob_of(a)->show_rectangle();
    EXPECT_FALSE(admob_of(a)->rectangle->visible());
    EXPECT_EQ(view("createBannerView", "medium_rectangle"), 1u);

    admob_of(a)->request_rectangle();
    w.run(0.5);
    EXPECT_EQ(view("createBannerView", "medium_rectangle"), 2u);
    EXPECT_TRUE(admob_of(a)->rectangle_ready);
    // The replacement loads hidden like the first one, so it needs another request or a show call
    // to appear.
    EXPECT_FALSE(admob_of(a)->rectangle->visible());
}

// ---- rewarded video -------------------------------------------------------------------------

TEST_F(CallerWorld, EachWatchedVideoReachesGiveRewardOnceHoweverOftenVideosAreRequested) {
    Adscaller* a = caller();
    manager();
    int rewards = 0;
    // Counts at the far end of the path, where the manager announces a completed video, so a
    // handler attached twice would show as a doubled reward.
    ads::MainAdsManagerController::videocomplete().add(
        [&](const void*, const void*) { ++rewards; });
    w.run(0.5);

    // Three requests in a row still give one loaded event, checked below.
    for (int i = 0; i < 3; ++i) admob_of(a)->request_video();
    w.run(0.5);
    ASSERT_TRUE(admob_of(a)->video_ready);
    EXPECT_EQ(lines("HandleVideoLoaded admob event received."), 1u);

    for (int video = 1; video <= 2; ++video) {
        SCOPED_TRACE("video " + std::to_string(video));
        admob_of(a)->show_video();
        w.run(0.5);  // opening asks for the next video, which loads meanwhile
        EXPECT_TRUE(admob_of(a)->video_ready);
        ASSERT_TRUE(w.networks().finish_on_screen("admob"));
        w.run(0.5);
        EXPECT_EQ(rewards, video);
        EXPECT_EQ(lines("HandleVideoClosed admob event received"), static_cast<std::size_t>(video));
    }
    // Two openings and three loads: the first video, and one preload for each opening.
    EXPECT_EQ(lines("HandleVideoOpened admob event received"), 2u);
    EXPECT_EQ(lines("HandleVideoLoaded admob event received."), 3u);
    EXPECT_EQ(lines("Manager Controller Give Reward."), 2u);
}

TEST_F(CallerWorld, SkippedVideoGivesNoRewardAndAFailedLoadClearsReadiness) {
    Adscaller* a = caller();
    manager();
    int rewards = 0;
    ads::MainAdsManagerController::videocomplete().add(
        [&](const void*, const void*) { ++rewards; });
    w.run(0.5);
    admob_of(a)->request_video();
    w.run(0.5);
    // Set once the first video is ready, so the failure hits the preload and not the video about
    // to be shown.
    w.networks().force_next_load("admob", false);  // the preload made on opening
    admob_of(a)->show_video();
    w.run(0.5);
    ASSERT_TRUE(w.networks().skip_on_screen("admob"));
    w.run(0.5);
    EXPECT_EQ(rewards, 0);
    // Cleared by the failed preload; the video that was skipped had already been used.
    EXPECT_FALSE(admob_of(a)->video_ready);
    EXPECT_EQ(lines("HandleVideoFailedToLoad admob event received with message: no fill"), 1u);
    EXPECT_EQ(admob("loadRewardBasedVideo"), 2u) << "no retry of its own";
}

TEST_F(CallerWorld, VideoRequestedThroughTheMediationControllerIsShownOnTheNextWalk) {
    w.set_order(3, "admob");
    caller();
    auto* m = manager();
    w.run(0.5);
    // Nothing is loaded yet, so this walk only asks for a video. The same call shows it once the
    // load has answered.
    m->show_rewarded_video();
    EXPECT_EQ(admob("loadRewardBasedVideo"), 1u);
    EXPECT_EQ(admob("showRewardBasedVideo"), 0u);
    w.run(0.5);
    m->show_rewarded_video();
    EXPECT_EQ(admob("showRewardBasedVideo"), 1u);
}

// ---- first caller ---------------------------------------------------------------------------

struct FirstCallerCase {
    const char* name;
    device::RuntimePlatform platform;
    bool splash;
};

class FirstCaller : public CallerWorld, public ::testing::WithParamInterface<FirstCallerCase> {};

TEST_P(FirstCaller, ResetsTheInterstitialStateAndShowsTheStartAppSplashOnAndroid) {
    const auto& c = GetParam();
    w.device().settings().set_string(sdk::startapp::kSettingsKey, "sa-app");
    Adscaller* a = caller();
    w.run(0.5);
    ASSERT_TRUE(admob_of(a)->interstitial_ready);
    // Given a non-zero value so that the reset to 0 can be seen.
    admob_of(a)->interstitial_failures = 1;
    // Changed only after the first run, so both cases start with a ready interstitial. The reset
    // then has to happen on either platform, and the splash alone depends on it.
    w.device().set_platform(c.platform);

    a->request_firstadscaller();
    EXPECT_FALSE(admob_of(a)->interstitial_ready);
    EXPECT_EQ(admob_of(a)->interstitial_failures, 0);
    w.run(0.5);
    EXPECT_EQ(sdk::startapp::startapp(w.world()).splash_on_screen(), c.splash);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, FirstCaller,
    ::testing::Values(FirstCallerCase{"android", device::RuntimePlatform::Android, true},
                      FirstCallerCase{"other", device::RuntimePlatform::Other, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
