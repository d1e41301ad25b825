/*
 * Drives a mission through the game manager from level start to leaving it, and checks what the
 * manager does to the scene, the clock, the audio and the stored settings. The store is filled
 * first because the level is chosen from it when the scene opens; an outcome or a button is then
 * called directly on the manager. Scene loads take effect at the end of a frame, so checks before
 * and after a frame can see different scenes. The last fixture runs the mission together with the
 * ads classes and counts requests in a journal.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ad_world.hpp"
#include "ads/mediation/adscaller.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "ads/networks/admob/register.hpp"
#include "mission_world.hpp"
#include "platform/sdk/journal.hpp"

using game::GameManager;
using missiontest::MissionWorld;

namespace {

// ---- level start ----------------------------------------------------------------------------

TEST_F(MissionWorld, StartSwitchesOnTheChosenLevelAndPlacesTheRigOnItsMarker) {
    // The first, a middle and the last level are opened in turn within one world, so a level
    // object left on from the previous one would fail the inner loop, which expects exactly the
    // chosen one on.
    for (int level : {1, 7, 20}) {
        SCOPED_TRACE("level " + std::to_string(level));
        enter(level);
        EXPECT_EQ(GameManager::level_number, level);
        for (int n = 1; n <= GameManager::kLastLevel; ++n)
            EXPECT_EQ(on("level" + std::to_string(n)), n == level) << "level " << n;
        auto& rig = object("player")->transform();
        EXPECT_TRUE(engine::near(rig.position(), missiontest::start_position(level)));
        EXPECT_NEAR(rig.euler_angles().y, missiontest::start_yaw(level), 1e-3f);
    }
}

// The case fills the settings itself through store, since a missing value or a value of the wrong
// type cannot be given as a level number. PrintTo makes the test framework print the name instead
// of the raw bytes of the object.
struct BadLevelCase {
    friend void PrintTo(const BadLevelCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }
    const char* name;
    std::function<void(device::SettingsStore&)> store;
};

class BadStoredLevel : public MissionWorld, public ::testing::WithParamInterface<BadLevelCase> {};

TEST_P(BadStoredLevel, SwitchesNothingOnAndLeavesTheRigWhereTheScenePutIt) {
    GetParam().store(settings());
    open_mission();
    for (int n = 1; n <= GameManager::kLastLevel; ++n)
        EXPECT_FALSE(on("level" + std::to_string(n))) << n;
    EXPECT_TRUE(
        engine::near(object("player")->transform().position(), missiontest::kRigPlacedByScene));
    EXPECT_TRUE(log->contains("GameManager: no level content for LevelIndex"));
    EXPECT_TRUE(log->contains("GameManager: no start marker for LevelIndex"));

    gm()->levelcomplete();  // the mission still runs to an outcome
    EXPECT_TRUE(on("levevcompletee"));
}

// The range starts at 1 and ends at 20, so 0 and 21 lie just outside it. A text value of "7" is
// not converted to level 7 but treated like a missing one.
INSTANTIATE_TEST_SUITE_P(
    Values, BadStoredLevel,
    ::testing::Values(
        BadLevelCase{"absent", [](device::SettingsStore&) {}},
        BadLevelCase{"zero", [](device::SettingsStore& s) { s.set_int("LevelIndex", 0); }},
        BadLevelCase{"negative", [](device::SettingsStore& s) { s.set_int("LevelIndex", -3); }},
        BadLevelCase{"past_the_arrays",
                     [](device::SettingsStore& s) { s.set_int("LevelIndex", 21); }},
        BadLevelCase{"text", [](device::SettingsStore& s) { s.set_string("LevelIndex", "7"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissionWorld, FirstManagerKeepsInstanceAndTheFailureLinkUntilItIsDestroyed) {
    enter(1);
    GameManager* first = gm();
    auto& link = world.service<shooter::MissionLink>();
    EXPECT_EQ(link.receiver(), first);

    // A bare second manager must not take over either registration. Calling levelfail through the
    // link and seeing the scene's panel open shows that the link leads to the first one.
    auto* second_object = world.create_object("SecondManager");
    second_object->add_component<GameManager>();
    world.run_frames(1);
    EXPECT_EQ(gm(), first);
    EXPECT_EQ(link.receiver(), first);

    link.receiver()->levelfail();
    EXPECT_TRUE(on("levelfaile"));

    // The second manager still exists, yet both references become null: they are given up by the
    // first and not passed on.
    world.destroy(&first->game_object());
    world.run_frames(1);
    EXPECT_EQ(gm(), nullptr);
    EXPECT_EQ(link.receiver(), nullptr);
}

// ---- outcome --------------------------------------------------------------------------------

struct RewardCase {
    friend void PrintTo(const RewardCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }
    const char* name;
    int level;
    int max_played;
    int max_after;
};

class Reward : public MissionWorld, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(Reward, PaysOnceAndUnlocksOnlyFromTheHighestLevel) {
    const auto& c = GetParam();
    // Starting from 40 shows that the reward is added and not written over: 40 + 500 = 540, while
    // two payments would give 1040.
    settings().set_int("Total_Cash", 40);
    enter(c.level, c.max_played);

    // Several reporters may complete the same level.
    gm()->levelcomplete();
    gm()->levelcomplete();
    EXPECT_EQ(settings().get_int("Total_Cash"), 540);
    EXPECT_EQ(settings().get_int("MaxPlayed"), c.max_after);
    EXPECT_TRUE(gm()->level_completed);
    EXPECT_EQ(log->count("level " + std::to_string(c.level) + " complete"), 1u);

    EXPECT_TRUE(on("levevcompletee"));
    for (const char* overlay : {"touchrig", "minimap", "ammo", "health"})
        EXPECT_FALSE(on(overlay)) << overlay;
    EXPECT_EQ(world.time_scale(), 0.0f);
    EXPECT_FALSE(dev.audio().paused()) << "completion leaves the audio playing";
}

// Completing level 1 with 1 as the highest raises it to 2. Level 3 is below the highest, 5, and
// leaves it alone, and level 20 has no successor, so 20 stays instead of becoming 21.
INSTANTIATE_TEST_SUITE_P(Cases, Reward,
                         ::testing::Values(RewardCase{"highest_unlocks_next", 1, 1, 2},
                                           RewardCase{"older_level_unlocks_nothing", 3, 5, 5},
                                           RewardCase{"last_level_unlocks_nothing", 20, 20, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissionWorld, RestartReloadsTheSceneSoTheRewardCanBePaidAgain) {
    enter(2, 9);
    gm()->levelcomplete();
    ASSERT_EQ(settings().get_int("Total_Cash"), 500);
    // Kept for comparing addresses; the object behind it is gone after the reload and must not be
    // used.
    GameManager* before = gm();

    gm()->menugame("Restart");
    world.run_frames(2);  // the reload at the end of the first, the new scene's start in the second
    EXPECT_EQ(world.active_scene_name(), "Gameplay");
    ASSERT_NE(gm(), nullptr);
    EXPECT_NE(gm(), before);
    // The guard against a second payment lives in the manager, so the new one starts without it.
    // The level number comes from the settings and survives the reload, which is why level2 is on
    // again.
    EXPECT_FALSE(gm()->level_completed);
    EXPECT_FALSE(on("levevcompletee"));
    EXPECT_TRUE(on("level2"));
    EXPECT_EQ(world.time_scale(), 1.0f);

    gm()->levelcomplete();
    EXPECT_EQ(settings().get_int("Total_Cash"), 1000);
}

TEST_F(MissionWorld, FailureHaltsThePausesAudioAndShowsTheFailedPanel) {
    enter(4);
    gm()->levelfail();
    EXPECT_TRUE(on("levelfaile"));
    EXPECT_FALSE(on("touchrig"));
    EXPECT_FALSE(on("levevcompletee"));
    EXPECT_EQ(world.time_scale(), 0.0f);
    EXPECT_TRUE(dev.audio().paused());
    EXPECT_EQ(log->count("level 4 failed"), 1u);
    EXPECT_EQ(settings().get_int("Total_Cash"), 0);
}

// A level whose template does not load would otherwise play empty forever: the mission ends
// at once on the failed panel, whose heading says why, and its Menu button leads back.
TEST_F(MissionWorld, ALevelWhoseTemplateFailsToLoadEndsTheMissionSayingSo) {
    using missiontest::Json;
    // The scene file is rewritten before it is opened: level5 and level6 get templates, and the
    // failed panel gets a heading to read. The loop takes references so that the edits reach the
    // scene itself, and the default in value lets objects without an id pass.
    Json scene = missiontest::mission_scene();
    for (auto& o : scene["objects"]) {
        if (o.value("id", "") == "level5")
            o["components"] = Json::array({{{"type", "LevelContent"}, {"prefab", "Broken"}}});
        if (o.value("id", "") == "level6")
            o["components"] = Json::array({{{"type", "LevelContent"}, {"prefab", "Fine"}}});
        if (o.value("id", "") == "levelfaile")
            o["children"] = Json::array(
                {{{"name", "Heading"},
                  {"components", Json::array({{{"type", "Text"}, {"text", "MISSION FAILED"}}})}}});
    }
    missiontest::write_file(dir.path() / "content/scenes/gameplay.json", scene.dump());
    // The text stops after a comma with the brace still open, so it cannot be parsed, whereas Fine
    // holds a complete object.
    missiontest::write_file(dir.path() / "content/prefabs/Broken.json", R"({"name": "Broken", )");
    missiontest::write_file(dir.path() / "content/prefabs/Fine.json", R"({"name": "Ground"})");
    // The panel is looked up afresh on each call, because entering level 6 loads the scene again
    // and replaces the object found before.
    auto heading = [this] {
        return object("levelfaile")->find_descendant("Heading")->get_component<ui::Text>()->text;
    };

    enter(5);
    EXPECT_TRUE(on("levelfaile"));
    EXPECT_EQ(heading(), game::GameManager::kLevelNotLoadedText);
    EXPECT_FALSE(on("touchrig"));
    EXPECT_EQ(world.time_scale(), 0.0f);
    EXPECT_EQ(log->count("level 5 could not be loaded; the mission ends here"), 1u);
    EXPECT_EQ(log->count("level 5 failed"), 0u) << "not counted as the player's failure";
    gm()->menugame("Menu");
    world.run_frames(1);
    EXPECT_EQ(world.active_scene_name(), "Menu");
    EXPECT_EQ(world.time_scale(), 1.0f);

    enter(6);  // a level that loads plays as ever
    EXPECT_FALSE(on("levelfaile"));
    EXPECT_EQ(heading(), "MISSION FAILED");
    EXPECT_EQ(world.time_scale(), 1.0f);
}

TEST_F(MissionWorld, CompletionDelayIsThreeSecondsOfGameTimeAndStopsWhilePaused) {
    enter(1);
    gm()->newscene();
    world.run_for(1.0);
    gm()->menugame("Pause");
    // The wait runs in real time while the game clock is halted, so these ten seconds add nothing
    // to the countdown. Counted game time is 1.0 + 1.9 = 2.9 at the next check and 3.1 at the
    // last.
    world.run_for(10.0);
    EXPECT_FALSE(on("levevcompletee"));

    gm()->menugame("Resume");
    world.run_for(1.9);
    EXPECT_FALSE(on("levevcompletee"));
    world.run_for(0.2);
    EXPECT_TRUE(on("levevcompletee"));
    EXPECT_EQ(settings().get_int("Total_Cash"), 500);
}

TEST_F(MissionWorld, FailureDuringTheCompletionDelayLeavesOnlyTheFailedPanel) {
    enter(1);
    ASSERT_TRUE(gm()->start_coroutine("levelcomp"));  // as the completion trigger starts it
    world.run_for(1.0);
    gm()->levelfail();
    // Ten seconds go well past the three-second delay. The failure has halted the game clock, and
    // the pending completion must neither show its panel nor pay or unlock.
    world.run_for(10.0);
    EXPECT_TRUE(on("levelfaile"));
    EXPECT_FALSE(on("levevcompletee"));
    EXPECT_EQ(settings().get_int("Total_Cash"), 0);
    EXPECT_EQ(settings().get_int("MaxPlayed"), 1);
}

// ---- buttons --------------------------------------------------------------------------------

TEST_F(MissionWorld, PauseThenResumeRestoresTimeAudioAndEveryOverlay) {
    enter(1);
    gm()->menugame("Pause");
    EXPECT_EQ(world.time_scale(), 0.0f);
    EXPECT_TRUE(dev.audio().paused());
    EXPECT_TRUE(on("pausepanel"));
    for (const char* overlay : {"touchrig", "minimap", "ammo", "health"})
        EXPECT_FALSE(on(overlay)) << overlay;

    gm()->menugame("Resume");
    EXPECT_EQ(world.time_scale(), 1.0f);
    EXPECT_FALSE(dev.audio().paused());
    EXPECT_FALSE(on("pausepanel"));
    for (const char* overlay : {"touchrig", "minimap", "ammo", "health"})
        EXPECT_TRUE(on(overlay)) << overlay;
}

struct LeaveCase {
    friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << '"' << c.button << '"'; }
    const char* button;
    const char* scene;
    bool next_flag;
};

class LeaveButton : public MissionWorld, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveButton, LoadsItsSceneAfterTheHandlerAndResumesTimeAndAudio) {
    const auto& c = GetParam();
    enter(1);
    gm()->levelfail();
    gm()->menugame(c.button);
    EXPECT_EQ(world.active_scene_name(), "Gameplay") << "the load waits for the frame's end";
    EXPECT_EQ(world.time_scale(), 1.0f);
    EXPECT_FALSE(dev.audio().paused());
    EXPECT_EQ(GameManager::next, c.next_flag);
    world.run_frames(1);
    EXPECT_EQ(world.active_scene_name(), c.scene);
    EXPECT_EQ(gm(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Buttons, LeaveButton,
                         ::testing::Values(LeaveCase{"Menu", "Menu", false},
                                           LeaveCase{"Next", "Levels", true}),
                         [](const auto& info) { return std::string(info.param.button); });

TEST_F(MissionWorld, ButtonNamesThatMatchNoRowChangeNothing) {
    enter(1);
    // Pausing first puts the mission in a state in which a wrongly accepted "RESUME" or "Resume "
    // would change the snapshot. Button names are matched exactly, with case, spaces and line
    // breaks counting.
    gm()->menugame("Pause");
    auto snapshot = [&] {
        std::vector<bool> s;
        for (const char* id : {"touchrig", "minimap", "ammo", "health", "pausepanel", "levelfaile",
                               "levevcompletee", "ObjMenu"})
            s.push_back(on(id));
        s.push_back(dev.audio().paused());
        s.push_back(world.time_scale() == 0.0f);
        return s;
    };
    const auto before = snapshot();
    for (const char* name : {"pause", "RESUME", "Resume ", "", "Quit", "Ok\n"}) {
        SCOPED_TRACE(std::string("button \"") + name + "\"");
        gm()->menugame(name);
        EXPECT_EQ(snapshot(), before);
    }
    world.run_frames(1);
    EXPECT_EQ(world.active_scene_name(), "Gameplay");
    EXPECT_FALSE(log->contains("press"));
}

TEST_F(MissionWorld, OkLogsPressAndClosesTheObjectivePanel) {
    enter(1);
    gm()->menugame("Ok");
    EXPECT_EQ(log->count("press"), 1u);
    EXPECT_FALSE(on("ObjMenu"));
}

// ---- objective ------------------------------------------------------------------------------

TEST_F(MissionWorld, ObjectiveTypesInRealTimeWhileTheGameIsHalted) {
    enter(1);
    auto* text = gm()->objtext;
    text->text = "old";
    const double game_time = world.time().time;

    // The coroutine runs at once up to its first wait, so the old text is replaced, the first
    // letter stands and the clock is halted before a frame has run.
    ASSERT_TRUE(gm()->start_coroutine("setobjective", std::string("Go")));
    EXPECT_EQ(text->text, "G");
    EXPECT_EQ(world.time_scale(), 0.0f);
    // The second letter is due between about 0.05 and 0.11 real seconds after the first.
    world.run_for(0.05);
    EXPECT_EQ(text->text, "G");
    world.run_for(0.06);
    EXPECT_EQ(text->text, "Go");
    world.run_for(1.0);
    EXPECT_EQ(text->text, "Go");
    EXPECT_EQ(world.time_scale(), 0.0f) << "stays halted until the panel is closed";
    EXPECT_DOUBLE_EQ(world.time().time, game_time);

    gm()->close_objective();
    EXPECT_EQ(world.time_scale(), 1.0f);
    EXPECT_FALSE(on("ObjMenu"));
}

TEST_F(MissionWorld, ObjectiveWithoutALabelStillHaltsAndSaysWhy) {
    enter(1);
    gm()->objtext = nullptr;
    ASSERT_TRUE(gm()->start_coroutine("setobjective", std::string("Hold")));
    world.run_for(1.0);
    EXPECT_EQ(world.time_scale(), 0.0f);
    EXPECT_TRUE(log->contains("setobjective has no objtext"));
}

// ---- ad hooks -------------------------------------------------------------------------------

// A live ads caller whose AdMob never has an interstitial ready, so every ask shows in the
// journal as new interstitials: list 0 (first pause) holds AdMob once, list 1 (level end)
// twice.
class MissionWithAds : public ::testing::Test {
  protected:
    // Declared before the world because members are initialised in this order and w's initialiser
    // needs the directory; destruction runs in reverse, so the directory also outlives the world.
    testsupport::TempDir content_root;
    testsupport::AdWorld w{missiontest::write_content(content_root.path())};
    ads::Adscaller* caller = nullptr;

    MissionWithAds() {
        missiontest::register_all();
        ads::register_adscaller_types();
        ads::register_admob_types();
        w.config().admob_interstitial_id = "inter-unit";
        sdk::NetworkProfile p;
        p.fill_rate = 1;
        // With an answer taking 1000 seconds, no interstitial becomes ready during a test,
        // although the fill rate of 1 would grant the requests.
        p.latency_seconds = 1000;
        p.show_seconds = 100;
        p.finish_rate = 1;
        w.networks().set_profile("admob", p);
        // The lists have different lengths, 1, 2 and 3 entries, so the number of interstitials
        // created tells which list was asked.
        w.set_order(0, "admob");
        w.set_order(1, "admob,admob");
        w.set_order(2, "admob,admob,admob");
        caller = w.add<ads::Adscaller>();
        w.add<ads::MainAdsManagerController>("Manager");
        w.frames(2);
        w.device().settings().set_int("LevelIndex", 1);
        // A fatal assertion cannot be used in a constructor, as it returns from the function; the
        // test checks the instance itself before using it.
        EXPECT_TRUE(w.world().load_scene_now("Gameplay")) << w.world().last_error();
        w.frames(1);
    }
    // Counts the whole journal, including what was created before the test's own action, so a test
    // compares the count before and after it.
    std::size_t interstitials() { return w.journal().count("admob", "createInterstitial"); }
};

struct HookCase {
    friend void PrintTo(const HookCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }
    const char* name;
    std::function<void(GameManager&)> act;
    std::size_t asked;  // interstitials asked for: list n asks n + 1
    int pause_step_after;
};

class AdHook : public MissionWithAds, public ::testing::WithParamInterface<HookCase> {};

TEST_P(AdHook, AsksForTheInterstitialOfItsPlacement) {
    const auto& c = GetParam();
    ASSERT_NE(GameManager::instance, nullptr);
    const std::size_t before = interstitials();
    c.act(*GameManager::instance);
    EXPECT_EQ(interstitials() - before, c.asked);
    EXPECT_EQ(caller->pause_step, c.pause_step_after);
}

// Pause asks list 0, hence one interstitial, and moves the pause step to 1. Failing, Menu and Next
// ask list 1, hence two. Completing, restarting and resuming ask for none.
INSTANTIATE_TEST_SUITE_P(
    Placements, AdHook,
    ::testing::Values(HookCase{"pause", [](GameManager& g) { g.menugame("Pause"); }, 1, 1},
                      HookCase{"fail", [](GameManager& g) { g.levelfail(); }, 2, 0},
                      HookCase{"menu", [](GameManager& g) { g.menugame("Menu"); }, 2, 0},
                      HookCase{"next", [](GameManager& g) { g.menugame("Next"); }, 2, 0},
                      HookCase{"complete", [](GameManager& g) { g.levelcomplete(); }, 0, 0},
                      HookCase{"restart", [](GameManager& g) { g.menugame("Restart"); }, 0, 0},
                      HookCase{"resume", [](GameManager& g) { g.menugame("Resume"); }, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
