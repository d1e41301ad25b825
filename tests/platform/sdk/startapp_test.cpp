#include "platform/sdk/startapp.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "phone.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/sdk/journal.hpp"
#include "scratch.hpp"

namespace {

namespace sa = sdk::startapp;
using Strings = std::vector<std::string>;

struct Loads : sa::AdEventListener {
    // Borrowed, not owned: the list must outlive the listener.
    Strings* log;
    explicit Loads(Strings* l) : log(l) {}
    void ad_received() override { log->push_back("received"); }
    void ad_failed_to_receive(const std::string& e) override { log->push_back("failed:" + e); }
};

struct Display : sa::AdDisplayListener {
    Strings* log;
    explicit Display(Strings* l) : log(l) {}
    void ad_hidden() override { log->push_back("hidden"); }
    void ad_displayed() override { log->push_back("displayed"); }
    void ad_clicked() override { log->push_back("clicked"); }
};

struct Video : sa::VideoListener {
    Strings* log;
    explicit Video(Strings* l) : log(l) {}
    void video_completed() override { log->push_back("completed"); }
};

struct StartAppSdk : ::testing::Test, testsupport::Phone {
    sdk::AdNetworks& hub = world.service<sdk::AdNetworks>();
    // Declared before the listeners that take its address, so it is built before them and
    // destroyed after them.
    Strings heard;
    Loads loads{&heard};
    Display display{&heard};
    Video video{&heard};

