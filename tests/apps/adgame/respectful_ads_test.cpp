// The ad layer seen from a whole run of the game: three levels played by the autoplay player
// under each ad profile, with the journal and the run report read afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/config/order_lists.hpp"
#include "ads/config/run_state.hpp"
#include "ads/promo/house_ad_controller.hpp"
#include "apps/adgame/autoplay.hpp"
#include "apps/adgame/game_steps.hpp"
#include "apps/adgame/report/run_recorder.hpp"
#include "apps/adgame/scenario.hpp"
#include "apps/adgame/session.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/sdk/journal.hpp"
#include "played_steps.hpp"

namespace respectful_ads {
namespace {

using adgame::Json;

// Offline, so the loading chain ends with the packaged document at once.
std::unique_ptr<adgame::Session> start_game(const std::string& profile, std::uint64_t seed = 1) {
    // The seed defaults to 1, so runs that don't choose one share it and differ only in their
    // profile and steps.
    adgame::SessionOptions o;
    o.content_dir = ADGAME_CONTENT_DIR;
    o.assets_dir = std::string(ADGAME_BINARY_DIR) + "/assets";
    o.reachability = device::Reachability::NotReachable;
    o.ad_profile = profile;
    o.seed = seed;
    auto s = std::make_unique<adgame::Session>(std::move(o));
    const auto started = s->start();
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't be
    // used in a function that returns one. The streamed `error()` is evaluated only when the check
    // fails, so it isn't called on a success.
    EXPECT_TRUE(started.ok()) << started.error();
    return s;
}

// `steps` are the steps without the array's brackets.
adgame::PlayReport play(adgame::Session& s, const std::string& steps) {
    // The brackets are added here, so callers can join fragments with commas. A trailing comma in
    // `steps` would make the array invalid JSON.
    return runner_test::play_steps(s, "[" + steps + "]");
}

constexpr auto text_of = runner_test::report_text;

// Title screen to the level menu, then levels 1 to 3 through the weapon shop, closing what
// full-screen ad is up before each tap as a player would. With every placement the run also
// opens the exit dialog, asks for a rewarded video in the shop and pauses each mission once.
std::string three_levels(bool every_placement = false) {
    // The optional opening ends in a comma because "Play" follows in any case. The later fragments
    // begin with their comma instead, so the list stays valid whichever of them are left out.
    std::string steps = every_placement
                            ? R"({"advance_seconds": 1}, {"click": "Exit"}, {"close_ads": true},
                                             {"click": "No"}, )"
                            : "";
    steps += R"({"click": "Play"}, {"advance_seconds": 10.2}, {"close_ads": true},
                {"click": "Play"})";
    // The level number is spliced into the raw text, giving "Level1" to "Level3". The final "Next"
    // of one round has to lead back to where the next "Level" button can be clicked.
    for (int level = 1; level <= 3; ++level) {
        steps += R"(, {"close_ads": true}, {"click": "Level)" + std::to_string(level) +
                 R"("}, {"advance_seconds": 1.2}, {"close_ads": true})";
        if (every_placement)
            steps += R"(, {"click": "FreeCash"}, {"advance_seconds": 0.5}, {"close_ads": true})";
        steps += R"(, {"click": "Next"}, {"advance_frames": 2})";
        if (every_placement)
            steps += R"(, {"close_ads": true}, {"click": "Pause"}, {"advance_frames": 2},
                       {"close_ads": true},
                       {"click": "Resume"}, {"advance_frames": 2})";
        // The mission has to be completed, not merely ended, within 300 seconds. A lost level
        // fails the whole run here.
        steps += R"(, {"autoplay": {"expect": "complete", "timeout_seconds": 300}},
                   {"close_ads": true}, {"click": "Next"}, {"advance_frames": 2})";
    }
    // Ads that come up after the last level are closed here, and one more second runs after that.
    // An ad left open would break the match of opens and closes in the test below.
    return steps + R"(, {"advance_seconds": 2}, {"close_ads": true}, {"advance_seconds": 1})";
}

// Full-screen ads up at the end of each frame: the networks' and the house ad.
struct OpenCounter {
    // The hook keeps `this`, so the counter must stay at its address and be destroyed before the
    // world. The tests get that by declaring it after the session, since locals are destroyed in
    // reverse order.
    explicit OpenCounter(engine::World& w) : world(w) {
        hook = w.add_frame_hook(engine::FramePhase::End, [this](engine::World& w) {
            // The house ad is a scene of its own and isn't among the networks' ads on screen, so
            // it's added as one more. A network ad shown over a house ad gives 2.
            const std::size_t open =
                w.service<sdk::AdNetworks>().on_screen().size() +
                (w.is_scene_loaded(ads::HouseAdController::kSceneName) ? 1u : 0u);
            // Keeps the highest count of any frame. A single frame with two ads stays visible at
            // the end of the run, even if one closed right after.
            most = std::max(most, open);
        });
    }
    ~OpenCounter() { world.remove_frame_hook(hook); }
    engine::World& world;
    int hook = 0;
    std::size_t most = 0;
};

