// The shipped scenes: each loads, its references resolve, and every one of the 20 levels
// switches on, places the player on its start marker and holds a fight that grows with the
// level number.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/adgame/autoplay.hpp"
#include "apps/adgame/session.hpp"
#include "game/mission/completion.hpp"
#include "game/mission/game_manager.hpp"
#include "platform/engine/world.hpp"
#include "platform/input/controls.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/shooter/door.hpp"
#include "platform/shooter/kit_world.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui.hpp"
#include "tests/support/test_publisher.hpp"

namespace {

std::unique_ptr<adgame::Session> offline_session(std::uint64_t seed = 1) {
    adgame::SessionOptions o;
    o.seed = seed;
    o.content_dir = ADGAME_CONTENT_DIR;
    o.assets_dir = testsupport::shared_test_assets();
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

// The title screen's backdrop is a level's look only: nothing in it collides, fights or counts,
// and the camera circles it, keeping its distance, so the view drifts without ever leaving. It
// comes in after the title's first frame, which shows the title alone and so shows at once.
TEST(ShippedScenes, TheTitleCameraCirclesADrawnOnlyLevel) {
    auto s = offline_session();
    ASSERT_TRUE(s->world().load_scene_now("Main Menu")) << s->world().last_error();
    ASSERT_TRUE(s->advance_frames(1).ok);
    EXPECT_EQ(s->world().find("Backdrop"), nullptr) << "the first frame shows the title alone";
    EXPECT_NE(s->world().find("Play"), nullptr);
    ASSERT_TRUE(s->advance_frames(1).ok);
    engine::GameObject* backdrop = s->world().find("Backdrop");
    engine::GameObject* orbit = s->world().find("CameraOrbit");
    engine::GameObject* camera = s->world().find("Main Camera");
    ASSERT_TRUE(backdrop && orbit && camera);
    EXPECT_GT(backdrop->child_count(), 10u);
    EXPECT_EQ(backdrop->get_component_in_children<physics::Collider>(true), nullptr);
    EXPECT_EQ(backdrop->get_component_in_children<shooter::Door>(true), nullptr);

    const engine::Vec3 centre = orbit->transform().position();
    const engine::Vec3 before = camera->transform().position();
    ASSERT_TRUE(s->advance_seconds(10).ok);
    const engine::Vec3 after = camera->transform().position();
    EXPECT_GT(engine::distance(before, after), 10.0f);
    EXPECT_NEAR(engine::distance(before, centre), engine::distance(after, centre), 0.01f);
    EXPECT_NEAR(before.y, after.y, 0.01f);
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
        auto* gm = game::GameManager::instance.get();
        ASSERT_NE(gm, nullptr);
        ASSERT_EQ(gm->level_roots.size(), 21u);
        for (int other = 1; other <= 20; ++other)
            EXPECT_EQ(gm->level_roots[other]->active_self(), other == level)
                << "level object " << other;
        const auto start = gm->start_markers[level]->transform().position();
        const auto at = gm->player_object->transform().position();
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
    EXPECT_EQ(enemies_before, 27);
}

// Presses the objective panel's OK once the level's objective has been typed out.
void read_objective(adgame::Session& s) {
    auto* gm = game::GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(
        s.advance_until([&] { return s.world().time_scale() == 0; }, 2, "the objective").ok);
    ASSERT_TRUE(s.advance_seconds(10).ok);
    ASSERT_TRUE(ui::click_by_name(s.world(), "Ok"));
    ASSERT_TRUE(s.advance_frames(1).ok);
}

TEST(ShippedScenes, EveryLevelShowsItsOwnObjectiveAndCountsOneGroup) {
    std::vector<std::string> texts;
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        auto s = offline_session();
        s->device().settings().set_int("LevelIndex", level);
        ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
        ASSERT_TRUE(s->advance_seconds(10).ok);
        auto* gm = game::GameManager::instance.get();
        ASSERT_TRUE(gm->objective_panel->active_self());
        EXPECT_EQ(s->world().time_scale(), 0.0f);
        const std::string shown = gm->objtext->text;
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
        texts.push_back(shown);
        ASSERT_TRUE(ui::click_by_name(s->world(), "Ok"));
        EXPECT_EQ(s->world().time_scale(), 1.0f);

        // Several counted groups would let the first one to empty win the level early.
        int counted = 0;
        counted +=
            static_cast<int>(s->world().find_objects_of_type<game::EnemyCounterScripts>().size());
        counted += static_cast<int>(s->world().find_objects_of_type<game::LevelComplete>().size());
        EXPECT_EQ(counted, 1);
    }
}

TEST(ShippedScenes, EveryMissionStartsWithNoKillsAndAFailureSaysWhy) {
    auto s = offline_session();
    s->device().settings().set_int("LevelIndex", 1);
    ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
    read_objective(*s);
    auto text = [&](const char* name) {
        return s->world().find(name)->get_component<ui::Text>()->text;
    };
    auto kills = [&] { return text("KillCount"); };
    // The objective in short stays on screen once OK closed its panel, beside the group's count.
    ASSERT_TRUE(s->advance_frames(1).ok);
    EXPECT_EQ(text("ObjectiveLine"), "Take down every guard at the checkpoint");
    EXPECT_EQ(text("EnemiesLeft"), "Enemies left 4 / 4");
    for (int i = 0; i < 4; ++i) s->world().service<shooter::KitWorld>().count_kill();
    ASSERT_TRUE(s->advance_frames(1).ok);
    ASSERT_EQ(kills(), "Kills: 4");

    struct Loss {
        const char* how;
        std::function<void(engine::World&)> lose;
        const char* reason;
    };
    const Loss losses[] = {
        {"killed",
         [](engine::World&) {
             game::GameManager::instance.get()
                 ->player_object->get_component<shooter::FPSPlayer>()
                 ->apply_damage(1000, nullptr);
         },
         "You were killed"},
        {"bystander",
         [](engine::World& w) {
             w.service<shooter::MissionLink>().report_failure(shooter::kReasonCivilian);
         },
         "You shot a civilian"},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.how);
        // The next mission, in the same run, starts from nothing.
        s->world().load_scene("Gameplay");
        s->world().set_time_scale(1);
        ASSERT_TRUE(s->advance_frames(2).ok);
        read_objective(*s);
        EXPECT_EQ(kills(), "Kills: 0");

        loss.lose(s->world());
        ASSERT_TRUE(s->advance_frames(1).ok);
        auto* failed = s->world().find("LevelFailedPanel");
        ASSERT_TRUE(failed && failed->active_self());
        EXPECT_EQ(s->world().find("FailReason")->get_component<ui::Text>()->text, loss.reason);
    }
}

