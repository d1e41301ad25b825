/*
 * Checks the start-up interstitial that config().show_startappadd() launches, by comparing the
 * calls journalled by simulated ad networks with the captured log. Each test queues load outcomes
 * first, because the loads consume them in order, then triggers the ad and advances simulated time
 * until the chain has settled. The expected path is inter-1, inter-2, inter-3, moving on after
 * each failed load, and then a single StartApp request. The flags that record this progress live
 * on the configuration object, so a new world is needed wherever a test wants to begin at inter-1.
 */
#include "ads/networks/audience/startup_interstitial.hpp"

#include "ads/networks/audience/audience_interstitial_handler.hpp"
#include "audience_fixture.hpp"

namespace audience_adapter_test {
namespace {

constexpr const char* kStartApp = "startapp";

struct Startup : AudienceWorld {
    // Stored before any request, since the StartApp fallback depends on an application id in the
    // settings.
    Startup() { device().settings().set_string(sdk::startapp::kSettingsKey, "sa-1"); }

    // What the controller's delayed call does 1.5 s after the packaged document.
    void show() {
        config().show_startappadd();
        // One second is enough for the whole failover chain to report, so callers can check shows
        // right after this returns.
        run(1);
    }
    std::size_t startapp_loads() { return journal().count(kStartApp, "loadAd"); }
};

TEST(StartupInterstitial, EachPlacementIsTriedOnceThenStartAppIsAskedOnce) {
    struct Case {
        std::vector<bool> fills;
        bool ads_removed;  // not consulted: the start-up ad runs anyway
        Texts loads;
        Texts shown;
        std::size_t startapp_loads;
    } cases[] = {
        {{true}, false, {"inter-1"}, {"inter-1"}, 0},
        {{true}, true, {"inter-1"}, {"inter-1"}, 0},
        {{false, true}, false, {"inter-1", "inter-2"}, {"inter-2"}, 0},
        {{false, false, true}, false, {"inter-1", "inter-2", "inter-3"}, {"inter-3"}, 0},
        {{false, false, false}, false, {"inter-1", "inter-2", "inter-3"}, {}, 1},
    };
    // The case index, found by pointer subtraction, identifies a failing row in the trace.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        Startup w;
        w.config().ads_removed_by_purchase = c.ads_removed;
        // One outcome per expected load: {false, true} makes inter-1 fail and inter-2 fill.
        w.force_loads(c.fills);
        w.show();
        // Extra time in which an unwanted retry or second show would appear in the counts below.
        w.run(3);
        EXPECT_EQ(w.placements("loadInterstitial"), c.loads);
        EXPECT_EQ(w.placements("showInterstitial"), c.shown);
        EXPECT_EQ(w.startapp_loads(), c.startapp_loads);
        EXPECT_EQ(w.logged("Interstitial ad fb loaded."), !c.shown.empty());
        // Every load that did not lead to a show must have logged one failure: 3 - 1 = 2 when
        // inter-3 fills, 3 - 0 = 3 when nothing does.
        EXPECT_EQ(w.log->count("Interstitial ad fb failed to load with error: No fill"),
                  c.loads.size() - c.shown.size());
    }
}

TEST(StartupInterstitial, TheStartAppFallbackShowsWhatItReceivesAndOnlyLogsAFailure) {
    struct Case {
        bool fills;
        Texts lines;
    } cases[] = {
        {true, {"Ad received", "Ad Displayed", "Ad Hidden"}},
        {false, {"Ad failed to receive"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fills);
        Startup w;
        // Three misses use up the placements; the StartApp outcome is queued under its own network
        // name and does not mix with them.
        w.force_loads({false, false, false});
        w.force_loads({c.fills}, kStartApp);
        w.show();
        EXPECT_EQ(w.journal().count(kStartApp, "showAd"), c.fills ? 1u : 0u);
        // The result is ignored because in the failing case nothing is on screen to finish.
        w.networks().finish_on_screen(kStartApp);
        w.run(1);
        // Matching "Ad " at position 0 keeps the fallback's lines and drops those that start with
        // "Interstitial ad".
        Texts lines;
        for (auto& l : w.log->lines())
            if (l.rfind("Ad ", 0) == 0) lines.push_back(l);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(w.placements("loadAd", kStartApp), Texts{"1"}) << "one automatic-mode request";
        EXPECT_EQ(w.placements("loadInterstitial").size(), 3u) << "nothing more after StartApp";
    }
}

TEST(StartupInterstitial, ItsFailoverFlagsAreNeverClearedAndAreNotTheAdaptersFlags) {
    Startup w;
    w.force_loads({false, true});
    w.show();
    ASSERT_EQ(w.placements("showInterstitial"), Texts{"inter-2"});
    EXPECT_TRUE(w.config().first_ids_checked) << "a fill does not clear them";
    EXPECT_FALSE(w.config().second_ids_checked);

    // The adapter begins at inter-1 although the configuration has already moved past it; shared
    // flags would have made it start at inter-2.
    auto* adapter = w.add<ads::AudienceInterstitialHandler>();
    w.run(0.5);
    EXPECT_EQ(w.placements("loadInterstitial").back(), "inter-1")
        << "the adapter keeps its own flags";
    EXPECT_FALSE(adapter->first_ids_checked);

    // The second pass starts at inter-2 because first_ids_checked is still set, so two misses are
    // enough to reach StartApp.
    w.force_loads({false, false});
    w.show();  // were it ever asked again, it would carry on from the flags it left
    EXPECT_EQ(w.placements("loadInterstitial"),
              (Texts{"inter-1", "inter-2", "inter-1", "inter-2", "inter-3"}));
    EXPECT_EQ(w.startapp_loads(), 1u);
}

}  // namespace
}  // namespace audience_adapter_test
