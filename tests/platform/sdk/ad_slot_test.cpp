/*
 * Plays ad slots against the simulated networks of one world and checks which callbacks come, in
 * what order and when, and what the journal keeps. The fixture wires a slot's callbacks to one
 * list of words, so a test compares a whole sequence at once. A typical test loads, runs the clock
 * past the latency, shows, then steps frames again, because results come out of the frame loop and
 * not out of the call. Showings are journalled under the name "slot", calls recorded through the
 * hub under the network they name.
 */
#include "platform/sdk/ad_slot.hpp"

#include <gtest/gtest.h>

#include "phone.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/journal.hpp"
#include "scratch.hpp"

namespace {

struct Slots : ::testing::Test, testsupport::Phone {
    sdk::AdNetworks& hub = world.service<sdk::AdNetworks>();
    std::vector<std::string> events;

    // The callbacks capture the fixture, so a slot must not outlive it; the tests keep their slots
    // as locals. A close is noted with the number of its result: closed:1 for a skipped ad,
    // closed:2 for one that ran to its end.
    std::unique_ptr<sdk::AdSlot> slot(sdk::AdSlot::Kind kind, std::string id = "unit-1") {
        auto s = std::make_unique<sdk::AdSlot>(world, "net", kind, std::move(id));
        s->on_loaded = [this] { events.push_back("loaded"); };
        s->on_failed = [this](const std::string& e) { events.push_back("failed:" + e); };
        s->on_opened = [this] { events.push_back("opened"); };
        s->on_closed = [this](sdk::ShowResult r) {
            events.push_back("closed:" + std::to_string(static_cast<int>(r)));
        };
        s->on_rewarded = [this] { events.push_back("rewarded"); };
        return s;
    }
    // With these numbers a load fills half a second after the call and a full-screen ad stays up
    // for three; the run times in the tests are chosen around those two.
    void SetUp() override { hub.set_profile("net", {1.0, 0.5, 3.0, 1.0}); }
};

TEST_F(Slots, LoadResultArrivesOnTheFrameLoopAfterTheLatency) {
    auto s = slot(sdk::AdSlot::Kind::Interstitial);
    s->load();
    EXPECT_TRUE(events.empty()) << "never inside the call";
    world.run_for(0.4);
    EXPECT_TRUE(events.empty());
    world.run_for(0.2);
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(s->loaded());
}

TEST_F(Slots, ForcedOutcomesAndEmptyIdsFailThroughTheCallback) {
    hub.force_next_load("net", false);
    auto a = slot(sdk::AdSlot::Kind::Interstitial);
    auto b = slot(sdk::AdSlot::Kind::Interstitial, "");
    a->load();
    b->load();
    EXPECT_TRUE(events.empty());
    world.run_for(1);
    // b was loaded second but fails first: an empty id is turned down ahead of the time at which
    // the forced no-fill comes back.
    EXPECT_EQ(events, (std::vector<std::string>{"failed:empty ad unit id", "failed:no fill"}));
}

TEST_F(Slots, RewardedAdFinishesOrIsSkipped) {
    auto s = slot(sdk::AdSlot::Kind::Rewarded);
    s->load();
    world.run_for(1);
    ASSERT_TRUE(s->show());
    world.set_time_scale(0);  // ads run in real time while the game is halted
    world.run_for(3.1);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "rewarded", "closed:2"}));

    events.clear();
    auto t = slot(sdk::AdSlot::Kind::Rewarded);
    t->load();
    world.run_for(1);
    t->show();
    world.tick();
    EXPECT_TRUE(hub.skip_on_screen());
    world.run_for(0.1);
    // A skipped ad earns nothing: the list goes from opened straight to closed, with no rewarded
    // between them.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "closed:1"}));
    EXPECT_FALSE(t->show()) << "shown once";
}