TEST(ShippedScenes, HeldFireEmptiesAnAutomaticAtItsCadenceWithNoTargetWithAimAssistOnOrOff) {
    for (int assist : {1, 0}) {
        SCOPED_TRACE("aim assist " + std::to_string(assist));
        auto s = offline_session();
        s->device().settings().set_int("LevelIndex", 1);
        s->device().settings().set_int("gun1", 1);  // the SMG bought
        s->device().settings().set_int("AimAssist", assist);
        ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
        read_objective(*s);
        auto* gm = game::GameManager::instance.get();
        // Straight up at the sky: nothing under the view for assisted fire to find.
        auto& controls = s->world().service<input::Controls>();
        controls.scripted().set_axis("Joystick Look Y", 1);
        ASSERT_TRUE(s->advance_seconds(1.5).ok);
        controls.scripted().set_axis("Joystick Look Y", 0);
        controls.scripted().tap("Select Weapon 2");
        ASSERT_TRUE(s->advance_seconds(1).ok);
        shooter::Weapon* smg =
            gm->player_object->get_component<shooter::FPSPlayer>()->weapons()->drawn();
        ASSERT_TRUE(smg && smg->automatic) << "the SMG is drawn";
        const int before = smg->ammo;
        controls.scripted().press("Fire");
        ASSERT_TRUE(s->advance_seconds(1).ok);
        controls.scripted().release("Fire");
        ASSERT_TRUE(s->advance_frames(2).ok);
        // One shot every 0.08 s for a second: a magazine of 30 loses 12 or 13.
        EXPECT_GE(before - smg->ammo, 12);
        EXPECT_LE(before - smg->ammo, 13);
    }
}