// Plays the three levels once per row, then checks the run from three sides: the counter for
// overlapping ads, the journal for opens without a close, and the report against the printed
// summary.
TEST(ThreeLevels, OneFullScreenAdAtATimeEveryOpenClosedAndTheSummaryIsTheReportsTable) {
    struct Run {
        const char* profile;
        bool every_placement;
    };
    for (const Run run : {Run{"default", false}, Run{"nofill", false}, Run{"instant", false},
                          Run{"default", true}}) {
        const char* profile = run.profile;
        SCOPED_TRACE(std::string(profile) + (run.every_placement ? ", every placement" : ""));
        auto s = start_game(profile);
        adgame::report::RunRecorder recorder(s->world());
        // Attached before the first step, so the frames of the title screen are counted too. Both
        // observers are destroyed before `s` at the end of each round.
        OpenCounter open(s->world());
        const auto played = play(*s, three_levels(run.every_placement));
        ASSERT_TRUE(played.passed) << text_of(played);
        EXPECT_LE(open.most, 1u) << "two full-screen ads were up at once";

        std::size_t opens = 0, closes = 0, impressions = 0, house_opens = 0, house_closes = 0;
        for (const auto& e : s->world().service<sdk::Journal>().entries()) {
            // House ads are journalled under a network name of their own and with one argument
            // fewer than slots, so their seconds are at index 3 rather than 4. The `continue`
            // below keeps them out of the slot counts.
            if (e.network == "house ad") {
                if (e.operation == "opened") ++house_opens;
                if (e.operation == "closed") {
                    ++house_closes;
                    ASSERT_EQ(e.args.size(), 4u) << "how it ended and its seconds on screen";
                    EXPECT_NE(e.args[3].find(" s"), std::string::npos) << e.args[3];
                }
                continue;
            }
            if (e.network != "slot") continue;
            // The second argument of a slot entry is the ad's format. Banners are left out, as
            // they don't take the full screen and needn't be closed.
            const bool full = e.args.at(1) == "interstitial" || e.args.at(1) == "rewarded";
            if (full && e.operation == "opened") ++opens;
            if (full && e.operation == "closed") {
                ++closes;
                ASSERT_EQ(e.args.size(), 5u) << "how it ended and its seconds on screen";
                EXPECT_NE(e.args[4].find(" s"), std::string::npos) << e.args[4];
            }
            // Counts impressions of every format, banners included, unlike the opens and closes
            // above.
            if (e.operation == "impression") ++impressions;
        }
        EXPECT_EQ(opens, closes) << "every open has its close";
        EXPECT_EQ(house_opens, house_closes) << "every house ad open has its close";
        // Shows that the longer run did reach each placement. Without this, a step that quietly
        // stopped triggering one would still leave the checks above passing. The names must match
        // the journal's spelling exactly.
        if (run.every_placement) {
            const auto& j = s->world().service<sdk::Journal>();
            for (const char* hook : {"on_levelselection", "on_pause_AD",
                                     "on_fail_sucess_commercial_AD", "on_exit_AD", "showvideo"})
                EXPECT_GT(j.count("placement", hook), 0u) << hook;
        }
        // With "nofill", no network ad is required to open. The other profiles must show at least
        // one, or the equal counts above could be 0 and 0. The conversion to `std::string`
        // compares the text rather than two pointers.
        if (std::string(profile) != "nofill") {
            EXPECT_GT(opens, 0u);
            EXPECT_GT(impressions, 0u);
        }

        // The summary's ads line is the report's network table, networks only.
        const auto report = recorder.build();
        // Rebuilds the expected line from the report's figures, so a summary that counts in its
        // own way shows up as a difference, wording and order of networks included.
        std::string table = "ads: ";
        bool first = true;
        for (const auto& n : report.networks) {
            if (n.network == "house ad") continue;
            table += (first ? "" : ", ") + n.network + " " + std::to_string(n.requests_made) +
                     " requests made, " + std::to_string(n.requests) + " loads answered, " +
                     std::to_string(n.fills) + " fills, " + std::to_string(n.impressions) +
                     " impressions";
            first = false;
        }
        const auto lines = adgame::run_summary(*s);
        // Fatal, because index 3 is read next and would be out of bounds in a shorter summary.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[3], table);
        // The journal uses these names in its network column for entries that belong to no
        // network. They must not appear in the summary as if they were ad networks.
        for (const char* pseudo : {"placement", "slot", "mediation", "screen"})
            EXPECT_EQ(lines[3].find(pseudo), std::string::npos) << pseudo;
    }
}

