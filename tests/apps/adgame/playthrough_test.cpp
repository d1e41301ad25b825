// The whole game path on the real content, in-process and offline: title screen, the first
// Play's loading screen, level menu, level 1, weapon shop (a purchase), the mission played by
// the autoplay player, the reward, the unlock, "Next" back to the level panel; and the ad
// placement hooks that path calls, in order.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ads/config/reader_xml_controller.hpp"
#include "apps/adgame/autoplay.hpp"
#include "apps/adgame/game_steps.hpp"
#include "apps/adgame/player.hpp"
#include "apps/adgame/scenario.hpp"
#include "apps/adgame/session.hpp"
#include "game/mission/game_manager.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/journal.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/button.hpp"
#include "played_steps.hpp"
#include "tests/support/test_publisher.hpp"

namespace {

using adgame::Json;

std::unique_ptr<adgame::Session> start_game() {
    adgame::SessionOptions o;
    o.content_dir = ADGAME_CONTENT_DIR;
    o.assets_dir = testsupport::shared_test_assets();
    // Offline the loading chain ends with the packaged document and makes the ads-caller
    // object at once; everything fills at once so every placement has something to show.
    o.reachability = device::Reachability::NotReachable;
    o.ad_profile = "instant";
    auto s = std::make_unique<adgame::Session>(std::move(o));
    const auto started = s->start();
    EXPECT_TRUE(started.ok()) << started.error();
    return s;
}

using runner_test::report_text;
constexpr auto play = runner_test::play_steps;

// Picks the placement hooks out of the shared journal and keeps their order, which is what the
// tests compare.
std::vector<std::string> placement_calls(engine::World& w) {
    std::vector<std::string> calls;
    for (const auto& e : w.service<sdk::Journal>().entries())
        if (std::string(e.network) == "placement") calls.emplace_back(e.operation);
    return calls;
}

TEST(Playthrough, TitleToLevelTwoUnlockedWithTheHooksInOrder) {
    auto s = start_game();
    auto report = play(*s, R"([
        {"expect_scene": "Main Menu"},
        {"click": "Play"},
        {"expect_active": "LoadingScreen"},
        {"advance_seconds": 9.9},
        {"expect_scene": "Main Menu"},
        {"advance_seconds": 0.3},
        {"expect_scene": "Level Menu"},
        {"expect_setting_int": {"key": "abcd", "value": 1}},
        {"expect_setting_int": {"key": "MaxPlayed", "value": 1}},
        {"close_ads": true},
        {"click": "Play"},
        {"expect_active": "LevelPanel"},
        {"click": "Level1"},
        {"expect_setting_int": {"key": "LevelIndex", "value": 1}},
        {"advance_seconds": 1.1},
        {"expect_scene": "Gun_Selection"},
        {"set_setting_int": {"key": "Total_Cash", "value": 500}},
        {"click": "Right"},
        {"click": "Buy"},
        {"expect_setting_int": {"key": "gun1", "value": 1}},
        {"expect_setting_int": {"key": "Total_Cash", "value": 0}},
        {"click": "Next"},
        {"expect_scene": "Gameplay"}
    ])");
    ASSERT_TRUE(report.passed) << report_text(report);
    ASSERT_TRUE(s->advance_frames(2).ok);

    // The purchase reached the player: the SMG is owned in the mission.
    auto* player = s->world().find_object_of_type<shooter::FPSPlayer>();
    ASSERT_NE(player, nullptr);
    auto* weapons = player->weapons();
    ASSERT_NE(weapons, nullptr);
    ASSERT_GE(weapons->weapons.size(), 2u);
    EXPECT_TRUE(weapons->weapons[0]->owned);
    EXPECT_TRUE(weapons->weapons[1]->owned);
    EXPECT_EQ(game::GameManager::level_number, 1);

    report = play(*s, R"([
        {"autoplay": {"expect": "complete", "timeout_seconds": 240}},
        {"expect_active": "LevelCompletePanel"},
        {"expect_setting_int": {"key": "Total_Cash", "value": 500}},
        {"expect_setting_int": {"key": "MaxPlayed", "value": 2}},
        {"click": "Next"},
        {"expect_scene": "Level Menu"},
        {"advance_frames": 2},
        {"expect_active": "LevelPanel"}
    ])");
    ASSERT_TRUE(report.passed) << report_text(report);
    ASSERT_TRUE(s->advance_frames(2).ok);

    auto* level2 = s->world().find("Level2");
    ASSERT_NE(level2, nullptr);
    EXPECT_TRUE(level2->get_component<ui::Button>()->interactable);
    EXPECT_FALSE(s->world().find("Level3")->get_component<ui::Button>()->interactable);
    ASSERT_EQ(s->autopilot().results().size(), 1u);
    EXPECT_TRUE(s->autopilot().results()[0].won);

    // Level menu opened, weapon shop left, "Next" pressed, level menu opened again.
    EXPECT_EQ(placement_calls(s->world()),
              (std::vector<std::string>{"on_levelselection", "on_levelselection",
                                        "on_fail_sucess_commercial_AD", "on_levelselection"}));
}

