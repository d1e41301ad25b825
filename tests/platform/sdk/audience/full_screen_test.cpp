/*
 * Takes ads through load, show, impression, click, close and dispose on a simulated hub and world
 * clock; the loading tests run over every ad kind, the others use mainly interstitials and
 * rewarded videos. Callbacks append to one shared events list, which tests clear between phases so
 * that a comparison covers only what came since. An ad loads once and shows once. The handle, the
 * object an ad is registered with and the ad on screen can end at different times, and several
 * tests separate them on purpose.
 */
#include "rig.hpp"

namespace audience_test {
namespace {

struct FullScreen : Rig {
    std::unique_ptr<fb::InterstitialAd> loaded_interstitial(const std::string& id = "unit-1") {
        auto ad = std::make_unique<fb::InterstitialAd>(world, id);
        ad->register_game_object(owner);
        ad->set_callbacks(common());
        ad->load();
        // Loads here take about half a second, so 0.6 is enough for the answer. The list is then
        // cleared, and callers see only what their show causes.
        world.run_for(0.6);
        events.clear();
        return ad;
    }
};

TEST_F(FullScreen, EveryKindAnswersItsLoadOnALaterFrame) {
    struct Case {
        const char* id;
        bool force_no_fill;
        // Time to wait after the first tick. An empty id needs no network answer, so its failure
        // is already there after that tick and the wait is 0.
        double latency;
        const char* event;
    } cases[] = {
        {"unit-1", false, 0.5, "loaded"},
        {"unit-1", true, 0.5, "failed:No fill"},
        {"", false, 0.0, "failed:Invalid placement id: empty"},
    };
    for (fb::AdKind kind : kAllKinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " " + c.event);
            events.clear();
            if (c.force_no_fill) hub.force_next_load(fb::kNetwork, false);
            auto ad = make(kind, c.id);
            ad->load();
            EXPECT_TRUE(events.empty()) << "never inside the call";
            world.tick();
            if (c.latency > 0) {
                EXPECT_TRUE(events.empty());
                world.run_for(c.latency);
            }
            EXPECT_EQ(events, Events{c.event});
            const bool filled = std::string(c.event) == "loaded";
            EXPECT_EQ(ad->loaded(), filled);
            // Native kinds report their media some time after loaded, so the extra second is
            // needed to see it: a filled native ad ends with loaded and media, any other case with
            // its single event.
            world.run_for(1);
            bool native = kind == fb::AdKind::NativeAd || kind == fb::AdKind::NativeBannerAd;
            Events expected = filled && native ? Events{c.event, "media"} : Events{c.event};
            EXPECT_EQ(events, expected);
        }
}

TEST_F(FullScreen, RegisteredAdsKeepLoadingWithoutTheirHandleButNotWithoutTheirObject) {
    enum class Drop { Handle, Object };
    struct Case {
        bool registered;
        Drop drop;
        bool delivered;
    } cases[] = {
        {true, Drop::Handle, true},    // the game replaced the handle: the load still reports
        {true, Drop::Object, false},   // the object it was registered with is gone
        {false, Drop::Handle, false},  // nothing keeps an unregistered ad going
    };
    for (fb::AdKind kind : kAllKinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " " + std::to_string(&c - cases));
            events.clear();
            engine::GameObject* holder = world.create_object("holder");
            auto ad = make(kind, "unit-1", false);
            if (c.registered) ad->register_game_object(holder);
            ad->load();
            // In the Object case the handle stays alive, yet nothing is delivered: once
            // registered, an ad depends on its object even while the game holds it.
            if (c.drop == Drop::Handle)
                ad.reset();
            else
                world.destroy(holder);
            world.run_for(1);
            // Only the first event is compared, because native kinds add media after loaded.
            EXPECT_EQ(!events.empty() && events.front() == "loaded", c.delivered);
            if (!c.delivered) {
                EXPECT_TRUE(events.empty());
            }
            // The Object case has destroyed the holder already. The flush completes the removal
            // before the next round creates another object of the same name.
            if (c.drop == Drop::Handle) world.destroy(holder);
            world.flush();
        }
}