    void SetUp() override {
        hub.set_profile("startapp", {1.0, 0.5, 3.0, 1.0});
        // With the id in place a test can load straight away, without any init call.
        dev.settings().set_string(sa::kSettingsKey, "205489527");
    }
    Strings take() { return std::exchange(heard, {}); }
};

TEST_F(StartAppSdk, StartsItselfFromTheSettingsStoreOnceTheIdIsThere) {
    // Undoes what SetUp() stored, so the first load finds no id and the sdk stays unstarted.
    dev.settings().delete_key(sa::kSettingsKey);
    sa::FullScreenAd ad(world);
    ad.load_ad(sa::AdMode::Automatic, &loads);
    EXPECT_TRUE(heard.empty());
    world.run_for(1);
    EXPECT_EQ(take(), Strings{"failed:empty ad unit id"});
    EXPECT_FALSE(sa::startapp(world).started());

    dev.settings().set_string(sa::kSettingsKey, "205489527");
    // The same ad object recovers: the store is read again at this load, so the id written just
    // above is picked up.
    ad.load_ad(sa::AdMode::Automatic, &loads);
    world.run_for(1);
    EXPECT_EQ(take(), Strings{"received"});
    EXPECT_EQ(sa::startapp(world).application_id(), "205489527");
    auto& journal = world.service<sdk::Journal>();
    EXPECT_EQ(journal.count("startapp", "init"), 1u);
    // The load is journaled with its mode as a number and with whether a listener was given;
    // compare "4" and "none" in the rewarded video test.
    EXPECT_EQ(journal.for_network("startapp").back().args, (Strings{"1", "listener"}));
}

TEST_F(StartAppSdk, EveryLoadRequestGetsExactlyOneResultEvenWhenTheyOverlap) {
    sa::FullScreenAd ad(world);
    for (bool fill : {false, true, false}) {
        // Queues one outcome per request, and the answers keep the order of the calls although no
        // time passes between them.
        hub.force_next_load("startapp", fill);
        ad.load_ad(sa::AdMode::Automatic, &loads);
    }
    world.run_for(2);
    EXPECT_EQ(take(), (Strings{"failed:no fill", "received", "failed:no fill"}));
    EXPECT_TRUE(ad.loaded()) << "a later failure does not take away the ad received";
}

// The adapter's way: retry from inside the failure callback, at most twice.
struct Retrying : sa::AdEventListener {
    sa::FullScreenAd& ad;
    // Counts the retries, not the first load, so the total of loads is one higher.
    int attempts = 0;
    int results = 0;
    explicit Retrying(sa::FullScreenAd& a) : ad(a) {}
    void ad_received() override { ++results; }
    void ad_failed_to_receive(const std::string&) override {
        ++results;
        // With three misses: the first failure finds 0 and retries, the second finds 1 and
        // retries, the third finds 2 and stops. That makes three results from three loads.
        if (attempts <= 1) {
            ++attempts;
            ad.load_ad(sa::AdMode::Automatic, this);
        }
    }
};

TEST_F(StartAppSdk, ListenerMayLoadAgainFromInsideItsFailure) {
    sa::FullScreenAd ad(world);
    Retrying retrying(ad);
    // One miss for the first load and one for each of the two retries.
    for (int i = 0; i < 3; ++i) hub.force_next_load("startapp", false);
    ad.load_ad(sa::AdMode::Automatic, &retrying);
    world.run_for(5);
    EXPECT_EQ(retrying.results, 3);
    EXPECT_EQ(world.service<sdk::Journal>().count("startapp", "loadAd"), 3u);
}

TEST_F(StartAppSdk, ShownAdReportsDisplayedClickedHiddenAndIsShownOnce) {
    sa::FullScreenAd ad(world);
    EXPECT_FALSE(ad.show_ad(&display)) << "nothing loaded";
    ad.load_ad(sa::AdMode::Automatic, &loads);
    world.run_for(1);
    ASSERT_TRUE(ad.show_ad(&display));
    // The first show has already used the ad, even though no frame has passed since.
    EXPECT_FALSE(ad.show_ad(&display));
    // Gives the ad a frame to come on screen, since a click needs something displayed to land on.
    world.tick();
    EXPECT_TRUE(sa::startapp(world).click_on_screen());
    world.run_for(3.1);
    EXPECT_EQ(take(), (Strings{"received", "displayed", "clicked", "hidden"}));
    EXPECT_FALSE(sa::startapp(world).click_on_screen());
    EXPECT_FALSE(ad.loaded());
}

TEST_F(StartAppSdk, RewardedVideoModeReportsCompletionOnlyWhenWatchedToTheEnd) {
    const std::vector<std::pair<sdk::ShowResult, Strings>> cases = {
        {sdk::ShowResult::Finished, {"displayed", "completed", "hidden"}},
        {sdk::ShowResult::Skipped, {"displayed", "hidden"}},
    };
    sa::FullScreenAd ad(world);
    // Set once on the ad and still in force for the second load and show.
    ad.set_video_listener(&video);
    for (auto& [result, expected] : cases) {
        // No load listener is passed, so "received" is absent from the expected lists and the
        // journal says "none".
        ad.load_ad(sa::AdMode::RewardedVideo);
        world.run_for(1);
        hub.force_next_show("startapp", result);
        ASSERT_TRUE(ad.show_ad(&display));
        world.run_for(3.1);
        EXPECT_EQ(take(), expected);
    }
    for (auto& e : world.service<sdk::Journal>().for_network("startapp"))
        if (e.operation == "loadAd") {
            EXPECT_EQ(e.args, (Strings{"4", "none"}));
        }
}

TEST_F(StartAppSdk, ListenersAndAdsGoneWithCallbacksPendingAreNotCalled) {
    sa::FullScreenAd ad(world);
    auto gone_loads = std::make_unique<Loads>(&heard);
    ad.load_ad(sa::AdMode::Automatic, gone_loads.get());
    // Destroys the listener while the answer is pending; the load must go on without calling it.
    gone_loads.reset();
    world.run_for(1);
    ASSERT_TRUE(ad.loaded()) << "the ad itself still arrives";

    auto gone_display = std::make_unique<Display>(&heard);
    ad.show_ad(gone_display.get());
    gone_display.reset();
    // Runs past the end of the show, so both the display and the hiding fall due with their
    // listener gone.
    world.run_for(3.1);

    auto short_lived = std::make_unique<sa::FullScreenAd>(world);
    short_lived->load_ad(sa::AdMode::Automatic, &loads);
    // The reverse case: here the listener lives and the ad goes, and its pending answer must go
    // with it.
    short_lived.reset();
    world.run_for(1);
    // One check for all three cases, since nothing was taken from the list along the way.
    EXPECT_TRUE(heard.empty());
}

TEST_F(StartAppSdk, SplashIsShownBySdkOnlyOnceStartedAndNotTwiceAtATime) {
    auto& sdk = sa::startapp(world);
    dev.settings().delete_key(sa::kSettingsKey);
    sdk.show_splash();
    world.run_for(1);
    EXPECT_FALSE(sdk.splash_on_screen());

    dev.settings().set_string(sa::kSettingsKey, "205489527");
    sdk.show_splash();
    // Asked for while the first splash is pending, so it must not add a second; the hub's count of
    // one below confirms it.
    sdk.show_splash();
    world.run_for(1);
    EXPECT_TRUE(sdk.splash_on_screen());
    EXPECT_EQ(hub.on_screen().size(), 1u);
    EXPECT_FALSE(sdk.click_on_screen()) << "the splash has no listener";
    // Four seconds after the request, the splash has loaded and run its time.
    world.run_for(3);
    EXPECT_FALSE(sdk.splash_on_screen());
    // All three requests are journaled, including the one without an id and the repeated one.
    EXPECT_EQ(world.service<sdk::Journal>().count("startapp", "showSplash"), 3u);
}

}  // namespace