// An impression is an ad drawn in a frame: one per showing, none for an ad put up and taken
// down within one frame.
TEST_F(Slots, AnImpressionNeedsAFrameThatDrewTheAd) {
    auto& journal = world.service<sdk::Journal>();
    auto impressions = [&] { return journal.count("slot", "impression"); };
    auto banner = slot(sdk::AdSlot::Kind::Banner);
    banner->load();
    world.run_for(1);
    banner->show();
    banner->hide();  // the same frame: never drawn
    world.tick();
    EXPECT_EQ(impressions(), 0u);
    banner->show();
    world.tick();
    world.tick();
    banner->show();  // already up: the same showing
    world.tick();
    EXPECT_EQ(impressions(), 1u);
    // Hidden and shown again with no frame between, the banner still starts a new showing, because
    // the one before it had been drawn. The count goes from 1 to 2 on the next tick.
    banner->hide();
    banner->show();
    world.tick();
    EXPECT_EQ(impressions(), 2u) << "a new showing, drawn";

    auto inter = slot(sdk::AdSlot::Kind::Interstitial);
    inter->load();
    world.run_for(1);
    inter->show();
    world.tick();
    EXPECT_EQ(impressions(), 3u);
}

// However a full-screen ad leaves the screen, its close is journalled with how it ended and
// how long it was up: an owner releasing it while shown closes it too.
TEST_F(Slots, EveryShowingEndsWithAClosedEntryThatSaysHowAndHowLong) {
    auto& journal = world.service<sdk::Journal>();
    auto finished = slot(sdk::AdSlot::Kind::Interstitial, "a");
    auto released = slot(sdk::AdSlot::Kind::Rewarded, "b");
    finished->load();
    released->load();
    world.run_for(1);
    finished->show();
    // 3.2 s lets the first ad run its full three seconds and leave the screen before the second
    // goes up; its entry still says 3.00 s, the time it was up.
    world.run_for(3.2);
    released->show();
    world.run_for(1);
    released.reset();
    std::vector<std::vector<std::string>> closes;
    for (const auto& e : journal.for_network("slot"))
        if (e.operation == "closed") closes.push_back(e.args);
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_EQ(closes[0],
              (std::vector<std::string>{"net", "interstitial", "a", "finished", "3.00 s"}));
    EXPECT_EQ(closes[1][3], "closed");
    EXPECT_EQ(closes[1][4].substr(0, 3), "1.0") << closes[1][4];
    EXPECT_GT(hub.last_rewarded_close(), 0) << "the pacing after a video reads it";

    // Closed by the player, or tapped first: the close says so.
    for (const bool tapped : {false, true}) {
        auto ad = slot(sdk::AdSlot::Kind::Interstitial, tapped ? "tapped" : "closed");
        ad->load();
        world.run_for(1);
        ad->show();
        world.tick();
        if (tapped) ad->note_click();
        ASSERT_TRUE(hub.close_on_screen());
        world.tick();
        const auto last = journal.for_network("slot").back();
        EXPECT_EQ(last.operation, "closed");
        // The fourth argument is how the showing ended. A tap outlasts the close that follows it,
        // so the tapped ad reads clicked though it was closed on screen as well.
        EXPECT_EQ(last.args.at(3), tapped ? "clicked" : "closed");
    }

    // One still up when the run ends closes then, with no callback: the game is over.
    auto left_up = slot(sdk::AdSlot::Kind::Interstitial, "left up");
    left_up->load();
    world.run_for(1);
    left_up->show();
    world.run_for(2);
    // Drops loaded and opened, so the list stays empty unless the run's end itself calls back.
    events.clear();
    hub.close_for_run_end();
    const auto last = journal.for_network("slot").back();
    EXPECT_EQ(last.operation, "closed");
    EXPECT_EQ(last.args,
              (std::vector<std::string>{"net", "interstitial", "left up", "run ended", "2.00 s"}));
    EXPECT_TRUE(hub.on_screen().empty());
    EXPECT_TRUE(events.empty());
    left_up.reset();
    EXPECT_EQ(journal.for_network("slot").back().operation, "closed") << "closed once";
    // Two from the first pair, two from the loop and one at the run's end make five; releasing the
    // last slot added none.
    EXPECT_EQ(journal.count("slot", "closed"), 5u);
}