TEST(Playthrough, AFailedMissionShowsOnlyTheFailedPanelAndCallsItsHook) {
    auto s = start_game();
    auto report = play(*s, R"([
        {"click": "Play"}, {"advance_seconds": 10.2}, {"close_ads": true}, {"click": "Play"},
        {"click": "Level1"},
        {"advance_seconds": 1.1}, {"click": "Next"}, {"expect_scene": "Gameplay"},
        {"advance_frames": 2}
    ])");
    ASSERT_TRUE(report.passed) << report_text(report);
    auto* player = s->world().find_object_of_type<shooter::FPSPlayer>();
    ASSERT_NE(player, nullptr);
    player->apply_damage(1e6f, nullptr);
    ASSERT_TRUE(s->advance_frames(2).ok);
    EXPECT_EQ(adgame::mission_state(s->world()), adgame::MissionState::Failed);
    EXPECT_EQ(s->world().time_scale(), 0.0f);
    EXPECT_EQ(s->device().settings().get_int("Total_Cash"), 0);
    const auto calls = placement_calls(s->world());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "on_fail_sucess_commercial_AD");

    // The level starts again with its objective on screen, the game halted until OK.
    report = play(*s, R"([{"close_ads": true}, {"click": "Restart"}, {"expect_scene": "Gameplay"},
                          {"advance_frames": 2},
                          {"expect_active": "ObjectivePanel"}, {"click": "Ok"}])");
    ASSERT_TRUE(report.passed) << report_text(report);
    EXPECT_EQ(adgame::mission_state(s->world()), adgame::MissionState::Playing);
    EXPECT_EQ(s->world().time_scale(), 1.0f);
}

// The world-checking steps on the first level: the objective's text, the player on its start
// marker, counts by tag, layer and name, and turning the view onto an enemy until the assisted
// fire finds it.
TEST(Playthrough, WorldStepsSeeTheLevelAsItIs) {
    auto s = start_game();
    s->device().settings().set_int("LevelIndex", 1);
    s->world().load_scene("Gameplay");
    ASSERT_TRUE(s->advance_frames(1).ok);
    const auto start = game::GameManager::instance->start_markers[1]->transform().position();
    const std::string at = "[" + std::to_string(start.x) + ", 0, " + std::to_string(start.z) + "]";
    auto report = play(*s, R"([
        {"advance_seconds": 8},
        {"expect_text": {"object": "ObjectiveText",
                         "text": "Desert outpost: take down every guard at the checkpoint."}},
        {"click": "Ok"},
        {"expect_near": {"object": "Player", "position": )" +
                               at + R"(, "within": 0.1}},
        {"expect_count": {"tag": "Civil", "active": 0}},
        {"expect_count": {"layer": "Enemy", "active": 4}},
        {"expect_count": {"layer": 13, "active": 4}},
        {"expect_count": {"name": "Soldier", "active": 4}},
        {"look_at": "Soldier"}
    ])");
    ASSERT_TRUE(report.passed) << report_text(report);
    // The view now points at the soldier's middle.
    auto* cam = s->world().find_object_of_type<shooter::FPSPlayer>()->camera;
    const auto to = s->world().find("Soldier")->transform().position() + engine::Vec3{0, 1, 0} -
                    cam->transform().position();
    EXPECT_GT(engine::dot(to.normalized(), cam->transform().forward()),
              std::cos(1.5f * 3.14159f / 180));

    for (const char* failing : {
             R"([{"expect_near": {"object": "Player", "position": [0, 0, 0], "within": 1}}])",
             R"([{"expect_text": {"object": "ObjectiveText", "text": "something else"}}])",
             R"([{"expect_count": {"name": "Soldier", "active": 3}}])",
             R"([{"look_at": "NoSuchThing"}])",
         }) {
        SCOPED_TRACE(failing);
        EXPECT_FALSE(play(*s, failing).passed);
    }
    auto refused = adgame::parse_scenario(
        Json::parse(R"({"steps": [{"expect_count": {"name": "a", "tag": "b", "active": 1}}]})"),
        adgame::default_step_registry());
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("exactly one of"), std::string::npos) << refused.error();
}

