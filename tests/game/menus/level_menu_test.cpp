/*
 * Writes saved values, loads the level menu, runs a frame, and then checks objects, store, log and
 * device state. Presses go either through click, which uses the scene's own on_click data, or
 * straight to the component with on_menu_button. Two table-driven suites cover how a stored
 * MaxPlayed unlocks levels and what named presses change on screen, and the Carousel fixture
 * drives the paging methods. Store edits have to come before the scene opens, because the menu may
 * wipe the store as it starts.
 */
#include <map>
#include <optional>
#include <vector>

#include "menus_world.hpp"

namespace menustest {
namespace {

// A returning player: the first-visit wipe has already happened.
struct LevelMenu : MenusWorld {
    // The tick belongs to opening, since the menu writes MaxPlayed in its first frame, not during
    // the load. Calling this again in one test loads the scene again.
    void open_menu() {
        open("Level Menu");
        world.tick();
    }
    game::LevelMenu* menu() { return comp<game::LevelMenu>("menu"); }
    // Positions count from 0 and object ids from 1, so position 2 is the button level3. With
    // MaxPlayed at 3 the result is {0, 1, 2}, the same as first(3).
    std::vector<int> usable_positions() {
        std::vector<int> out;
        for (int k = 0; k < kLevels; ++k)
            if (comp<ui::Button>("level" + std::to_string(k + 1))->interactable) out.push_back(k);
        return out;
    }
    static std::vector<int> first(int n) {
        std::vector<int> v;
        for (int k = 0; k < n; ++k) v.push_back(k);
        return v;
    }
};

TEST_F(LevelMenu, FreshInstallWipesEveryKeyAndUnlocksOnlyLevelOne) {
    store().set_int("Total_Cash", 1500);
    store().set_int("gun2", 1);
    store().set_string("StartAppID", "ad-layer-key");
    store().set_int("MaxPlayed", 7);

    open("Level Menu");  // the wipe happens as the menu comes into being
    // Comparing the whole dump catches a leftover key of either type. Only abcd remains, the mark
    // that keeps a later visit from wiping again.
    EXPECT_EQ(store().dump(), (nlohmann::json{{"abcd", 1}}));

    world.tick();
    EXPECT_EQ(store().dump(), (nlohmann::json{{"abcd", 1}, {"MaxPlayed", 1}}));
    EXPECT_EQ(usable_positions(), first(1));
}

TEST_F(LevelMenu, ReturningVisitKeepsTheStore) {
    store().set_int("abcd", 1);
    store().set_int("MaxPlayed", 3);
    store().set_int("Total_Cash", 1500);
    store().set_string("StartAppID", "ad-layer-key");
    open_menu();
    EXPECT_EQ(store().get_int("Total_Cash"), 1500);
    EXPECT_EQ(store().get_string("StartAppID"), "ad-layer-key");
    EXPECT_EQ(usable_positions(), first(3));
}

// stored and stored_text are alternatives; with neither set, MaxPlayed is absent. usable can be
// lower than max_played_after: a stored 25 stays 25 although only 20 buttons exist.
struct UnlockCase {
    const char* label;
    std::optional<int> stored;  // as an integer
    const char* stored_text;    // or as a text (a damaged store)
    int usable;                 // buttons usable, from position 0
    int max_played_after;
};

void PrintTo(const UnlockCase& c, std::ostream* os) {
    *os << c.label;
}

class LevelUnlock : public LevelMenu, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(LevelUnlock, ButtonsUpToMaxPlayedAreUsable) {
    const auto& c = GetParam();
    store().set_int("abcd", 1);
    if (c.stored) store().set_int("MaxPlayed", *c.stored);
    if (c.stored_text) store().set_string("MaxPlayed", c.stored_text);
    open_menu();
    EXPECT_EQ(usable_positions(), first(c.usable));
    // The fallback -99 is no case's expected value, so a MaxPlayed left absent fails here. The
    // text case also needs "lots" to have been replaced by 1.
    EXPECT_EQ(store().get_int("MaxPlayed", -99), c.max_played_after);
}

// A value that is absent, below 1 or not a number comes out as 1. Labels become test names, so
// GoogleTest needs them unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stored, LevelUnlock,
                         ::testing::Values(UnlockCase{"absent", std::nullopt, nullptr, 1, 1},
                                           UnlockCase{"zero", 0, nullptr, 1, 1},
                                           UnlockCase{"five", 5, nullptr, 5, 5},
                                           UnlockCase{"all", 20, nullptr, 20, 20},
                                           UnlockCase{"beyond_the_buttons", 25, nullptr, 20, 25},
                                           UnlockCase{"negative", -3, nullptr, 1, 1},
                                           UnlockCase{"text", std::nullopt, "lots", 1, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

// The marks start the wrong way round (every "Won" on, every "Lock" off) so a mark the menu
// forgets to set shows.
TEST_F(LevelMenu, LockedLevelsCarryALockAndLevelsBelowTheFurthestReachedAMarkOfWinning) {
    struct Case {
        int stored;
        int won;       // levels 1..won carry the mark of winning
        int unlocked;  // levels after this one carry a lock
    };
    // A stored 3 puts the winning mark on levels 1 and 2 and locks from 4 on, leaving level 3 with
    // neither. At 20 the last level is reached but not won; it takes a number above 20, here 25,
    // to mark all twenty.
    for (const Case c : {Case{1, 0, 1}, Case{3, 2, 3}, Case{20, 19, 20}, Case{25, 20, 20}}) {
        SCOPED_TRACE(c.stored);
        store().set_int("abcd", 1);
        store().set_int("MaxPlayed", c.stored);
        open_menu();
        for (int level = 1; level <= kLevels; ++level) {
            SCOPED_TRACE(level);
            const std::string id = "level" + std::to_string(level);
            EXPECT_EQ(obj(id + "_Won")->active_self(), level <= c.won);
            EXPECT_EQ(obj(id + "_Lock")->active_self(), level > c.unlocked);
        }
    }
}

TEST_F(LevelMenu, FirstRunRestoresTheGameClock) {
    store().set_int("abcd", 1);
    world.set_time_scale(0);
    open_menu();
    EXPECT_EQ(world.time_scale(), 1.0f);
}

TEST_F(LevelMenu, LevelButtonStoresTheLevelAndOpensTheShopOneSecondLater) {
    store().set_int("abcd", 1);
    store().set_int("MaxPlayed", 3);
    open_menu();
    menu()->on_menu_button("Play");
    ASSERT_TRUE(click("level3"));
    EXPECT_EQ(store().get_int("LevelIndex"), 3);
    EXPECT_TRUE(on("loading"));
    EXPECT_FALSE(on("levelpanel"));
    EXPECT_EQ(log->count("3"), 1u);

    // The two runs straddle the delay: the menu must still be active at 0.9 seconds and the shop
    // at 1.1.
    world.run_for(0.9);
    EXPECT_EQ(world.active_scene_name(), "Level Menu");
    world.run_for(0.2);
    EXPECT_EQ(world.active_scene_name(), "Gun_Selection");
}

TEST_F(LevelMenu, LockedLevelButtonDoesNothing) {
    store().set_int("abcd", 1);
    open_menu();
    menu()->on_menu_button("Play");
    // MaxPlayed is absent, so only level 1 is usable. Play has already shown levelpanel, which
    // rules out a hidden parent as the reason for the refusal.
    EXPECT_FALSE(click("level2"));
    EXPECT_FALSE(store().has_key("LevelIndex"));
}

TEST_F(LevelMenu, UnreadableLevelNumberIsLoggedAndIgnored) {
    store().set_int("abcd", 1);
    open_menu();
    for (std::string arg : {"abc", "0", "-2"}) {
        SCOPED_TRACE(arg);
        // Calling by name goes round the button, so arguments that no button holds can be tried.
        // The call returns true even for these, so the rejection shows only in the store, screen
        // and log.
        ASSERT_TRUE(menu()->call_method("SelectLevel", &arg));
    }
    EXPECT_FALSE(store().has_key("LevelIndex"));
    EXPECT_FALSE(on("loading"));
    EXPECT_TRUE(log->contains("SelectLevel needs a level number"));
    world.run_for(2);
    EXPECT_EQ(world.active_scene_name(), "Level Menu");
}

// What a press of the level menu's other buttons leaves behind, against the state it opens in.
struct Screen {
    std::map<std::string, bool> shown;
    bool audio_paused = false;
    bool quit = false;
    std::vector<std::string> urls;
    bool operator==(const Screen&) const = default;
};

// changed lists differences from the opening screen, while audio_paused, quit and urls are
// complete expected values. An empty changed means that the presses end on the opening screen.
struct MenuCase {
    const char* label;
    std::vector<std::string> presses;
    std::map<std::string, bool> changed;  // objects whose state differs from the opening one
    bool audio_paused = false;
    bool quit = false;
    std::vector<std::string> urls;
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.label;
}

class MenuButtons : public LevelMenu, public ::testing::WithParamInterface<MenuCase> {
  protected:
    // Only the ids listed here are compared. A case that names another object in changed, such as
    // lftbutton, could not match until that id is added to the list.
    Screen screen() {
        Screen s;
        for (auto* id : {"MainCanvas", "levelpanel", "quitepanel", "settingpanel", "SoundOffBtn",
                         "SoundOnnBtn", "loading", "modepanel", "missionss"})
            s.shown[id] = on(id);
        s.audio_paused = dev.audio().paused();
        s.quit = dev.opener().quit_requested();
        s.urls = dev.opener().opened();
        return s;
    }
};

TEST_P(MenuButtons, PressLeavesTheExpectedScreen) {
    const auto& c = GetParam();
    store().set_int("abcd", 1);
    open_menu();
    // Taken before the first press, so an unwanted side effect fails too: after Play, only
    // MainCanvas and levelpanel may differ.
    Screen expected = screen();
    for (auto& [id, shown] : c.changed) expected.shown[id] = shown;
    expected.audio_paused = c.audio_paused;
    expected.quit = c.quit;
    expected.urls = c.urls;

    for (auto& p : c.presses) menu()->on_menu_button(p);
    world.tick();
    EXPECT_EQ(screen(), expected);
    EXPECT_EQ(world.active_scene_name(), "Level Menu");
}

const std::string kMoreUs = std::string("market://search?q=pub:") + ADGAME_DEVELOPER_ID;
const std::string kRateUs = std::string("market://details?id=") + ADGAME_STORE_PACKAGE_ID;

// Names match exactly, including case and spaces, so "play" and "Yes " do nothing. Onn is the
// press that silences the game: it pauses audio and swaps SoundOnnBtn for SoundOffBtn, and Off
// undoes both. NO and Back likewise bring back the opening screen.
INSTANTIATE_TEST_SUITE_P(
    Names, MenuButtons,
    ::testing::Values(
        MenuCase{"Play", {"Play"}, {{"MainCanvas", false}, {"levelpanel", true}}, false, false, {}},
        MenuCase{"Quit", {"Quit"}, {{"quitepanel", true}, {"MainCanvas", false}}, false, false, {}},
        MenuCase{
            "Quite", {"Quite"}, {{"quitepanel", true}, {"MainCanvas", false}}, false, false, {}},
        MenuCase{"QuitThenNO", {"Quit", "NO"}, {}, false, false, {}},
        MenuCase{"Yes", {"Yes"}, {}, false, true, {}},
        MenuCase{"mode1", {"mode1"}, {{"missionss", true}, {"modepanel", false}}, false, false, {}},
        MenuCase{"Settings",
                 {"Settings"},
                 {{"MainCanvas", false}, {"settingpanel", true}},
                 false,
                 false,
                 {}},
        MenuCase{"Onn", {"Onn"}, {{"SoundOnnBtn", false}, {"SoundOffBtn", true}}, true, false, {}},
        MenuCase{"OnnThenOff", {"Onn", "Off"}, {}, false, false, {}},
        MenuCase{"PlayThenBack", {"Play", "Back"}, {}, false, false, {}},
        MenuCase{"MoreUs", {"More us"}, {}, false, false, {kMoreUs}},
        MenuCase{"RateUs", {"Rate us"}, {}, false, false, {kRateUs}},
        MenuCase{"UnknownNames",
                 {"play", "QUIT", "", "Yes ", "no", "Back2", "Rate Us"},
                 {},
                 false,
                 false,
                 {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LevelMenu, Back1ReturnsToTheTitleScene) {
    store().set_int("abcd", 1);
    open_menu();
    menu()->on_menu_button("Back1");
    world.tick();
    EXPECT_EQ(world.active_scene_name(), "Main Menu");
}

TEST_F(LevelMenu, QuiteMethodLeavesTheLevelPanel) {
    store().set_int("abcd", 1);
    open_menu();
    menu()->on_menu_button("Play");
    menu()->quit();
    EXPECT_FALSE(on("levelpanel"));
    EXPECT_TRUE(on("MainCanvas"));
}

TEST_F(LevelMenu, NextFlagOpensOnTheLevelPanelOnce) {
    store().set_int("abcd", 1);
    // A static member outlives both scene and fixture, so the menu has to clear it once used. The
    // second opening, which lands on MainCanvas, shows that it did.
    game::GameManager::next = true;
    open_menu();
    EXPECT_FALSE(on("MainCanvas"));
    EXPECT_TRUE(on("levelpanel"));
    EXPECT_FALSE(game::GameManager::next);

    open_menu();
    EXPECT_TRUE(on("MainCanvas"));
    EXPECT_FALSE(on("levelpanel"));
}

// The carousel: pages 1..10 of `mission`, exactly one shown, wrapping at both ends.
struct Carousel : LevelMenu {
    void SetUp() override {
        store().set_int("abcd", 1);
        open_menu();
    }
    // Starts at 0 so that entry 0, if shown by mistake, would turn up in the result.
    std::vector<int> pages_shown() {
        std::vector<int> out;
        for (int k = 0; k <= kPages; ++k)
            if (on("page" + std::to_string(k))) out.push_back(k);
        return out;
    }
    void forward(int n) {
        for (int k = 0; k < n; ++k) menu()->next_page();
    }
};

TEST_F(Carousel, ForwardToTheLastPageHidesTheArrowAndWrapsToPageOne) {
    forward(8);
    EXPECT_EQ(pages_shown(), std::vector<int>{9});
    EXPECT_TRUE(on("lftbutton"));

    forward(1);
    EXPECT_EQ(pages_shown(), std::vector<int>{10});
    EXPECT_EQ(menu()->i, 10);
    EXPECT_FALSE(on("lftbutton"));

    forward(1);
    EXPECT_EQ(pages_shown(), std::vector<int>{1});
    EXPECT_EQ(menu()->i, 1);
    EXPECT_TRUE(on("lftbutton"));
}

TEST_F(Carousel, BackFromPageOneWrapsToTheLastPageAndOnBack) {
    menu()->previous_page();
    EXPECT_EQ(pages_shown(), std::vector<int>{10});
    EXPECT_EQ(menu()->i, 10);
    EXPECT_FALSE(on("lftbutton"));

    menu()->previous_page();
    EXPECT_EQ(pages_shown(), std::vector<int>{9});
    EXPECT_TRUE(on("lftbutton"));
}

TEST_F(Carousel, FullLapEitherWayShowsOnePageAtATime) {
    // Twenty steps are two laps of ten pages, so each direction ends where it began. The count
    // after each step catches a page left on or none shown.
    for (int k = 0; k < 2 * kPages; ++k) {
        menu()->next_page();
        ASSERT_EQ(pages_shown().size(), 1u) << "after forward step " << k;
    }
    EXPECT_EQ(pages_shown(), std::vector<int>{1});
    for (int k = 0; k < 2 * kPages; ++k) {
        menu()->previous_page();
        ASSERT_EQ(pages_shown().size(), 1u) << "after back step " << k;
    }
    EXPECT_EQ(pages_shown(), std::vector<int>{1});
}

TEST_F(Carousel, PageIndexOutOfRangeRecoversAtAnEnd) {
    // An index outside the list does not say which page to hide, so page 1 is hidden by hand. A
    // forward step from 42 recovers at page 1, a back step from -5 at page 10.
    obj("page1")->set_active(false);
    menu()->i = 42;
    menu()->next_page();
    EXPECT_EQ(pages_shown(), std::vector<int>{1});
    menu()->i = -5;
    obj("page1")->set_active(false);
    menu()->previous_page();
    EXPECT_EQ(pages_shown(), std::vector<int>{10});
}

TEST_F(Carousel, NoPagesOnlyLogs) {
    menu()->mission.clear();
    menu()->next_page();
    menu()->previous_page();
    EXPECT_TRUE(log->contains("carousel has no pages"));
}

}  // namespace
}  // namespace menustest