TEST_F(FullScreen, TwoLoadsUnderWayBothReportAndTheNewestIsShown) {
    std::unique_ptr<fb::InterstitialAd> held;
    for (const char* tag : {"a:", "b:"}) {
        // The assignment drops the first handle one tick into its load; being registered with
        // owner, that ad still reports. The tag serves as unit id too, which identifies the ad on
        // screen below.
        held = std::make_unique<fb::InterstitialAd>(world, tag);
        held->register_game_object(owner);
        held->set_callbacks(common(tag));
        held->load();
        world.tick();
    }
    world.run_for(1);
    EXPECT_EQ(events, (Events{"a:loaded", "b:loaded"}));
    ASSERT_TRUE(held->show());
    EXPECT_EQ(hub.on_screen().size(), 1u);
    EXPECT_EQ(hub.on_screen().front()->unit_id(), "b:");
}

TEST_F(FullScreen, InterstitialShowsOnceWithItsImpressionAfterTheShow) {
    auto ad = loaded_interstitial();
    EXPECT_FALSE(ad->simulate_click()) << "not on screen yet";
    ASSERT_TRUE(ad->show());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(ad->showing());
    world.tick();
    EXPECT_EQ(events, Events{"impression"});
    EXPECT_TRUE(ad->simulate_click());
    world.tick();
    EXPECT_EQ(events, (Events{"impression", "clicked"}));
    EXPECT_FALSE(ad->show()) << "shown once";

    world.set_time_scale(0);  // the game halts; the ad runs on in real time
    world.run_for(3.1);
    EXPECT_TRUE(hub.on_screen().empty());
    EXPECT_EQ(events, (Events{"impression", "clicked"})) << "no close callback for interstitials";
    // The journal holds two shows, since the refused second one is recorded as well.
    EXPECT_EQ(
        calls(),
        (std::vector<std::string>{
            "createInterstitial unit-1", "registerInterstitial unit-1 ads",
            "setCallbacksInterstitial unit-1 loaded failed impression_logged clicked",
            "loadInterstitial unit-1", "showInterstitial unit-1", "showInterstitial unit-1"}));
}

TEST_F(FullScreen, ShownAdStaysOnScreenWhileTheGameLoadsTheNextOne) {
    auto ad = loaded_interstitial("first");
    ASSERT_TRUE(ad->show());
    // Replaces the handle of an ad that is on screen; the ad itself goes on.
    ad = std::make_unique<fb::InterstitialAd>(world, "second");
    ad->register_game_object(owner);
    ad->set_callbacks(common());
    ad->load();
    world.run_for(1);
    ASSERT_EQ(hub.on_screen().size(), 1u);
    EXPECT_EQ(hub.on_screen().front()->unit_id(), "first");
    // The impression belongs to the first ad, whose callbacks still run without its handle, and
    // loaded belongs to the second.
    EXPECT_EQ(events, (Events{"impression", "loaded"}));
    // Together with the second before, this makes 3.5 seconds since the show, enough for the first
    // ad to end and leave the screen to the next.
    world.run_for(2.5);
    EXPECT_TRUE(hub.on_screen().empty());
    EXPECT_TRUE(ad->show());
}

TEST_F(FullScreen, RewardedVideoCompletesOnlyWhenWatchedToTheEnd) {
    struct Case {
        sdk::ShowResult result;
        Events events;
    } cases[] = {
        {sdk::ShowResult::Finished, {"impression", "completed", "closed"}},
        {sdk::ShowResult::Skipped, {"impression", "closed"}},
    };
    for (const Case& c : cases) {
        events.clear();
        auto ad = std::static_pointer_cast<fb::RewardedVideoAd>(make(fb::AdKind::RewardedVideo));
        ad->load();
        world.run_for(1);
        // Drops the loaded event, so the expected lists can start at the show.
        events.clear();
        hub.force_next_show(fb::kNetwork, c.result);
        ASSERT_TRUE(ad->show());
        // The show lasts about three seconds: at 2 it still runs, at 3.1 it has closed. A skipped
        // ad stays equally long and differs only in lacking completed.
        world.run_for(2);
        EXPECT_EQ(events, Events{"impression"}) << "still on screen";
        world.run_for(1.1);
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(ad->showing());
    }
}

