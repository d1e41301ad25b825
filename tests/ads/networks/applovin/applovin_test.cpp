/*
 * Checks the AppLovin adapter from the outside, through the journal of SDK calls, the log, and the
 * rewards counted by the mediation controller. Control goes from the mediation or a direct call
 * into the adapter and on to the SDK, and comes back as text messages sent to a named game object.
 * Those messages are what pay a reward or start the next load, so the name of the object that
 * holds the adapter matters. A test sets orders, profiles and forced load results first, then
 * starts the adapter, because its first run already loads ads.
 */
#include "platform/sdk/applovin.hpp"

#include "adcolony_applovin_chartboost_world.hpp"
#include "ads/networks/applovin/applovin_handler.hpp"

namespace trio_test {
namespace {

using ads::AppLovinHandler;
constexpr const char* kAl = "applovin";
// Readiness queries start nothing, so they are left out when the order of the start calls is
// compared.
const Texts kQueries{"hasPreloadedInterstitial", "isRewardedVideoReady"};

// The adapter pointer stays null until a test calls start_adapter or assigns it, and send
// dereferences it, so the adapter has to come first.
struct AppLovinWorld : TrioWorld {
    AppLovinHandler* al = nullptr;

    sdk::applovin::AppLovin& sdk() { return sdk::applovin::applovin(world()); }
    // By default on the object the SDK sends its events to, as the product requires.
    AppLovinHandler* start_adapter(const std::string& object = "MainMenu") {
        al = add<AppLovinHandler>(object);
        settle();
        return al;
    }
    // Delivers the text straight to the object that holds the adapter, so unlike a real SDK event
    // it does not depend on that object's name.
    void send(const std::string& text) {
        al->game_object().send_message(sdk::applovin::kEventMethod, &text);
    }
    // Results are queued per network and not per ad type: {false, false} fails both the first
    // video load and the first interstitial preload.
    void force_loads(const std::vector<bool>& fills) {
        for (bool f : fills) networks().force_next_load(kAl, f);
    }
};

TEST(AppLovinHandler,
     CreationGivesTheKeyAndTheFirstRunStartsTheSdkAndLoadsTheVideoEvenWithAdsRemoved) {
    const Texts start{"setSdkKey",
                      "initialise",
                      "setEventListener",
                      "setUserConsent",
                      "setRewardedVideoUsername",
                      "loadRewardedVideo"};
    for (bool ads_removed : {false, true}) {
        SCOPED_TRACE(ads_removed ? "ads removed" : "ads on");
        AppLovinWorld w;
        w.config().ads_removed_by_purchase = ads_removed;
        // Added without start_adapter, whose settle would hide the difference between what
        // creation does and what the first run does.
        w.al = w.add<AppLovinHandler>("MainMenu");
        EXPECT_EQ(w.args_of(kAl, "setSdkKey"), (std::vector<Texts>{{"al-key"}})) << "at creation";
        EXPECT_FALSE(w.sdk().initialised()) << "initialised at the first run, after the key";
        w.settle();

        // Six calls are expected with ads removed. With ads on, the interstitial preload follows
        // as the seventh, after the video load.
        Texts expected = start;
        if (!ads_removed) expected.push_back("preloadInterstitial");
        EXPECT_EQ(w.operations(kAl, kQueries), expected);
        EXPECT_EQ(w.sdk().event_listener(), "MainMenu");
        EXPECT_EQ(w.sdk().user_consent(), "true");
        EXPECT_EQ(w.sdk().rewarded_video_username(), "demo_user");
        EXPECT_TRUE(w.al->rewarded_video_available());
        EXPECT_EQ(w.al->interstitial_available(), !ads_removed);
    }
}

TEST(AppLovinHandler, AClosedInterstitialIsLoggedAndReplacedByTheNextPreload) {
    AppLovinWorld w;
    w.set_order(0, "applovin");
    w.start_adapter();
    ASSERT_TRUE(w.al->interstitial_available());

    w.mediation->show_interstitial(0);
    EXPECT_EQ(w.calls(kAl, "showInterstitial"), 1u);
    w.settle();
    EXPECT_FALSE(w.al->interstitial_available()) << "on screen: the SDK holds nothing preloaded";

    ASSERT_TRUE(w.networks().finish_on_screen(kAl));
    w.settle();
    EXPECT_EQ(w.logged("interstiital closed. preload the interstitial"), 1u);
    // One preload comes from the first run and one from the close message.
    EXPECT_EQ(w.calls(kAl, "preloadInterstitial"), 2u);
    EXPECT_TRUE(w.al->interstitial_available());
    EXPECT_EQ(w.rewards, 0);
}

TEST(AppLovinHandler, AWatchedVideoPaysOnceASkippedOneNothingAndEitherLoadsTheNext) {
    struct Case {
        const char* name;
        bool watched;
        int rewards;
    } cases[] = {{"watched", true, 1}, {"skipped", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppLovinWorld w;
        w.set_order(3, "applovin");
        w.start_adapter();
        w.mediation->show_rewarded_video();
        EXPECT_EQ(w.calls(kAl, "showRewardedVideo"), 1u);
        ASSERT_TRUE(c.watched ? w.networks().finish_on_screen(kAl)
                              : w.networks().skip_on_screen(kAl));
        // Runs on well past the close, so that a second reward for the same view would be counted.
        w.run(3);
        EXPECT_EQ(w.rewards, c.rewards);
        EXPECT_EQ(w.logged("rewarded video closed. Preload the next video"), 1u);
        // The first run made one load and the close made the other, whether or not the video was
        // watched to the end.
        EXPECT_EQ(w.calls(kAl, "loadRewardedVideo"), 2u);
        EXPECT_TRUE(w.al->rewarded_video_available());
    }
}

// The near misses rule out looser matching: REWARDAPPROVED is a prefix of the real text,
// HIDDENINTERSTITIAL extends one, and others differ only by a trailing space or by case. Each text
// is sent twice, and both copies must count, because the adapter does not filter repeats.
// HIDDENINTER, for example, must add 2 preloads and 2 log lines but no reward.
TEST(AppLovinHandler, OnlyTheExactRewardAndCloseTextsAreActedOn) {
    struct Case {
        const char* text;
        int rewards;           // per message
        std::size_t preloads;  // interstitial preloads asked per message
        std::size_t loads;     // rewarded loads asked per message
        const char* line;      // logged per message, or null
    } cases[] = {
        {"REWARDAPPROVEDINFO", 1, 0, 0, nullptr},
        {"HIDDENINTER", 0, 1, 0, "interstiital closed. preload the interstitial"},
        {"HIDDENREWARDED", 0, 0, 1, "rewarded video closed. Preload the next video"},
        {"REWARDAPPROVED", 0, 0, 0, nullptr},
        {"REWARDAPPROVEDINFO ", 0, 0, 0, nullptr},
        {"rewardapprovedinfo", 0, 0, 0, nullptr},
        {"LOADEDREWARDED", 0, 0, 0, nullptr},
        {"DISPLAYEDREWARDED", 0, 0, 0, nullptr},
        {"LOADREWARDEDFAILED", 0, 0, 0, nullptr},
        {"HIDDENINTERSTITIAL", 0, 0, 0, nullptr},
        {"", 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        AppLovinWorld w;
        w.start_adapter();
        // Counted after the start, so the loads of the first run drop out of the differences
        // below.
        const auto preloads = w.calls(kAl, "preloadInterstitial");
        const auto loads = w.calls(kAl, "loadRewardedVideo");
        w.send(c.text);
        w.send(c.text);
        EXPECT_EQ(w.rewards, 2 * c.rewards);
        EXPECT_EQ(w.calls(kAl, "preloadInterstitial") - preloads, 2 * c.preloads);
        EXPECT_EQ(w.calls(kAl, "loadRewardedVideo") - loads, 2 * c.loads);
        if (c.line) {
            EXPECT_EQ(w.logged(c.line), 2u);
        }
    }
}

TEST(AppLovinHandler, EventsReachTheAdapterOnlyOnTheObjectNamedMainMenu) {
    struct Case {
        const char* object;
        int rewards;
        bool warned;
    } cases[] = {{"MainMenu", 1, false}, {"AdsCaller", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        AppLovinWorld w;
        w.set_order(3, "applovin");
        w.start_adapter(c.object);
        w.mediation->show_rewarded_video();
        // The video plays to its end in both cases, so the missing reward on AdsCaller comes from
        // the undelivered event and not from a failed show.
        ASSERT_TRUE(w.networks().finish_on_screen(kAl));
        w.run(3);
        EXPECT_EQ(w.rewards, c.rewards);
        EXPECT_EQ(w.log->contains("AppLovin events go to the object named MainMenu"), c.warned);
    }
}

TEST(AppLovinHandler, ShowingTheBannerTwiceHidesAndShowsTheSameBannerAtTheTop) {
    AppLovinWorld w;
    sdk::NetworkProfile slow;
    slow.fill_rate = 1;
    slow.latency_seconds = 0.5;
    slow.show_seconds = 1;
    slow.finish_rate = 1;
    w.networks().set_profile(kAl, slow);  // a second load would show as a gap on screen
    w.start_adapter();
    // One second outlasts the 0.5 second load latency, so the start calls are finished before the
    // journal is cleared.
    w.run(1);
    w.journal().clear();

    w.al->show_banner();
    // The hide goes out even when no banner is up yet, so each request makes the same pair of
    // calls.
    EXPECT_EQ(w.operations(kAl), (Texts{"hideBanner", "showBanner"}));
    EXPECT_EQ(w.args_of(kAl, "showBanner"), (std::vector<Texts>{{"-40000", "-40000"}}));
    w.run(1);
    ASSERT_TRUE(w.sdk().banner_visible());

    w.al->show_banner();
    // Checked before any time passes: a fresh load would need 0.5 seconds and leave the banner
    // invisible here.
    EXPECT_TRUE(w.sdk().banner_visible()) << "the loaded banner again, no second load";
    w.run(1);
    EXPECT_TRUE(w.sdk().banner_visible());
    EXPECT_EQ(w.operations(kAl), (Texts{"hideBanner", "showBanner", "hideBanner", "showBanner"}));

    w.al->hidebanner();
    EXPECT_FALSE(w.sdk().banner_visible());
    // Time passes after the hide to show that no late load brings the banner back.
    w.run(1);
    EXPECT_FALSE(w.sdk().banner_visible());
}

TEST(AppLovinHandler, AFailedLoadAnswersNotReadyAndTheNextWalkAsksAgain) {
    struct Case {
        const char* name;
        bool video;
        const char* load;
    } cases[] = {{"interstitial", false, "preloadInterstitial"},
                 {"video", true, "loadRewardedVideo"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppLovinWorld w;
        w.set_order(0, "applovin");
        w.set_order(3, "applovin");
        // Uses up both loads of the first run, one per ad type, so the retry made by the first
        // walk is free to fill.
        w.force_loads({false, false});
        w.start_adapter();
        auto ready = [&] {
            return c.video ? w.al->rewarded_video_available() : w.al->interstitial_available();
        };
        auto walk = [&] {
            c.video ? w.mediation->show_rewarded_video() : w.mediation->show_interstitial(0);
        };
        EXPECT_FALSE(ready());

        walk();
        // One load is from the first run and one from the walk, which finds nothing ready, asks
        // again and shows nothing.
        EXPECT_EQ(w.calls(kAl, c.load), 2u);
        EXPECT_TRUE(w.networks().on_screen().empty());
        w.settle();
        EXPECT_TRUE(ready());
        // The retry has filled by now, so the same walk puts an ad on screen this time.
        walk();
        EXPECT_EQ(w.networks().on_screen().size(), 1u);
    }
}

}  // namespace
}  // namespace trio_test