// Numbers and names a scenario supplies are taken whole or refused: a layer past 32 bits is not
// wrapped to another layer, and a control character never reaches a file name or a lookup.
TEST(Playthrough, OutOfRangeLayersAndControlCharactersInNamesAreRefused) {
    struct Case {
        const char* step;
        const char* error;
    };
    const Case cases[] = {
        {R"({"expect_count": {"layer": 4294967296, "active": 0}})", "layer number 0 to 31"},
        {R"({"expect_count": {"layer": 4294967309, "active": 0}})", "layer number 0 to 31"},
        {R"({"expect_count": {"layer": -4294967296, "active": 0}})", "layer number 0 to 31"},
        {R"({"expect_count": {"layer": 32, "active": 0}})", "layer number 0 to 31"},
        {R"({"screenshot": "settings.db\u0000"})", "control character (0x00)"},
        {R"({"screenshot": "shot\u001b[2J"})", "control character (0x1b)"},
        {R"({"screenshot": "a\nb"})", "control character (0x0a)"},
        {R"({"click": "Play\u0000Button"})", "control character (0x00)"},
        {R"({"expect_count": {"name": "Soldier\u007f", "active": 0}})", "control character (0x7f)"},
        {R"({"set_setting_int": {"key": "MaxPlayed\u0000x", "value": 1}})",
         "control character (0x00)"},
    };
    for (const Case& c : cases) {
        auto refused =
            adgame::parse_scenario(Json::parse(std::string(R"({"steps": [)") + c.step + "]}"),
                                   adgame::default_step_registry());
        EXPECT_FALSE(refused.ok()) << c.step;
        const std::string error = refused.ok() ? "" : refused.error();
        EXPECT_NE(error.find(c.error), std::string::npos) << c.step << ": " << error;
    }
    // The highest layer and a plain name are still taken.
    for (const char* step : {R"({"expect_count": {"layer": 31, "active": 0}})",
                             R"({"screenshot": "title-screen.png"})"}) {
        auto parsed =
            adgame::parse_scenario(Json::parse(std::string(R"({"steps": [)") + step + "]}"),
                                   adgame::default_step_registry());
        EXPECT_TRUE(parsed.ok()) << step << ": " << parsed.error();
    }
}

// Sets the stored values directly and plays nothing, so the summary must report no levels while
// still showing the cash, unlocks and weapons from the settings.
TEST(Playthrough, SummarySaysWhatTheRunDid) {
    auto s = start_game();
    s->device().settings().set_int("Total_Cash", 1500);
    s->device().settings().set_int("gun2", 1);
    s->device().settings().set_int("MaxPlayed", 4);
    const auto lines = adgame::run_summary(*s);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "levels played: none; won: none");
    EXPECT_EQ(lines[1], "cash: 1500, highest unlocked level: 4");
    // The pistol is listed although no setting was written for it; gun2 adds the assault rifle,
    // and the weapon between them stays out because gun1 was not set.
    EXPECT_EQ(lines[2], "weapons owned: Pistol, Assault Rifle");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the line begins with this prefix.
    EXPECT_EQ(lines[3].rfind("ads: ", 0), 0u) << lines[3];
}

// Restores the working directory on the way out.
class InFolder {
  public:
    // The member initialiser runs before the body, so the old folder is recorded before the
    // change.
    explicit InFolder(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(saved_); }
    // A copy would switch the working directory back a second time, at a moment nobody expects.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    std::filesystem::path saved_;
};

TEST(Playthrough, RelativeAssetsAndDataFoldersMeanTheWorkingDirectory) {
    std::string pattern = (std::filesystem::temp_directory_path() / "adgame-rel-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = std::filesystem::canonical(pattern);
    std::filesystem::copy(testsupport::shared_test_assets(), dir / "assets",
                          std::filesystem::copy_options::recursive);
    {
        InFolder here(dir);
        adgame::SessionOptions o;
        o.content_dir = ADGAME_CONTENT_DIR;
        o.assets_dir = "assets";
        o.data_dir = "data";
        o.reachability = device::Reachability::NotReachable;  // the chain ends with Data.xml
        o.ad_profile = "instant";
        adgame::Session s(std::move(o));
        const auto started = s.start();
        ASSERT_TRUE(started.ok()) << started.error();
        // On a phone the packaged document is read through the web fetch, by address.
        s.advance_seconds(3);
        EXPECT_FALSE(s.log().contains("configuration fetch failed"));
        ASSERT_NE(ads::ReaderXMLController::instance, nullptr);
        EXPECT_NE(s.world().find("AdsCaller"), nullptr) << "the chain ran to its end";

        // The image cache and the settings sit in the same folder.
        const std::string icon = ads::ReaderXMLController::instance->cache_file("com.x", "#icon");
        const std::vector<std::uint8_t> png{1, 2, 3};
        ASSERT_TRUE(s.device().files().write_bytes(icon, png));
        EXPECT_TRUE(std::filesystem::exists(dir / "data" / "com.x#icon.png")) << icon;
        EXPECT_TRUE(std::filesystem::exists(dir / "data" / "settings.db"));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