TEST(ShippedScenes, TheSettingsRowsStepTheirKeysWithinRangeAndShowThem) {
    auto s = offline_session();
    ASSERT_TRUE(s->world().load_scene_now("Level Menu")) << s->world().last_error();
    ASSERT_TRUE(s->advance_frames(2).ok);
    ASSERT_TRUE(ui::click_by_name(s->world(), "Settings"));
    ASSERT_TRUE(s->advance_seconds(1).ok);
    auto& store = s->device().settings();
    auto value = [&](const std::string& key) {
        return s->world()
            .find("Setting" + key)
            ->find_child("Value")
            ->get_component<ui::Text>()
            ->text;
    };
    struct Step {
        const char* button;
        const char* key;
        int stored;
        const char* shown;
    };
    const Step steps[] = {
        {"MoreMasterVolume", "MasterVolume", 100, "100%"},  // already at the top
        {"LessMasterVolume", "MasterVolume", 90, "90%"},
        {"MoreInvertY", "InvertY", 1, "On"},
        {"MoreInvertY", "InvertY", 1, "On"},
        {"LessAimAssist", "AimAssist", 0, "Off"},
        {"LessGraphicsQuality", "GraphicsQuality", 0, "Low"},
        {"LessGraphicsQuality", "GraphicsQuality", 0, "Low"},
        {"MoreTouchSize", "TouchSize", 110, "110%"},
    };
    EXPECT_EQ(value("GraphicsQuality"), "Medium");
    for (const Step& st : steps) {
        SCOPED_TRACE(st.button);
        ASSERT_TRUE(ui::click_by_name(s->world(), st.button));
        EXPECT_EQ(store.get_int(st.key, -1), st.stored);
        EXPECT_EQ(value(st.key), st.shown);
    }
}