TEST_F(Slots, DestroyedSlotGetsNoLateCallbacks) {
    auto s = slot(sdk::AdSlot::Kind::Interstitial);
    s->load();
    s.reset();
    world.run_for(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(Slots, SlotReleasedInItsOwnRewardHandlerHearsNothingMore) {
    auto s = slot(sdk::AdSlot::Kind::Rewarded);
    // The reset destroys the slot from within its own callback, and with it the handler it owns,
    // so the event is pushed first and nothing of the slot may be touched once the handler
    // returns.
    s->on_rewarded = [this, &s] {
        events.push_back("rewarded");
        s.reset();  // an adapter dropping its ad as soon as the reward is in
    };
    s->load();
    world.run_for(1);
    ASSERT_TRUE(s->show());
    world.run_for(3.1);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "rewarded"}))
        << "no close once released";
}

TEST_F(Slots, JournalReadsBackEveryCallInOrderWithItsOwnCopies) {
    auto& journal = world.service<sdk::Journal>();
    std::string unit = "unit-7";
    hub.record("net", "loadThing", {unit, "x"});
    unit = "changed";
    ASSERT_EQ(journal.entries().size(), 1u);
    world.tick();
    hub.record("other", "show");
    hub.record("net", "loadThing");
    const auto& all = journal.entries();
    ASSERT_EQ(all.size(), 3u) << "later calls show in the next read";
    EXPECT_EQ(all[0].network, "net");
    EXPECT_EQ(all[0].operation, "loadThing");
    EXPECT_EQ(all[0].args, (std::vector<std::string>{"unit-7", "x"}))
        << "the caller's text may change afterwards";
    EXPECT_LT(all[0].frame, all[1].frame);
    EXPECT_TRUE(all[1].args.empty());
    EXPECT_EQ(journal.count("net", "loadThing"), 2u);
    EXPECT_EQ(journal.count("net", "never"), 0u);
    EXPECT_EQ(journal.for_network("other").size(), 1u);
    journal.clear();
    EXPECT_TRUE(journal.entries().empty());
    hub.record("net", "again", {"a"});
    ASSERT_EQ(journal.entries().size(), 1u);
    EXPECT_EQ(journal.entries().front().args, std::vector<std::string>{"a"});
}

TEST_F(Slots, ProfilesFromJsonAndBadProfilesRejected) {
    auto loaded = hub.load_profiles_json(
        R"({"default": {"fill_rate": 0.5}, "networks": {"admob": {"latency_seconds": 2}}})");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // admob sets only its latency and takes the fill rate from the default; a network the file
    // does not name gets the default too.
    EXPECT_DOUBLE_EQ(hub.profile("admob").fill_rate, 0.5);
    EXPECT_DOUBLE_EQ(hub.profile("admob").latency_seconds, 2);
    EXPECT_DOUBLE_EQ(hub.profile("other").fill_rate, 0.5);
    // A fill rate above 1, an unknown profile key, JSON cut short and an unknown top-level key:
    // each has to refuse the file.
    for (const char* bad : {R"({"default": {"fill_rate": 2}})",
                            R"({"networks": {"x": {"speed": 1}}})", "[1", R"({"extra": 1})"})
        EXPECT_FALSE(hub.load_profiles_json(bad).ok()) << bad;
    // 1e999 is well-formed JSON but larger than a double can hold (about 1.8e308). The error has
    // to name the path to the value.
    auto refused = hub.load_profiles_json(R"({"networks": {"admob": {"fill_rate": 1e999}}})");
    EXPECT_FALSE(refused.ok());
    const std::string err = refused.ok() ? "" : refused.error();
    EXPECT_NE(err.find("number out of range at networks.admob.fill_rate"), std::string::npos)
        << err;
    EXPECT_DOUBLE_EQ(hub.profile("admob").latency_seconds, 2) << "a rejected file changes nothing";
}

}  // namespace
