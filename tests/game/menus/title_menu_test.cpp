#include "menus_world.hpp"

namespace menustest {
namespace {

struct TitleMenu : MenusWorld {
    void SetUp() override {
        open("Main Menu");
        world.tick();  // first run shows the title buttons
    }
    bool title_buttons_shown() {
        return on("btplay") && on("btmoreapps") && on("btrateus") && on("btexit");
    }
    bool title_buttons_hidden() {
        return !on("btplay") && !on("btmoreapps") && !on("btrateus") && !on("btexit");
    }
    std::size_t clicks() {
        std::size_t n = 0;
        for (auto& s : dev.audio().played()) n += s == "click";
        return n;
    }
};

TEST_F(TitleMenu, FirstRunShowsTheFourTitleButtons) {
    EXPECT_TRUE(title_buttons_shown());
    EXPECT_FALSE(on("dialogexit"));
    EXPECT_FALSE(on("loading"));
}

TEST_F(TitleMenu, FirstPlayOfTheRunWaitsTenScaledSecondsOnTheLoadingScreen) {
    ASSERT_TRUE(click("btplay"));
    EXPECT_TRUE(game::TitleMenu::firstcheck);
    EXPECT_TRUE(on("loading"));
    EXPECT_EQ(clicks(), 1u);

    // A halted clock holds the loading screen however long real time runs.
    world.set_time_scale(0);
    world.run_for(30);
    EXPECT_EQ(world.active_scene_name(), "Main Menu");

    world.set_time_scale(1);
    world.run_for(9.9);
    EXPECT_EQ(world.active_scene_name(), "Main Menu");
    world.run_for(0.2);
    EXPECT_EQ(world.active_scene_name(), "Level Menu");
    EXPECT_EQ(world.active_scene_index(), 1);
}

TEST_F(TitleMenu, AnotherWorldIsAnotherRunWithItsOwnFirstPlay) {
    engine::World other{engine::WorldConfig{dir.path().string(), nullptr, &dev}};
    ASSERT_TRUE(other.load_scene_now("Main Menu")) << other.last_error();
    other.tick();
    ASSERT_TRUE(click("btplay"));  // in the older world, while the newer one is alive
    EXPECT_TRUE(game::TitleMenu::firstcheck.in(world));
    EXPECT_FALSE(game::TitleMenu::firstcheck.in(other));

    auto* play = other.find_by_data_id("btplay")->get_component<ui::Button>();
    ASSERT_TRUE(play && play->click());
    EXPECT_TRUE(other.find_by_data_id("loading")->active_self()) << "its first Play still waits";
    world.run_for(0.5);
    other.run_for(10.5);
    EXPECT_EQ(other.active_scene_name(), "Level Menu");
    EXPECT_EQ(world.active_scene_name(), "Main Menu") << "the older run is still loading";
}

TEST_F(TitleMenu, LaterPlayInTheSameRunLoadsTheNextSceneAtOnce) {
    game::TitleMenu::firstcheck = true;
    ASSERT_TRUE(click("btplay"));
    EXPECT_FALSE(on("loading"));
    world.tick();
    EXPECT_EQ(world.active_scene_name(), "Level Menu");
}

TEST_F(TitleMenu, ComingBackToTheTitleAndPlayingAgainSkipsTheWait) {
    ASSERT_TRUE(click("btplay"));
    world.run_for(10.1);
    ASSERT_EQ(world.active_scene_name(), "Level Menu");
    world.load_scene("Main Menu");
    world.tick();
    world.tick();
    ASSERT_TRUE(click("btplay"));
    world.tick();
    EXPECT_EQ(world.active_scene_name(), "Level Menu");
}

TEST_F(TitleMenu, ExitDialogHidesTheTitleAndNoBringsItBack) {
    ASSERT_TRUE(click("btexit"));
    EXPECT_TRUE(on("dialogexit"));
    EXPECT_TRUE(title_buttons_hidden());
    EXPECT_EQ(clicks(), 1u);

    ASSERT_TRUE(click("no"));
    EXPECT_FALSE(on("dialogexit"));
    EXPECT_TRUE(title_buttons_shown());
    EXPECT_FALSE(dev.opener().quit_requested());
    EXPECT_EQ(clicks(), 2u);
}

TEST_F(TitleMenu, YesQuitsTheApp) {
    ASSERT_TRUE(click("btexit"));
    ASSERT_TRUE(click("yes"));
    EXPECT_TRUE(dev.opener().quit_requested());
}

TEST_F(TitleMenu, StoreLinksWithoutAConfigurationControllerOnlyLog) {
    ASSERT_EQ(ads::ReaderXMLController::instance, nullptr);
    ASSERT_TRUE(click("btmoreapps"));
    ASSERT_TRUE(click("btrateus"));
    EXPECT_TRUE(dev.opener().opened().empty());
    EXPECT_TRUE(log->contains("more-apps link not opened"));
    EXPECT_TRUE(log->contains("rate-us link not opened"));
    EXPECT_EQ(clicks(), 2u);
}

}  // namespace
}  // namespace menustest
