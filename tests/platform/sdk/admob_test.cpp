/*
 * Tests the AdMob front end: banner views, interstitials and the rewarded video shared by a world.
 * watch() turns an ad's events into text, so a whole life cycle is compared as one list, and the
 * hub forces outcomes or ends a show early. Calls take effect on later frames, apart from state
 * such as banner visibility that changes at once. Many cases release or replace an ad inside its
 * own handlers, because callers do so, and the last test pins the journal's record of calls.
 */
#include "platform/sdk/admob.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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

using sdk::admob::AdPosition;
using sdk::admob::AdRequest;
using sdk::admob::AdSize;
using sdk::admob::BannerView;
using sdk::admob::InterstitialAd;
using sdk::admob::RewardBasedVideoAd;
using Events = std::vector<std::string>;

// A request with nothing set; these tests do not depend on its contents.
AdRequest request() {
    return AdRequest::Builder().build();
}

// Every event the ad raises, in order, as text.
template <class Ad>
void watch(Ad& ad, Events& out) {
    // The handlers keep a reference to out, so it must outlive the ad or the handlers must be
    // removed first.
    ad.loaded.add([&out] { out.push_back("loaded"); });
    ad.failed_to_load.add([&out](const std::string& m) { out.push_back("failed:" + m); });
    ad.opening.add([&out] { out.push_back("opening"); });
    ad.closed.add([&out] { out.push_back("closed"); });
    ad.left_application.add([&out] { out.push_back("left_application"); });
    // Only the rewarded video has this event; the check is made at compile time, so the one
    // template also serves banners and interstitials.
    if constexpr (requires { ad.rewarded; }) {
        ad.started.add([&out] { out.push_back("started"); });
        ad.rewarded.add([&out](const std::string& type, double amount) {
            // The amount is cut to a whole number, so 5.0 gold reads as rewarded:gold:5.
            out.push_back("rewarded:" + type + ":" + std::to_string(static_cast<int>(amount)));
        });
    }
}

// Needed where the events list dies before the shared video does. It clears the lists completely,
// including handlers added by others.
void unwatch(RewardBasedVideoAd& video) {
    video.loaded.clear();
    video.failed_to_load.clear();
    video.opening.clear();
    video.started.clear();
    video.closed.clear();
    video.rewarded.clear();
    video.left_application.clear();
}

// Phone is constructed before the members, so world exists when hub is fetched from it.
struct AdMob : ::testing::Test, testsupport::Phone {
    sdk::AdNetworks& hub = world.service<sdk::AdNetworks>();
    Events events;

    // Always fills after half a second; a full-screen ad stays three seconds; videos finish.
    void SetUp() override { hub.set_profile("admob", {1.0, 0.5, 3.0, 1.0}); }

    // Names of the journaled admob calls in the order they were made, without their arguments.
    std::vector<std::string> operations() {
        std::vector<std::string> ops;
        for (auto& e : world.service<sdk::Journal>().for_network("admob"))
            ops.push_back(e.operation);
        return ops;
    }
};

// ---- banner views ---------------------------------------------------------------------------

TEST_F(AdMob, BannerLoadsOnceThenShowsItselfAndShowHideActAtOnce) {
    BannerView view(world, "rec-unit", AdSize::banner(), AdPosition::Top);
    watch(view, events);
    view.load(request());
    EXPECT_TRUE(events.empty()) << "never inside the call";
    // Still 0.1 short of the load latency; the next 0.2 seconds go past it.
    world.run_for(0.4);
    EXPECT_FALSE(view.visible());
    world.run_for(0.2);
    EXPECT_EQ(events, Events{"loaded"});
    // No show() was called: a banner appears by itself once its ad is in.
    EXPECT_TRUE(view.visible());

    view.hide();
    EXPECT_FALSE(view.visible());
    view.show();
    EXPECT_TRUE(view.visible());

    // A second load would report again within this second if it were not ignored.
    view.load(request());
    world.run_for(1);
    EXPECT_EQ(events, Events{"loaded"}) << "a view loads once";
}

