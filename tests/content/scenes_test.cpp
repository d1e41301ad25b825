// The shipped scenes: each loads, its references resolve, and every one of the 20 levels
// switches on, places the player on its start marker and holds a fight that grows with the
// level number.

#include <gtest/gtest.h>

#include <string>

#include "apps/adgame/autoplay.hpp"
#include "apps/adgame/session.hpp"
#include "game/mission/game_manager.hpp"
#include "platform/engine/world.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/ui.hpp"

namespace {

std::unique_ptr<adgame::Session> offline_session() {
    adgame::SessionOptions o;
    o.content_dir = ADGAME_CONTENT_DIR;
    o.assets_dir = std::string(ADGAME_BINARY_DIR) + "/assets";
    o.reachability = device::Reachability::NotReachable;
    return std::make_unique<adgame::Session>(std::move(o));
}

// The first line a component wrote because scene data left a reference empty or pointing
// nowhere; empty when there is none.
std::string complaint(const adgame::Session& s) {
    for (const auto& line : s.log().lines())
        if (line.find("\": no ") != std::string::npos || line.find("cannot") != std::string::npos ||
            line.find("unknown") != std::string::npos)
            return line;
    return {};
}

TEST(ShippedScenes, EveryMenuSceneLoadsAndRunsWithoutComplaint) {
    for (const char* scene : {"Main Menu", "Level Menu", "Gun_Selection"}) {
        SCOPED_TRACE(scene);
        auto s = offline_session();
        ASSERT_TRUE(s->world().load_scene_now(scene)) << s->world().last_error();
        ASSERT_TRUE(s->advance_seconds(2).ok);
        EXPECT_EQ(complaint(*s), "");
    }
}

TEST(ShippedScenes, EachLevelSwitchesOnAlonePlacesThePlayerAndGrowsHarder) {
    int enemies_before = 0;
    float health_before = 0;
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        auto s = offline_session();
        s->device().settings().set_int("LevelIndex", level);
        ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
        ASSERT_TRUE(s->advance_frames(3).ok);
        auto* gm = game::GameManager::Instance.get();
        ASSERT_NE(gm, nullptr);
        ASSERT_EQ(gm->Levels.size(), 21u);
        for (int other = 1; other <= 20; ++other)
            EXPECT_EQ(gm->Levels[other]->active_self(), other == level) << "level object " << other;
        const auto start = gm->currentpositions[level]->transform().position();
        const auto at = gm->Player->transform().position();
        EXPECT_NEAR(at.x, start.x, 0.5f);
        EXPECT_NEAR(at.z, start.z, 0.5f);

        int enemies = 0;
        float health = 0;
        for (auto* e : s->world().find_objects_of_type<shooter::EnemyAI>()) {
            ++enemies;
            health = e->health;
        }
        EXPECT_GE(enemies, enemies_before);
        EXPECT_GT(health, health_before);
        enemies_before = enemies;
        health_before = health;
        EXPECT_EQ(complaint(*s), "");
    }
    EXPECT_EQ(enemies_before, 40);
}

// The last level is the hardest; with nothing but the free pistol it must still be winnable
// by a steady player, or the level curve has gone wrong.
TEST(ShippedScenes, TheLastLevelCanBeWonWithTheFreeWeapon) {
    auto s = offline_session();
    s->device().settings().set_int("LevelIndex", 20);
    ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
    s->autopilot().set_enabled(true);
    ASSERT_TRUE(s->advance_until([&] { return !s->autopilot().results().empty(); }, 240,
                                 "the mission to end")
                    .ok);
    EXPECT_TRUE(s->autopilot().results()[0].won);
    EXPECT_EQ(s->device().settings().get_int("Total_Cash"), 500);
}

// Level 5's helicopter: the cockpit charge releases it, and 3 s later the level is won.
TEST(ShippedScenes, TheHelicopterLevelIsWonByReleasingTheActor) {
    auto s = offline_session();
    s->device().settings().set_int("LevelIndex", 5);
    s->device().settings().set_int("MaxPlayed", 5);
    ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
    ASSERT_TRUE(s->advance_seconds(1).ok);
    ASSERT_TRUE(ui::click_by_name(s->world(), "Detonate"));
    ASSERT_TRUE(s->advance_seconds(2.9).ok);
    EXPECT_EQ(adgame::mission_state(s->world()), adgame::MissionState::Playing);
    ASSERT_TRUE(s->advance_seconds(0.2).ok);
    EXPECT_EQ(adgame::mission_state(s->world()), adgame::MissionState::Complete);
    EXPECT_EQ(s->world().find("Helicopter"), nullptr);
    EXPECT_EQ(s->device().settings().get_int("MaxPlayed"), 6);
}

}  // namespace