TEST_F(FullScreen, MisuseIsJournaledAndIgnored) {
    auto ad = std::make_unique<fb::InterstitialAd>(world, "unit-1");
    ad->set_callbacks(common());
    EXPECT_FALSE(ad->show()) << "before load";
    ad->load();
    ad->load();
    world.run_for(1);
    EXPECT_EQ(events, Events{"loaded"}) << "an ad loads once";

    ASSERT_TRUE(ad->show());
    // Dispose comes before the next tick, so even the impression of the successful show is never
    // reported.
    ad->dispose();
    world.run_for(4);
    EXPECT_TRUE(hub.on_screen().empty()) << "a disposed ad leaves the screen";
    EXPECT_EQ(events, Events{"loaded"});
    ad->dispose();
    ad->load();
    EXPECT_FALSE(ad->show());
    EXPECT_FALSE(ad->simulate_click());
    EXPECT_FALSE(ad->simulate_impression());
    world.run_for(1);
    EXPECT_EQ(events, Events{"loaded"});
    EXPECT_EQ(journal.count(fb::kNetwork, "disposeInterstitial"), 2u);
    // The three shows are the one before the load, the successful one and the one after dispose;
    // refused calls count.
    EXPECT_EQ(journal.count(fb::kNetwork, "showInterstitial"), 3u);
}

TEST_F(FullScreen, HandlersMayDropTheirAd) {
    // The game replaces its ad from inside the ad's own callbacks.
    std::unique_ptr<fb::RewardedVideoAd> ad =
        std::make_unique<fb::RewardedVideoAd>(world, "unit-1");
    fb::RewardedVideoCallbacks c;
    // Shows the ad from inside its own loaded callback, so load is the only call the test makes on
    // it.
    c.loaded = [&] { ad->show(); };
    c.completed = [&] {
        events.push_back("completed");
        // Destroys the handle while one of its callbacks is running. The closed event is still
        // expected afterwards, so the ad's callbacks must outlast the handle.
        ad.reset();
    };
    c.closed = [&] { events.push_back("closed"); };
    ad->set_callbacks(c);
    ad->load();
    // Forced before time advances, because the show happens inside run_for, as soon as the load
    // answers.
    hub.force_next_show(fb::kNetwork, sdk::ShowResult::Finished);
    world.run_for(5);
    EXPECT_EQ(events, (Events{"completed", "closed"}));
    EXPECT_EQ(ad, nullptr);
}

TEST_F(FullScreen, WorldMayEndWhileAdsAreUnderWay) {
    // A world of its own can be ended in mid-test while the rig's world stays intact.
    auto other = std::make_unique<engine::World>(engine::WorldConfig{{}, nullptr, &dev});
    engine::GameObject* keeper = other->create_object("keeper");
    auto shown = std::make_unique<fb::InterstitialAd>(*other, "shown");
    shown->register_game_object(keeper);
    shown->load();
    other->run_for(1);
    ASSERT_TRUE(shown->show());
    // Both handles are dropped while their ads are busy, one on screen and one loading. Registered
    // with keeper, the ads are left to the SDK when the world ends.
    shown.reset();
    auto loading = std::make_unique<fb::NativeAd>(*other, "loading");
    loading->register_game_object(keeper);
    loading->load();
    loading.reset();
    other->tick();
    other.reset();  // the ads the SDK still kept go with their world
}

}  // namespace
}  // namespace audience_test
