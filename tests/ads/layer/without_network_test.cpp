// The game built with one ad network left out: each binary of this folder links an ad layer
// without a different one (ads::networks_left_out() says which). The shipped scenes and the
// ads-caller prefab still name that network's components; the loader skips them with one line
// each, the path from the title to the next level plays as in the full game with the other
// networks serving the placements, and nothing reaches the missing network.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "ads/mediation/network_table.hpp"
#include "ads/networks/register_networks.hpp"
#include "apps/adgame/player.hpp"
#include "apps/adgame/scenario.hpp"
#include "apps/adgame/session.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/sdk/journal.hpp"
#include "tests/support/test_publisher.hpp"

namespace {

namespace fs = std::filesystem;

// Every component type the shipped scenes and prefabs name.
std::set<std::string> types_in_content() {
    // Collects into a set, so a type named by several scenes or prefabs appears once; the
    // skip-line check further down depends on that.
    std::set<std::string> out;
    // The lambda takes itself as a second parameter because it has no name to call inside its own
    // body, and the return type is spelled out because the recursive calls come before it could be
    // deduced.
    auto walk = [&out](const nlohmann::json& j, auto& self) -> void {
        if (j.is_object()) {
            // Presence is tested before indexing because `operator[]` on a const json object must
            // not be given a missing key. Reading the list does not end the descent: the loop
            // below visits the same array again as a plain value, so components nested deeper are
            // found too.
            if (j.contains("components") && j["components"].is_array())
                for (const auto& c : j["components"])
                    if (c.is_object() && c.contains("type") && c["type"].is_string())
                        out.insert(c["type"].get<std::string>());
            for (const auto& [key, value] : j.items()) self(value, self);
        } else if (j.is_array()) {
            for (const auto& e : j) self(e, self);
        }
    };
    // Only files directly inside the two folders are read, since `directory_iterator` does not
    // enter subfolders. A file that is not valid JSON makes `parse` throw, which fails the test.
    for (const char* folder : {"scenes", "prefabs"})
        for (const auto& entry : fs::directory_iterator(fs::path(ADGAME_CONTENT_DIR) / folder))
            if (entry.path().extension() == ".json")
                walk(nlohmann::json::parse(std::ifstream(entry.path())), walk);
    return out;
}

// Wraps the step array in an object with a `steps` key, parses it and runs it on the session. A
// bad script is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value, and the early return keeps the empty result from being dereferenced.
adgame::PlayReport play(adgame::Session& s, const std::string& steps) {
    auto scenario = adgame::parse_scenario(adgame::Json::parse(R"({"steps": )" + steps + "}"),
                                           adgame::default_step_registry());
    EXPECT_TRUE(scenario.ok()) << scenario.error();
    if (!scenario.ok()) return {};
    return adgame::play(*scenario, s);
}

std::string lines_of(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Tells a show from other journal entries by a case-blind search for "show" or "play", so
// "showInterstitial" counts. The cast to unsigned char is needed because `tolower` is undefined
// for negative values.
bool is_show(const sdk::JournalEntry& e) {
    std::string op = e.operation;
    for (char& c : op) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return op.find("show") != std::string::npos || op.find("play") != std::string::npos;
}

TEST(WithoutOneNetwork, TheNetworksNamesAreKnownAndItsTypesSkippedNotRegistered) {
    // An ASSERT, because the code below indexes element 0.
    ASSERT_EQ(ads::networks_left_out().size(), 1u);
    EXPECT_EQ(ads::networks_built().size() + 1, 8u) << "every other known network is built";
    adgame::register_all_types();
    const auto& registry = engine::TypeRegistry::global();
    for (const auto& network : ads::networks_built())
        for (std::string_view type : network.scene_types) {
            EXPECT_NE(registry.find(type), nullptr) << network.folder << " lists " << type;
            EXPECT_EQ(registry.absent(type), nullptr) << type;
        }
    const ads::NetworkIdentity& gone = ads::networks_left_out()[0];
    // A left-out type has its own state: `find` gives null as for a type never heard of, but
    // `absent` gives the reason text. The next test expects that same text in the loader's skip
    // line.
    for (std::string_view type : gone.scene_types) {
        EXPECT_EQ(registry.find(type), nullptr) << type;
        ASSERT_NE(registry.absent(type), nullptr) << type;
        EXPECT_EQ(*registry.absent(type), "ad network \"" + std::string(gone.folder) + "\"");
    }
    const auto& table = ads::NetworkTable::global();
    EXPECT_EQ(table.find(gone.token, ads::AdKind::Interstitial), nullptr);
    EXPECT_EQ(table.find(gone.token, ads::AdKind::Video), nullptr);
}

TEST(WithoutOneNetwork, TheGamePlaysFromTheTitleToTheNextLevel) {
    const ads::NetworkIdentity& gone = ads::networks_left_out().front();
    adgame::SessionOptions o;
    o.content_dir = ADGAME_CONTENT_DIR;
    o.assets_dir = testsupport::shared_test_assets();
    o.reachability = device::Reachability::NotReachable;  // the packaged document, at once
    o.ad_profile = "instant";
    adgame::Session s(std::move(o));
    const auto started = s.start();
    ASSERT_TRUE(started.ok()) << started.error();
    // The scene checks between the clicks stop the run at the hop that went wrong.
    const auto report = play(s, R"([
        {"expect_scene": "Main Menu"},
        {"click": "Play"}, {"advance_seconds": 10.2},
        {"expect_scene": "Level Menu"},
        {"close_ads": true}, {"click": "Play"}, {"click": "Level1"}, {"advance_seconds": 1.1},
        {"expect_scene": "Gun_Selection"},
        {"close_ads": true}, {"click": "Next"},
        {"expect_scene": "Gameplay"},
        {"autoplay": {"expect": "complete", "timeout_seconds": 240}},
        {"expect_active": "LevelCompletePanel"},
        {"close_ads": true}, {"click": "Next"}, {"advance_frames": 2},
        {"expect_scene": "Level Menu"},
        {"expect_active": "LevelPanel"}
    ])");
    // Taken before the assertion, so a failed run prints the whole session log along with the
    // report.
    const std::vector<std::string> log = s.log().lines();
    ASSERT_TRUE(report.passed) << lines_of(report.lines()) << lines_of(log);

    // One line for each of its types that the data names, none for the others.
    const std::set<std::string> named = types_in_content();
    for (std::string_view type : gone.scene_types) {
        const std::string said = "component \"" + std::string(type) + "\" skipped: ad network \"" +
                                 std::string(gone.folder) + "\" is not in this build";
        std::size_t lines = 0;
        // The comparison adds 0 or 1 for each log line. `named.count` is also 0 or 1, so a type
        // named in three prefabs still expects one line and a type named nowhere expects none.
        for (const auto& line : log) lines += line.find(said) != std::string::npos;
        EXPECT_EQ(lines, named.count(std::string(type))) << type << "\n" << lines_of(log);
    }
    for (const auto& line : log) EXPECT_EQ(line.find("unknown component type"), line.npos) << line;

    std::set<std::string> shown_by;
    for (const auto& e : s.world().service<sdk::Journal>().entries()) {
        // Compares every journal entry, not just shows, so even a set-up call to the left-out
        // network fails here.
        EXPECT_NE(e.network, gone.journal) << e.operation;
        // Entries under "placement" are kept out of the set; otherwise they could make it
        // non-empty without a network having shown anything.
        if (is_show(e) && e.network != "placement") shown_by.insert(e.network);
    }
    EXPECT_FALSE(shown_by.empty()) << "the other networks serve the placements";
}

}  // namespace