// Every level can be won by the fair autoplay player carrying the best weapon of the shop, as
// a player would: within three tries (three seeds), or the level curve has gone wrong. Four
// levels a case, so a slow (sanitised) build stays within the time a test may take.
class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, CanBeWonWithTheBestWeapon) {
    for (int level = GetParam(); level < GetParam() + 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        bool won = false;
        for (std::uint64_t seed = 1; seed <= 3 && !won; ++seed) {
            auto s = offline_session(seed);
            for (int gun = 1; gun <= 4; ++gun)
                s->device().settings().set_int("gun" + std::to_string(gun), 1);
            s->device().settings().set_int("LevelIndex", level);
            ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
            s->autopilot().set_enabled(true);
            ASSERT_TRUE(s->advance_until([&] { return !s->autopilot().results().empty(); }, 400,
                                         "the mission to end")
                            .ok);
            won = s->autopilot().results()[0].won;
            if (won) {
                EXPECT_EQ(s->device().settings().get_int("Total_Cash"), 500);
            }
        }
        EXPECT_TRUE(won);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedScenes, EveryLevel, ::testing::Values(1, 5, 9, 13, 17));

// Every level comes to an end, won or lost, within the time the autoplay is given for a
// mission, on seeds drawn at random once (so on runs nobody tuned the levels for), with the
// pistol alone and with everything the shop sells. A level that can hang (a dead end, an enemy
// that never fights, a goal nobody can reach) fails here. The sanitised build plays the first
// seed only: it runs many times slower.
constexpr std::uint64_t kUntunedSeeds[] = {1734648467, 1940528383, 1003361853};
constexpr double kMissionTimeLimit = 300;  // clock seconds, the autoplay step's default

TEST_P(EveryLevel, EndsWithinItsTimeOnUntunedSeeds) {
#if defined(__SANITIZE_ADDRESS__)
    const std::size_t seeds = 1;
#else
    const std::size_t seeds = std::size(kUntunedSeeds);
#endif
    for (int level = GetParam(); level < GetParam() + 4; ++level)
        for (std::size_t i = 0; i < seeds; ++i)
            for (bool armed : {false, true}) {
                SCOPED_TRACE("level " + std::to_string(level) + ", seed " +
                             std::to_string(kUntunedSeeds[i]) +
                             (armed ? ", all weapons" : ", pistol"));
                auto s = offline_session(kUntunedSeeds[i]);
                if (armed)
                    for (int gun = 1; gun <= 4; ++gun)
                        s->device().settings().set_int("gun" + std::to_string(gun), 1);
                s->device().settings().set_int("LevelIndex", level);
                ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
                s->autopilot().set_enabled(true);
                EXPECT_TRUE(s->advance_until([&] { return !s->autopilot().results().empty(); },
                                             kMissionTimeLimit, "the mission to end")
                                .ok);
            }
}

// No two levels are the same place: the solid things of each level, taken relative to its
// start marker, differ from every other level's.
TEST(ShippedScenes, NoTwoLevelsShareALayout) {
    auto s = offline_session();
    ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
    auto* gm = game::GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    std::vector<std::vector<std::array<int, 4>>> layouts;
    for (int level = 1; level <= 20; ++level) {
        gm->level_roots[level]->set_active(true);
        ASSERT_TRUE(s->advance_frames(1).ok);
        const auto origin = gm->start_markers[level]->transform().position();
        std::vector<std::array<int, 4>> solids;
        for (auto* c : s->world().service<physics::PhysicsWorld>().colliders()) {
            if (c->is_trigger || !c->game_object().active_in_hierarchy()) continue;
            const auto b = c->bounds();
            if (b.max.x - b.min.x > 60) continue;  // the shared ground slab
            solids.push_back({static_cast<int>(std::lround(b.min.x - origin.x)),
                              static_cast<int>(std::lround(b.min.z - origin.z)),
                              static_cast<int>(std::lround(b.max.x - b.min.x)),
                              static_cast<int>(std::lround(b.max.z - b.min.z))});
        }
        std::sort(solids.begin(), solids.end());
        for (std::size_t other = 0; other < layouts.size(); ++other)
            EXPECT_NE(layouts[other], solids) << "levels " << other + 1 << " and " << level;
        layouts.push_back(std::move(solids));
        gm->level_roots[level]->set_active(false);
        ASSERT_TRUE(s->advance_frames(1).ok);
    }
}

// The helicopter's charge: out of reach until the actor has landed and dropped its mines; then
// it releases the actor, and 3 s later the level is won.
TEST(ShippedScenes, TheHelicopterLevelIsWonByReleasingTheActorOnceItHasLanded) {
    for (int level : {5}) {
        SCOPED_TRACE("level " + std::to_string(level));
        auto s = offline_session();
        s->device().settings().set_int("LevelIndex", level);
        s->device().settings().set_int("MaxPlayed", level);
        ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
        read_objective(*s);
        EXPECT_FALSE(ui::click_by_name(s->world(), "Detonate"));
        auto* actor = game::CivilController::inst.get();
        ASSERT_NE(actor, nullptr);
        ASSERT_TRUE(s->advance_until([&] { return !actor->travelling; }, 60, "the landing").ok);
        ASSERT_TRUE(s->advance_seconds(1.9).ok);
        EXPECT_FALSE(ui::click_by_name(s->world(), "Detonate"));
        ASSERT_TRUE(s->advance_seconds(0.2).ok);
        ASSERT_TRUE(ui::click_by_name(s->world(), "Detonate"));
        ASSERT_TRUE(s->advance_seconds(2.9).ok);
        EXPECT_EQ(adgame::mission_state(s->world()), adgame::MissionState::Playing);
        ASSERT_TRUE(s->advance_seconds(0.2).ok);
        EXPECT_EQ(adgame::mission_state(s->world()), adgame::MissionState::Complete);
        EXPECT_EQ(s->world().find("Helicopter"), nullptr);
        EXPECT_EQ(s->device().settings().get_int("MaxPlayed"), level + 1);
    }
}

// Level 8's lift carries a player standing on it to the roof (level 12's ride: below).
TEST(ShippedScenes, TheLiftCarriesThePlayer) {
    {
        auto s = offline_session();
        s->device().settings().set_int("LevelIndex", 8);
        ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
        read_objective(*s);
        auto* lift = s->world().find("Lift");
        ASSERT_NE(lift, nullptr);
        auto* player = game::GameManager::instance->player_object;
        player->transform().set_position(lift->transform().position() + engine::Vec3{0, 0.05f, 0});
        ASSERT_TRUE(s->advance_seconds(6).ok);
        EXPECT_NEAR(lift->transform().position().y, 12, 0.01f);
        EXPECT_NEAR(player->transform().position().y, 12, 0.1f) << "carried up, not left below";
    }
}

}  // namespace