// Follows the cash through a single session: 0 after a skip, 500 after a watched video, 0 again
// once it's spent. The steps depend on each other, so a failed play stops the test.
TEST(RewardedVideo, AWatchedVideoPaysCashThatBuysAWeaponAndASkippedOneNothing) {
    auto s = start_game("instant");
    auto shop = play(*s, R"({"click": "Play"}, {"advance_seconds": 10.2}, {"close_ads": true},
                            {"click": "Play"}, {"click": "Level1"}, {"advance_seconds": 1.2},
                            {"close_ads": true}, {"expect_scene": "Gun_Selection"})");
    ASSERT_TRUE(shop.passed) << text_of(shop);
    // A reference to the session's live settings, so each later read sees what the steps in
    // between have written.
    auto& settings = s->device().settings();
    // Starting from 0 means the 500 below can only come from the video.
    ASSERT_EQ(settings.get_int("Total_Cash"), 0);

    // A skip pays nothing.
    auto skipped = play(*s, R"({"click": "FreeCash"}, {"advance_frames": 2}, {"skip_ad": ""},
                               {"advance_frames": 3})");
    ASSERT_TRUE(skipped.passed) << text_of(skipped);
    EXPECT_EQ(settings.get_int("Total_Cash"), 0);

    // A video watched to the end pays 500, stored at once, and the button says what it gives.
    auto watched = play(*s, R"({"advance_seconds": 1}, {"click": "FreeCash"}, {"advance_frames": 2},
                               {"finish_ad": ""}, {"advance_frames": 3})");
    ASSERT_TRUE(watched.passed) << text_of(watched);
    EXPECT_EQ(settings.get_int("Total_Cash"), 500);
    // The total alone could be right in memory only. This checks that nothing is still waiting to
    // be written.
    EXPECT_FALSE(settings.unsaved()) << "the reward must survive the app being killed";
    const auto* label = s->world().find("FreeCash")->get_component_in_children<ui::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->text.find("500 cash"), std::string::npos) << label->text;

    // The purchase takes exactly the 500 the video paid, so the total goes back to 0 and `gun1`
    // becomes 1.
    auto bought = play(*s, R"({"click": "Right"}, {"click": "Buy"},
                              {"expect_setting_int": {"key": "gun1", "value": 1}},
                              {"expect_setting_int": {"key": "Total_Cash", "value": 0}})");
    EXPECT_TRUE(bought.passed) << text_of(bought);
}

// The game's draws are its own: changing which networks order list 0 asks first changes the
// ads a run sees, never how its missions play.
TEST(SeparateRandomStreams, OrderListZeroAloneLeavesTheMissionsFrameForFrameAlike) {
    // What one mission leaves to compare. The defaulted equality is exact, also for `seconds`, so
    // a difference of a single frame or rounding step counts as a change.
    struct Mission {
        int level;
        bool won;
        double seconds;
        std::uint64_t frames;  // world frame at which the mission ended
        bool operator==(const Mission&) const = default;
    };
    // Plays a whole run with the given order list and returns its missions. Profile and seed are
    // the same for both calls, which leaves the list as the only difference.
    auto missions = [](const char* order0) {
        auto s = start_game("default", 7);
        // Replaced after the session has started and before the first step, so the list set while
        // loading doesn't stay in force for the run.
        ads::rebuild_order_list(s->world().service<ads::RunState>().orders, 0, order0);
        std::vector<Mission> out;
        // The number of results already copied. The results pile up over the run, so each frame
        // takes only those from `seen` on, and each mission is stored once, with the frame in
        // which it first appeared.
        std::size_t seen = 0;
        const int hook = s->world().add_frame_hook(engine::FramePhase::End, [&](engine::World& w) {
            const auto& r = s->autopilot().results();
            for (; seen < r.size(); ++seen)
                out.push_back({r[seen].level, r[seen].won, r[seen].seconds, w.time().frame_count});
        });
        const auto played = play(*s, three_levels());
        // The hook refers to `out` and `seen`, locals of this lambda, so it has to go before they
        // do.
        s->world().remove_frame_hook(hook);
        EXPECT_TRUE(played.passed) << text_of(played);
        return out;
    };
    const auto a = missions("admob,fb,unityad,adcolony,applovin,irns,cb,startapp,myinster");
    // Shorter than the first list and with another network in front, so the ads asked for really
    // differ between the two runs.
    const auto b = missions("startapp,cb,fb");
    // Two empty lists would also be equal, so the comparison counts only once three missions are
    // known to have ended.
    ASSERT_EQ(a.size(), 3u);
    EXPECT_TRUE(a == b) << "the ad configuration changed the game";
}

}  // namespace
}  // namespace respectful_ads