TEST_F(AdMob, BannerHiddenBeforeOrAsItsAdArrivesStaysHidden) {
    struct Case {
        const char* name;
        bool hide_while_loading;
        bool hide_in_loaded_handler;
    };
    for (const Case& c :
         {Case{"while loading", true, false}, Case{"in the loaded handler", false, true}}) {
        SCOPED_TRACE(c.name);
        BannerView rect(world, "rec-unit", AdSize::medium_rectangle(), AdPosition::BottomLeft);
        bool loaded = false;
        // The view shows itself on arrival, so a hide made in this handler must not be undone by
        // that step.
        rect.loaded.add([&] {
            loaded = true;
            if (c.hide_in_loaded_handler) rect.hide();
        });
        rect.load(request());
        // There is nothing to hide yet, so the view has to remember the wish until its ad arrives.
        if (c.hide_while_loading) rect.hide();
        world.run_for(1);
        // Without this, a banner that never loaded would pass the visibility check below.
        ASSERT_TRUE(loaded);
        EXPECT_FALSE(rect.visible());
        rect.show();
        EXPECT_TRUE(rect.visible());
    }
}

TEST_F(AdMob, TappingAVisibleBannerOpensLeavesAndReturnsOnTheFrameLoop) {
    BannerView view(world, "rec-unit", AdSize::banner(), AdPosition::Top);
    watch(view, events);
    // If this tap were kept for later, opening would turn up in the lists below.
    view.simulate_click();  // nothing on screen yet
    view.load(request());
    world.run_for(1);
    view.simulate_click();
    // The tap has been made but raises nothing until the next frame.
    EXPECT_EQ(events, Events{"loaded"});
    world.tick();
    EXPECT_EQ(events, (Events{"loaded", "opening", "left_application", "closed"}));

    events.clear();
    view.hide();
    view.simulate_click();
    world.run_for(0.1);
    EXPECT_TRUE(events.empty()) << "a hidden banner cannot be tapped";
}