namespace {

// The inside of the active level's fence, from its four sides.
struct Fence {
    float west, east, south, north;
    bool holds(engine::Vec3 p) const {
        return p.x > west && p.x < east && p.z > south && p.z < north && p.y > -1;
    }
};

Fence fence_of(engine::World& w) {
    return {w.find("FenceW")->transform().position().x, w.find("FenceE")->transform().position().x,
            w.find("FenceS")->transform().position().z, w.find("FenceN")->transform().position().z};
}

}  // namespace

// A sprinting jump off the highest places of the levels (level 8's roof deck, reached by the
// lift, and the air above level 12, where its ride hovers) lands inside the fence; and on every
// level the wall over the fence reaches higher than anyone gets.
TEST(ShippedScenes, NoJumpLeavesTheLevel) {
    struct Jump {
        int level;
        const char* from;                // an object of the level the jump starts at
        engine::Vec3 offset, direction;  // from its position, and the way the player runs
    };
    const Jump jumps[] = {
        {8, "RoofDeck", {0, 0.2f, 0}, {0, 0, -1}},    // south, over the fence below
        {8, "RoofDeck", {0, 0.2f, 0}, {-1, 0, 0}},    // west
        {12, "Extraction", {0, 1, 4}, {0, 0, 1}},     // north, from the ride's height
        {12, "Extraction", {0, 1, 0}, {-1, 0, 0.3f}}  // west and a little north
    };
    for (const Jump& j : jumps) {
        SCOPED_TRACE("level " + std::to_string(j.level) + " off " + j.from);
        auto s = offline_session();
        s->device().settings().set_int("LevelIndex", j.level);
        ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
        read_objective(*s);
        const Fence fence = fence_of(s->world());
        auto* player = game::GameManager::instance->player_object;
        player->transform().set_position(s->world().find(j.from)->transform().position() +
                                         j.offset);
        player->transform().set_rotation(engine::Quat::look_rotation(j.direction.normalized()));
        auto& in = s->world().service<input::Controls>().scripted();
        in.press("Sprint");
        in.set_axis("Joystick Move Y", 1);
        ASSERT_TRUE(s->advance_seconds(0.3).ok);
        in.tap("Jump");
        ASSERT_TRUE(s->advance_seconds(6).ok);
        const auto at = player->transform().position();
        EXPECT_TRUE(fence.holds(at)) << "landed at " << at.x << ", " << at.y << ", " << at.z;
    }

    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        auto s = offline_session();
        s->device().settings().set_int("LevelIndex", level);
        ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
        ASSERT_TRUE(s->advance_frames(2).ok);
        float highest = 0;  // the top of anything solid inside the level
        for (auto* c : s->world().service<physics::PhysicsWorld>().colliders())
            if (!c->is_trigger && c->game_object().active_in_hierarchy() &&
                c->game_object().name().rfind("SkyWall", 0) != 0)
                highest = std::max(highest, c->bounds().max.y);
        if (const auto* ride_top = s->world().find("Extraction"))
            highest = std::max(highest, ride_top->transform().position().y);
        float lowest_wall_top = 1e9f;
        for (const char* side : {"SkyWallS", "SkyWallN", "SkyWallW", "SkyWallE"}) {
            auto* wall = s->world().find(side);
            ASSERT_NE(wall, nullptr) << side;
            const auto* col = wall->get_component<physics::BoxCollider>();
            ASSERT_NE(col, nullptr) << side;
            EXPECT_LT(col->bounds().min.y, 0.5f) << side << " starts at the ground";
            lowest_wall_top = std::min(lowest_wall_top, col->bounds().max.y);
        }
        // A jump from the highest top rises about a metre; a capsule is two tall.
        EXPECT_GT(lowest_wall_top, highest + 10) << "highest top " << highest;
    }
}

