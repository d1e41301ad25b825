/*
 * Tests the StartApp adapter's load, retry and show cycle, and how the mediation controller uses
 * it as the last fallback. The first run prepares the listeners on Android and, with ads on,
 * requests one interstitial and one video. A failed interstitial load is retried until
 * interstitial_retries reaches 2, a successful one sets it back to 0, and the controller also
 * resets it before asking again. Rewarded videos are requested without a listener, so they play no
 * part in the adapter's state. Loads of both modes draw on one queue of forced outcomes, whose
 * order therefore matters.
 */
#include "ads/networks/startapp/startapp_handler.hpp"
#include "ironsource_startapp_unityads_world.hpp"

namespace rest_adapter_test {
namespace {

using ads::StartAppHandler;
namespace sa = sdk::startapp;

struct StartAppWorld : RestWorld {
    StartAppHandler* startapp = nullptr;

    // Loads of one mode ("1" interstitial, "4" rewarded video), in call order.
    std::size_t loads(const char* mode) {
        std::size_t n = 0;
        for (auto& a : args_of(kStartApp, "loadAd"))
            if (a.at(0) == mode) ++n;
        return n;
    }
    // The first run asks for an interstitial, then a video; retries come after both.
    StartAppHandler* start_adapter(const std::vector<bool>& interstitial_fills = {}) {
        // The first-run video is the second load, so a fill for it is inserted after the first
        // entry. {false, true} becomes miss, video fill, retry fill. An empty list queues nothing.
        for (std::size_t i = 0; i < interstitial_fills.size(); ++i) {
            networks().force_next_load(kStartApp, interstitial_fills[i]);
            if (i == 0) networks().force_next_load(kStartApp, true);
        }
        startapp = add<StartAppHandler>();
        settle();
        return startapp;
    }
};

TEST(StartAppHandler, AFailingInterstitialIsRetriedAtMostTwiceInARow) {
    // A fill on any attempt resets the counter, so {false, false, true} makes three requests and
    // ends at 0. Three misses also make three requests but leave the counter at 2, which stops
    // further retries.
    struct Case {
        std::vector<bool> fills;
        bool has_application_id;
        std::size_t requests;
        int attempts;
        bool available;
    } cases[] = {
        {{true}, true, 1, 0, true},
        {{false, true}, true, 2, 0, true},
        {{false, false, true}, true, 3, 0, true},
        {{false, false, false}, true, 3, 2, false},
        // Without the id in the settings store the SDK never starts and every load fails.
        {{}, false, 3, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        StartAppWorld w;
        // Emptied before the handler is added, so the SDK finds no id when the adapter first uses
        // it.
        if (!c.has_application_id) w.device().settings().set_string(sa::kSettingsKey, "");
        w.start_adapter(c.fills);
        // Long enough for a fourth request to show up if the limit did not hold.
        w.run(10);
        EXPECT_EQ(w.loads("1"), c.requests) << "nothing more until someone asks";
        EXPECT_EQ(w.startapp->interstitial_retries, c.attempts);
        EXPECT_EQ(w.startapp->interstitial_available, c.available);
        EXPECT_EQ(w.logged("Ad startappreceived"), c.available ? 1u : 0u);
        // Every request reports once, so the failures are the requests minus the one success: 3 -
        // 1 = 2 in the third row, 3 - 0 = 3 in the fourth.
        EXPECT_EQ(w.logged("Ad startappfailed to receive"), c.requests - (c.available ? 1 : 0));
    }
}

TEST(StartAppHandler, TheFallbackSequenceRearmsTheRetriesAndThenShowsTheInterstitial) {
    StartAppWorld w;
    // The first three outcomes fail the first run and both its retries. The other three serve the
    // controller's request and its two retries, of which the last fills.
    w.start_adapter({false, false, false, false, false, true});
    ASSERT_EQ(w.loads("1"), 3u);
    ASSERT_EQ(w.startapp->interstitial_retries, 2);

    w.mediation->show_interstitial(0);  // no order list: straight to the fallback
    // Checked before settle(): without this reset the counter would still be 2, and the new
    // request would get no retries.
    EXPECT_EQ(w.startapp->interstitial_retries, 0) << "reset by the controller";
    w.settle();
    EXPECT_EQ(w.loads("1"), 6u) << "one controller request and two retries";
    EXPECT_TRUE(w.startapp->interstitial_available);
    // The first call found nothing available, so it just asked for a load; the ad that arrives
    // later waits for the next call.
    EXPECT_EQ(w.calls(kStartApp, "showAd"), 0u);

    w.mediation->show_interstitial(0);
    EXPECT_EQ(w.calls(kStartApp, "showAd"), 1u);
    ASSERT_EQ(w.networks().on_screen().size(), 1u);
    EXPECT_EQ(w.networks().on_screen().front()->network(), kStartApp);
}

TEST(StartAppHandler, ShowingLoadsTheNextAtOnceAndTheFlagWaitsForThatLoad) {
    StartAppWorld w;
    // One fill for the first run, then four misses: one load started by each of the two shows
    // below, and two retries.
    w.start_adapter({true, false, false, false, false});
    ASSERT_TRUE(w.startapp->interstitial_available);

    w.startapp->show_interstitial();
    EXPECT_EQ(w.args_of(kStartApp, "showAd"), std::vector<Texts>{{"listener"}});
    EXPECT_EQ(w.loads("1"), 2u) << "the next load starts in the same call";
    EXPECT_TRUE(w.startapp->interstitial_available) << "not cleared by the show";
    EXPECT_EQ(w.startapp->interstitial_retries, 0);

    // The next load has not reported: the controller still counts StartApp as shown, and the
    // SDK, with nothing received, displays nothing more.
    EXPECT_TRUE(w.mediation->show_interstitial_on("startapp"));
    EXPECT_EQ(w.calls(kStartApp, "showAd"), 2u);
    EXPECT_EQ(w.networks().on_screen().size(), 1u);

    w.settle();
    EXPECT_EQ(w.logged("Ad startappInstDisplayed"), 1u);
    EXPECT_FALSE(w.startapp->interstitial_available) << "cleared once the next loads failed";
    // 1 first-run load + 2 from the shows + 2 retries = 5. The two failing chains share one
    // counter, so they get two retries between them and not two each.
    EXPECT_EQ(w.loads("1"), 5u) << "two shows, then retries up to the shared limit";
    EXPECT_EQ(w.startapp->interstitial_retries, 2);

    // The click comes while the ad is still on screen; after finishing there would be nothing left
    // to click.
    ASSERT_TRUE(sa::startapp(w.world()).click_on_screen());
    w.settle();
    EXPECT_EQ(w.logged("Ad startappInstClicked"), 1u);
    ASSERT_TRUE(w.networks().finish_on_screen(kStartApp));
    w.settle();
    EXPECT_EQ(w.logged("Ad startappInstHidden"), 1u);
    EXPECT_EQ(w.rewards, 0);
}

TEST(StartAppHandler, TheFirstRunPreparesOnlyOnAndroidAndLoadsOnlyWithAdsOn) {
    struct Case {
        device::RuntimePlatform platform;
        bool ads_removed;
        bool listeners;
        std::size_t loads_each;
    } cases[] = {
        {device::RuntimePlatform::Android, false, true, 1},
        {device::RuntimePlatform::Android, true, true, 0},
        {device::RuntimePlatform::Other, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        StartAppWorld w;
        // Platform and purchase state are set before the handler exists, because its first run
        // decides from them.
        w.device().set_platform(c.platform);
        w.config().ads_removed_by_purchase = c.ads_removed;
        w.startapp = w.add<StartAppHandler>();
        EXPECT_EQ(StartAppHandler::instance, w.startapp) << "published at creation";
        w.settle();
        // Both listeners are prepared together, and purchased ad removal does not prevent it; it
        // only suppresses the automatic loads.
        EXPECT_EQ(w.startapp->load_listener != nullptr, c.listeners);
        EXPECT_EQ(w.startapp->display_listener != nullptr, c.listeners);
        EXPECT_EQ(w.loads("1"), c.loads_each);
        EXPECT_EQ(w.loads("4"), c.loads_each);
        // The total equals the two counted modes, one load each or none, so a request in some
        // third mode would break the equality.
        EXPECT_EQ(w.args_of(kStartApp, "loadAd").size(), 2 * c.loads_each) << "no other mode";

        // An explicit request is not blocked by ad removal: the second row made no loads at
        // start-up, yet becomes available here.
        w.startapp->request_interstitial();
        w.settle();
        EXPECT_EQ(w.startapp->interstitial_available, c.listeners)
            << "later requests work wherever the adapter is prepared, and only there";
        if (!c.listeners) {
            EXPECT_EQ(w.calls(kStartApp, "loadAd"), 0u);
            EXPECT_TRUE(w.log->contains("StartApp: adapter not ready"));
        }
    }
}

// Rewarded videos are left inert: requested as the mediation contract says, never shown,
// never rewarded, and they never disturb the interstitial.
TEST(StartAppHandler, RewardedVideosAreRequestedButNeverShownOrRewarded) {
    StartAppWorld w;
    w.start_adapter({true});
    w.mediation->show_rewarded_video();  // an empty rewarded order ends at StartApp
    w.startapp->show_rewarded_video();
    w.settle();
    // The first argument is the mode, the second tells whether a listener was passed. The first
    // run accounts for one entry of each mode, and the two show calls above add the other two
    // video loads.
    EXPECT_EQ(w.args_of(kStartApp, "loadAd"),
              (std::vector<Texts>{{"1", "listener"}, {"4", "none"}, {"4", "none"}, {"4", "none"}}));
    EXPECT_EQ(w.calls(kStartApp, "showAd"), 0u);
    // With no listener on the video loads, no result comes back to change these fields, so they
    // keep their initial values.
    EXPECT_FALSE(w.startapp->rewarded_video_ready);
    EXPECT_FALSE(w.startapp->video_completed);
    EXPECT_EQ(w.startapp->video_attempts, 0);

    // The interstitial from the first run must still be held by the SDK after three later video
    // loads.
    w.startapp->show_interstitial();
    ASSERT_EQ(w.networks().on_screen().size(), 1u);
    EXPECT_EQ(w.networks().on_screen().front()->kind(), sdk::AdSlot::Kind::Interstitial)
        << "the received videos did not replace the interstitial";
    w.networks().finish_on_screen(kStartApp);
    // Leaves time for a late reward to be raised before the count is checked.
    w.run(2);
    EXPECT_EQ(w.rewards, 0);
}

}  // namespace
}  // namespace rest_adapter_test