TEST_F(AdMob, BannerMisuseIsHarmless) {
    struct Case {
        const char* name;
        // Takes the owning pointer by reference, so that a case can release the view as well as
        // use it.
        std::function<void(std::unique_ptr<BannerView>&)> act;
        Events expected;
    };
    const std::vector<Case> cases = {
        {"destroyed, then used and destroyed again",
         [](auto& v) {
             // The view object still exists after destroy, so the calls that follow must be
             // accepted and do nothing.
             v->destroy();
             v->load(request());
             v->show();
             v->hide();
             v->destroy();
         },
         {}},
        {"destroyed while loading",
         [](auto& v) {
             v->load(request());
             v->destroy();
         },
         {}},
        {"released while loading",
         [](auto& v) {
             v->load(request());
             v.reset();
         },
         {}},
        {"released by its own loaded handler",
         [](auto& v) {
             // Releases the view while it is raising this event. The watch handler was added
             // earlier, so "loaded" is already noted.
             v->loaded.add([&v] { v.reset(); });
             v->load(request());
         },
         {"loaded"}},
        {"released by its own tap handler",
         [this](auto& v) {
             v->load(request());
             world.run_for(1);
             // The view is gone after opening, so the left_application and closed that normally
             // follow a tap must not arrive.
             v->opening.add([&v] { v.reset(); });
             v->simulate_click();
         },
         {"loaded", "opening"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before view, so the list outlives the handlers that write to it.
        Events seen;
        auto view =
            std::make_unique<BannerView>(world, "rec-unit", AdSize::banner(), AdPosition::Top);
        watch(*view, seen);
        c.act(view);
        world.run_for(1);
        EXPECT_EQ(seen, c.expected);
        // The cases that release the view leave a null pointer here.
        if (view) {
            EXPECT_FALSE(view->visible());
        }
    }
}

// ---- load failures, all ad kinds ------------------------------------------------------------

TEST_F(AdMob, FailedLoadsReportTheNetworkMessageThroughTheFailureEvent) {
    struct Case {
        const char* name;
        std::string unit;
        bool force_no_fill;
        std::string expected;
    };
    for (const Case& c : {Case{"empty unit id", "", false, "failed:empty ad unit id"},
                          Case{"no fill", "unit", true, "failed:no fill"}}) {
        SCOPED_TRACE(c.name);
        if (c.force_no_fill)
            for (int i = 0; i < 3; ++i) hub.force_next_load("admob", false);
        Events banner, interstitial, video;
        BannerView view(world, c.unit, AdSize::banner(), AdPosition::Top);
        InterstitialAd ad(world, c.unit);
        auto& rewarded = RewardBasedVideoAd::instance(world);
        watch(view, banner);
        watch(ad, interstitial);
        watch(rewarded, video);
        view.load(request());
        ad.load(request());
        // The video takes its unit id at load, while the other two take theirs when constructed.
        rewarded.load(request(), c.unit);
        EXPECT_TRUE(banner.empty() && interstitial.empty() && video.empty())
            << "never inside the call";
        world.run_for(1);
        EXPECT_EQ(banner, Events{c.expected});
        EXPECT_EQ(interstitial, Events{c.expected});
        EXPECT_EQ(video, Events{c.expected});
        EXPECT_FALSE(view.visible());
        EXPECT_FALSE(ad.is_loaded());
        EXPECT_FALSE(rewarded.is_loaded());
        // The video outlives this pass but the lists do not; handlers left in place would write
        // into a destroyed list on the next pass.
        unwatch(rewarded);
    }
}

// ---- interstitials --------------------------------------------------------------------------

TEST_F(AdMob, InterstitialShowsOnceUntilItsTimeIsUpOrItIsEndedEarly) {
    struct Case {
        const char* name;
        // Brings the show to its end, by time or through the hub.
        std::function<void()> end;
    };
    const std::vector<Case> cases = {
        {"show time over", [this] { world.run_for(3.1); }},
        {"finished on screen", [this] { EXPECT_TRUE(hub.finish_on_screen("admob")); }},
        {"skipped on screen", [this] { EXPECT_TRUE(hub.skip_on_screen("admob")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Events seen;
        InterstitialAd ad(world, "inter-unit");
        watch(ad, seen);
        // A show before loading must not be saved up: if it were, opening would follow the load
        // without another show.
        ad.show();  // not loaded yet: nothing
        ad.load(request());
        world.run_for(1);
        ASSERT_TRUE(ad.is_loaded());
        ad.show();
        EXPECT_EQ(seen, Events{"loaded"}) << "never inside the call";
        // The show asked for above reaches the screen on this frame.
        world.tick();
        EXPECT_TRUE(ad.on_screen());
        // Unlike on a banner, a tap here raises left_application alone, and the ad stays up until
        // its show ends.
        ad.simulate_click();
        world.tick();
        EXPECT_EQ(seen, (Events{"loaded", "opening", "left_application"}));
        c.end();
        // Gives the cases that end through the hub a frame in which to report the close.
        world.tick();
        EXPECT_EQ(seen, (Events{"loaded", "opening", "left_application", "closed"}));
        EXPECT_FALSE(ad.on_screen());
        ad.show();
        ad.load(request());
        // Another load and show would take 0.5 + 3 = 3.5 seconds, so four are enough to expose
        // one.
        world.run_for(4);
        EXPECT_EQ(seen.size(), 4u) << "loads once, shows once";
    }
}

// The caller's pattern: a fresh interstitial replaces the held one from inside that one's
// failure and opening handlers.
struct InterstitialHolder {
    explicit InterstitialHolder(engine::World& w) : world(w) {}
    engine::World& world;
    std::unique_ptr<InterstitialAd> ad;
    int requests = 0;
    int failures = 0;
    int loads = 0;

    // Makes a new ad and drops the one held before, even while that one is calling its handler.
    // The handlers capture the holder and not the ad, so they can go on using the holder after the
    // ad is gone; the holder itself must outlive its ad.
    void request_ad() {
        ++requests;
        // The new ad is built first; the assignment then destroys the old one.
        ad = std::make_unique<InterstitialAd>(world, "inter-unit");
        ad->loaded.add([this] { ++loads; });
        ad->failed_to_load.add([this](const std::string&) {
            // The first failure raises the count to 1 and retries; the second makes it 2 and
            // stops, so constant failure cannot loop.
            if (++failures <= 1) request_ad();
        });
        ad->opening.add([this] { request_ad(); });
        ad->load(request());
    }
};

TEST_F(AdMob, ReplacingAnInterstitialFromItsOwnHandlersIsSafe) {
    InterstitialHolder holder(world);
    // Two failures: one for the first request and one for its retry.
    hub.force_next_load("admob", false);
    hub.force_next_load("admob", false);
    holder.request_ad();
    world.run_for(2);
    EXPECT_EQ(holder.requests, 2) << "one retry from inside the failure handler";
    EXPECT_EQ(holder.failures, 2);

    // Third request, with no forced failure left, so it fills.
    holder.request_ad();
    world.run_for(1);
    ASSERT_EQ(holder.loads, 1);
    holder.ad->show();
    // The ad opens on this frame and its handler makes the fourth request, which releases the ad
    // on screen.
    world.tick();
    EXPECT_EQ(holder.requests, 4) << "replaced from inside its opening handler";
    EXPECT_TRUE(hub.on_screen().empty()) << "a released ad leaves the screen";
    world.run_for(1);
    // The replacement made during opening has loaded in its turn.
    EXPECT_EQ(holder.loads, 2);
    EXPECT_TRUE(holder.ad->is_loaded());
}

// ---- the shared rewarded video --------------------------------------------------------------

TEST_F(AdMob, TheRewardedVideoObjectIsOnePerWorld) {
    engine::World other;
    EXPECT_EQ(&RewardBasedVideoAd::instance(world), &RewardBasedVideoAd::instance(world));
    EXPECT_NE(&RewardBasedVideoAd::instance(world), &RewardBasedVideoAd::instance(other));
}

TEST_F(AdMob, AFinishedVideoRewardsThenClosesASkippedOneOnlyCloses) {
    struct Case {
        const char* name;
        // A result forced before the show; none leaves it to the profile, which lets videos
        // finish.
        std::optional<sdk::ShowResult> drawn;
        std::function<void()> end;
        // What must follow loaded, opening and started.
        Events tail;
    };
    auto time_over = [this] { world.run_for(3.1); };
    const std::vector<Case> cases = {
        {"watched to the end", std::nullopt, time_over, {"rewarded:gold:5", "closed"}},
        {"drawn as skipped", sdk::ShowResult::Skipped, time_over, {"closed"}},
        {"finished on screen",
         std::nullopt,
         [this] { hub.finish_on_screen("admob"); },
         {"rewarded:gold:5", "closed"}},
        {"skipped on screen", std::nullopt, [this] { hub.skip_on_screen("admob"); }, {"closed"}},
    };
    auto& video = RewardBasedVideoAd::instance(world);
    // Set once before the loop and still in force for the later videos.
    video.set_reward("gold", 5);
    watch(video, events);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same video and handlers serve all the rows, so earlier events have to go first.
        events.clear();
        video.load(request(), "video-unit");
        world.run_for(1);
        ASSERT_TRUE(video.is_loaded());
        // Has to come before show() to apply to this video.
        if (c.drawn) hub.force_next_show("admob", *c.drawn);
        video.show();
        // Spent as soon as show() returns, a frame before opening is raised.
        EXPECT_FALSE(video.is_loaded()) << "a shown video is spent";
        EXPECT_EQ(events, Events{"loaded"});
        // Opens the video, so the rows that end it on screen have something to end.
        world.tick();
        c.end();
        world.tick();
        Events expected{"loaded", "opening", "started"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(events, expected);
    }
    events.clear();
    video.show();
    world.run_for(4);
    EXPECT_TRUE(events.empty()) << "nothing loaded, nothing shown";
}

TEST_F(AdMob, TheNextVideoLoadsWhileThePreviousOneIsOnScreen) {
    auto& video = RewardBasedVideoAd::instance(world);
    int rewards = 0, loads = 0, closes = 0;
    video.rewarded.add([&](const std::string&, double) { ++rewards; });
    video.loaded.add([&] { ++loads; });
    video.closed.add([&] { ++closes; });
    // Works because show() has already spent the playing video, which leaves room for the next
    // load.
    video.opening.add([&] { video.load(request(), "video-unit"); });

    video.load(request(), "video-unit");
    video.load(request(), "video-unit");  // ignored: already loading
    world.run_for(1);
    EXPECT_EQ(loads, 1);
    video.load(request(), "video-unit");  // ignored: loaded and not shown
    // Round 1 opens the video and its preload fills within the first second, making 2 loads; the
    // next 2.5 seconds pass the 3-second show time, making 1 reward and 1 close. Round 2 shows
    // that preloaded video and reaches 3 loads.
    for (int round = 1; round <= 2; ++round) {
        video.show();
        world.run_for(1);
        EXPECT_EQ(loads, round + 1) << "preloaded while the video plays";
        // The preloaded video waits off screen, so only the playing one is listed.
        EXPECT_EQ(hub.on_screen().size(), 1u);
        // A tap in mid-play must not cost the reward or add a close.
        video.simulate_click();
        world.run_for(2.5);
        EXPECT_EQ(rewards, round);
        EXPECT_EQ(closes, round);
    }
}

struct RewardListener {
    int rewards = 0;
    // A member function, so that add and remove can name the same object and method.
    void on_reward(const std::string&, double) { ++rewards; }
};

TEST_F(AdMob, HandlersOnTheSharedVideoPileUpUnlessRemovedByIdentity) {
    struct Case {
        const char* name;
        bool remove_before_add;
        int rewards_per_video;
    };
    for (const Case& c :
         {Case{"added on every request", false, 2}, Case{"removed before adding", true, 1}}) {
        SCOPED_TRACE(c.name);
        auto& video = RewardBasedVideoAd::instance(world);
        RewardListener listener;
        for (int request_no = 0; request_no < 2; ++request_no) {
            // On the first pass there is nothing to remove, and the call simply has no effect.
            if (c.remove_before_add) video.rewarded.remove(&listener, &RewardListener::on_reward);
            // Adding the same pair twice registers it twice, so one finished video calls the
            // listener two times.
            video.rewarded.add(&listener, &RewardListener::on_reward);
        }
        video.load(request(), "video-unit");
        world.run_for(1);
        video.show();
        world.run_for(4);
        EXPECT_EQ(listener.rewards, c.rewards_per_video);

        // Removes the registrations until none is left. The listener lives for this pass only,
        // while the video keeps its handlers.
        while (video.rewarded.remove(&listener, &RewardListener::on_reward)) {
        }
        EXPECT_TRUE(video.rewarded.empty());
    }
}

// ---- journal --------------------------------------------------------------------------------

TEST_F(AdMob, EveryCallIsJournaledEvenWhenIgnored) {
    {
        // The block ends the view after two explicit destroys. The journal expects exactly those
        // two, so the destructor must not add a third.
        BannerView view(world, "rec-unit", AdSize::medium_rectangle(), AdPosition::BottomLeft);
        view.load(request());
        view.hide();
        view.show();
        view.destroy();
        view.destroy();
    }
    InterstitialAd ad(world, "inter-unit");
    // Not loaded yet, so nothing will be shown, but the call is still written down.
    ad.show();
    ad.load(request());
    ad.destroy();
    auto& video = RewardBasedVideoAd::instance(world);
    video.load(request(), "video-unit");
    // The load has had no time to finish, so this show is ignored as well.
    video.show();
    EXPECT_EQ(operations(),
              (std::vector<std::string>{
                  "createBannerView", "loadBanner", "hideBanner", "showBanner", "destroyBanner",
                  "destroyBanner", "createInterstitial", "showInterstitial", "loadInterstitial",
                  "destroyInterstitial", "getRewardBasedVideoAd", "loadRewardBasedVideo",
                  "showRewardBasedVideo"}));
    // The first admob entry is the banner's creation; size and position are journaled as
    // lower-case words.
    auto created = world.service<sdk::Journal>().for_network("admob").front();
    EXPECT_EQ(created.args,
              (std::vector<std::string>{"rec-unit", "medium_rectangle", "bottom_left"}));
}

}  // namespace