// Level 12's ride, as a person rides it: up the step into the cabin, carried to the extraction
// point, "Hover", then "Drop"; it stays at the drop point and the player walks off there. The
// ride never moves faster than its speed (one movement sequence at a time).
TEST(ShippedScenes, LevelTwelvesRideDeliversThePlayerToTheDropPoint) {
    auto s = offline_session();
    s->device().settings().set_int("LevelIndex", 12);
    ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
    read_objective(*s);
    auto* ride = s->world().find("RideHelicopter");
    ASSERT_NE(ride, nullptr);
    auto* player = game::GameManager::instance->player_object;
    const auto parked = ride->transform().position();
    player->transform().set_position(parked + engine::Vec3{3.3f, 0.05f, 0});
    player->transform().set_rotation(engine::Quat::look_rotation({0, 0, 1}));
    auto& in = s->world().service<input::Controls>().scripted();
    in.set_axis("Joystick Move X", -1);  // from the step onto the cabin floor
    ASSERT_TRUE(s->advance_seconds(1).ok);
    in.set_axis("Joystick Move X", 0);

    float fastest = 0;
    engine::Vec3 last = ride->transform().position();
    auto ride_for = [&](double seconds) {
        return s->advance_until(
            [&] {
                const auto now = ride->transform().position();
                fastest = std::max(fastest, (now - last).length());
                last = now;
                return false;
            },
            seconds, "");
    };
    auto* extraction = s->world().find("Extraction");
    auto* drop = s->world().find("Drop");
    ASSERT_NE(extraction, nullptr);
    ASSERT_NE(drop, nullptr);
    ride_for(8);
    EXPECT_LT((ride->transform().position() - extraction->transform().position()).length(), 0.5f);
    ASSERT_TRUE(player->active_self()) << "the rig is back on at the extraction point";
    EXPECT_GT(player->transform().position().y, 15) << "riding along, not left on the ground";

    ASSERT_TRUE(ui::click_by_name(s->world(), "RideHover"));
    ride_for(4);
    ASSERT_TRUE(ui::click_by_name(s->world(), "RideDrop"));
    ride_for(12);
    const auto at_drop = drop->transform().position();
    EXPECT_LT((ride->transform().position() - at_drop).length(), 0.5f) << "delivered";
    EXPECT_TRUE(player->active_self());
    const auto p = player->transform().position();
    EXPECT_LT((engine::Vec3{p.x, 0, p.z} - engine::Vec3{at_drop.x, 0, at_drop.z}).length(), 4)
        << "in the cabin over the drop point";

    // Off the far side of the cabin and away; the ride stays where it dropped the player.
    player->transform().set_rotation(engine::Quat::look_rotation({-1, 0, 0}));
    in.set_axis("Joystick Move Y", 1);
    ride_for(3);
    in.set_axis("Joystick Move Y", 0);
    ride_for(6);
    EXPECT_LT((ride->transform().position() - at_drop).length(), 0.5f) << "stays put";
    EXPECT_LT(player->transform().position().y, 1) << "down on the ground";
    EXPECT_TRUE(player->active_self());
    EXPECT_LE(fastest, 0.3f + 1e-3f) << "metres in one frame: movement sequences piled up";
}

namespace {

// The footprint of the active level's house of that name, from its roof.
bool house_footprint(engine::World& w, const std::string& house, physics::Aabb& out) {
    auto* roof = w.find(house + "Roof");
    if (!roof) return false;
    out = roof->get_component<physics::BoxCollider>()->bounds();
    return true;
}

bool inside(const physics::Aabb& b, engine::Vec3 p) {
    return p.x > b.min.x && p.x < b.max.x && p.z > b.min.z && p.z < b.max.z;
}

}  // namespace

// The last enemy waits inside a house: behind a shut door (level 9), behind a gate whose lever
// stands beside it (levels 16 and 20). The autoplay player finds it, opens the door or pulls
// the lever, and wins; it neither pushes at the shut gate nor waits outside for ever.
TEST(ShippedScenes, TheAutoplayGetsIntoAShutHouseForTheLastEnemy) {
    for (int level : {9, 16, 20}) {
        SCOPED_TRACE("level " + std::to_string(level));
        auto s = offline_session(7);
        for (int gun = 1; gun <= 4; ++gun)
            s->device().settings().set_int("gun" + std::to_string(gun), 1);
        s->device().settings().set_int("LevelIndex", level);
        ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
        ASSERT_TRUE(s->advance_frames(3).ok);
        shooter::EnemyAI* last = nullptr;
        for (int h = 0; h < 8 && !last; ++h) {
            physics::Aabb house;
            if (!house_footprint(s->world(), "House" + std::to_string(h), house)) continue;
            for (auto* e : s->world().find_objects_of_type<shooter::EnemyAI>())
                if (inside(house, e->transform().position())) last = e;
        }
        ASSERT_NE(last, nullptr) << "an enemy inside a house";
        for (auto* e : s->world().find_objects_of_type<shooter::EnemyAI>())
            if (e != last) e->apply_damage(1e6f, nullptr);
        auto* lever = s->world().find_object_of_type<shooter::Lever>();
        s->autopilot().set_enabled(true);
        ASSERT_TRUE(s->advance_until([&] { return !s->autopilot().results().empty(); }, 240,
                                     "the mission to end")
                        .ok);
        EXPECT_TRUE(s->autopilot().results()[0].won);
        if (level != 9) {
            ASSERT_NE(lever, nullptr);
            EXPECT_TRUE(lever->pulled());
        }
    }
}

// Level 15's own rule: the helipad at the north wall wins only once at most three guards are
// left; stepping on it before says how many more must go, and the HUD's pointer and the
// autoplay player make for it once it is open.
TEST(ShippedScenes, LevelFifteenIsWonAtTheExtractionPointOnceTheGuardsAreDown) {
    auto s = offline_session();
    s->device().settings().set_int("LevelIndex", 15);
    s->device().settings().set_int("MaxPlayed", 15);
    ASSERT_TRUE(s->world().load_scene_now("Gameplay")) << s->world().last_error();
    read_objective(*s);
    EXPECT_EQ(s->world().find("Helicopter"), nullptr) << "not the helicopter mission of level 5";
    auto* point = s->world().find("ExtractionPoint");
    ASSERT_NE(point, nullptr);
    auto* player = game::GameManager::instance->player_object;
    const auto start = player->transform().position();
    player->transform().set_position(point->transform().position() + engine::Vec3{0, 0.1f, 0});
    ASSERT_TRUE(s->advance_seconds(0.5).ok);
    EXPECT_EQ(adgame::mission_state(s->world()), adgame::MissionState::Playing);
    auto* msg = s->world().find("MessagePanel");
    ASSERT_NE(msg, nullptr);
    EXPECT_TRUE(msg->active_self());
    EXPECT_NE(msg->get_component<ui::Text>()->text.find("more guards to take down"),
              std::string::npos)
        << msg->get_component<ui::Text>()->text;
    engine::Vec3 objective;
    EXPECT_FALSE(s->world().service<shooter::KitWorld>().objective(objective)) << "not open yet";

    // Back at the start, all but three guards down: the point is the objective now, and the
    // autoplay player walks there and wins.
    player->transform().set_position(start);
    auto enemies = s->world().find_objects_of_type<shooter::EnemyAI>();
    ASSERT_GT(enemies.size(), 10u);
    for (std::size_t i = 3; i < enemies.size(); ++i) enemies[i]->apply_damage(1e6f, nullptr);
    for (std::size_t i = 0; i < 3; ++i) enemies[i]->sight_range = 0;  // out of the fight
    ASSERT_TRUE(s->advance_frames(2).ok);
    ASSERT_TRUE(s->world().service<shooter::KitWorld>().objective(objective));
    EXPECT_LT((objective - point->transform().position()).length(), 0.01f);
    s->autopilot().set_enabled(true);
    ASSERT_TRUE(s->advance_until([&] { return !s->autopilot().results().empty(); }, 120,
                                 "the mission to end")
                    .ok);
    EXPECT_TRUE(s->autopilot().results()[0].won);
    EXPECT_EQ(s->device().settings().get_int("MaxPlayed"), 16);
}
