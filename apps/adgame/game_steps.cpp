/*
 * Adds three steps to a scenario's step registry: one lets the autopilot finish the mission in
 * progress, one plays a range of levels, and one prints a summary of the run. Each is built in two
 * stages: the outer lambda checks the JSON and copies its values into the action it returns, and
 * that action later works on the session. Both playing steps recognise a mission's end by the
 * growth of the autopilot's result list. The summary reads the same list, together with the device
 * settings and the ad journal.
 */
#include "apps/adgame/game_steps.hpp"

#include <cstdio>
#include <iostream>
#include <map>
#include <string_view>

#include "apps/adgame/autoplay.hpp"
#include "apps/adgame/report/run_report.hpp"
#include "apps/adgame/scenario.hpp"
#include "apps/adgame/session.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/journal.hpp"

namespace adgame {

namespace {

// The parts 1 and 3 give "1, 3". The test for "none" is on the joined text, so a list holding just
// one empty string gives "none" too.
std::string join_or_none(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out.empty() ? "none" : out;
}

// Weapon names in shop order, read from the weapon shop's scene file.
std::vector<std::string> weapon_names(engine::World& w) {
    // Stays empty when the scene has no path or its file cannot be read, and the summary then
    // reports "none" for weapons.
    std::vector<std::string> names;
    const std::string path = w.content().scene_path("Gun_Selection");
    if (path.empty()) return names;
    auto read = engine::Content::read_json(path);
    if (!read) return names;
    const Json& doc = *read;
    // One walk fills both: names by object id, and the ids in the order the shop lists them. They
    // are matched only after the walk, because a listed id may belong to an object that comes
    // later in the file.
    std::map<std::string, std::string> by_id;
    std::vector<std::string> order;
    // Takes itself as a parameter because a lambda has no name of its own to recurse through.
    auto walk = [&](auto& self, const Json& objects) -> void {
        if (!objects.is_array()) return;
        for (const auto& o : objects) {
            if (!o.is_object()) continue;
            // An object lacking a string id or name is left out of the map, but its components and
            // children are still searched.
            if (o.contains("id") && o["id"].is_string() && o.contains("name") &&
                o["name"].is_string())
                by_id[o["id"].get<std::string>()] = o["name"].get<std::string>();
            if (o.contains("components") && o["components"].is_array())
                for (const auto& c : o["components"])
                    if (c.is_object() && c.value("type", "") == "Gun_Selection" &&
                        c.contains("guns") && c["guns"].is_array())
                        for (const auto& g : c["guns"])
                            if (g.is_string()) order.push_back(g.get<std::string>());
            if (o.contains("children")) self(self, o["children"]);
        }
    };
    walk(walk, doc.value("objects", Json::array()));
    // An id that matches no object stands in for its own name, so the list keeps its length and
    // each index still fits its "gun" setting.
    for (const auto& id : order) names.push_back(by_id.count(id) ? by_id[id] : id);
    return names;
}

}  // namespace

// Levels appear in the order their results were recorded, and a level played twice is listed
// twice.
std::vector<std::string> run_summary(Session& s) {
    std::vector<std::string> lines;
    std::vector<std::string> played, won;
    for (const auto& r : s.autopilot().results()) {
        played.push_back(std::to_string(r.level));
        if (r.won) won.push_back(std::to_string(r.level));
    }
    lines.push_back("levels played: " + join_or_none(played) + "; won: " + join_or_none(won));
    auto& settings = s.device().settings();
    lines.push_back("cash: " + std::to_string(settings.get_int("Total_Cash")) +
                    ", highest unlocked level: " + std::to_string(settings.get_int("MaxPlayed")));
    std::vector<std::string> owned;
    const auto names = weapon_names(s.world());
    // A weapon's index in the shop list is also the number in its settings key: names[2] is owned
    // when "gun2" is 1. The first weapon counts as owned whatever the settings hold.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (i == 0 || settings.get_int("gun" + std::to_string(i)) == 1) owned.push_back(names[i]);
    lines.push_back("weapons owned: " + join_or_none(owned));
    // The report's numbers under the report's words, networks only.
    std::vector<std::string> per_network;
    for (const auto& n : report::network_stats(s.world().service<sdk::Journal>().entries()))
        per_network.push_back(n.network + " " + std::to_string(n.requests_made) +
                              " requests made, " + std::to_string(n.requests) +
                              " loads answered, " + std::to_string(n.fills) + " fills, " +
                              std::to_string(n.impressions) + " impressions");
    lines.push_back("ads: " + join_or_none(per_network));
    return lines;
}

void register_game_steps(StepRegistry& r) {
    r.add("autoplay", [](const Json& value) -> base::Result<StepAction> {
        // These values stand when the step leaves the member out.
        double timeout = 300;
        std::string expect = "any";
        if (auto shape = check_members(value, {}, {"timeout_seconds", "expect"}); !shape)
            return base::error(shape.error());
        if (value.contains("timeout_seconds")) {
            auto given = read_number(value["timeout_seconds"], "\"timeout_seconds\"");
            if (!given) return base::error(given.error());
            if (*given <= 0) return base::error("\"timeout_seconds\" expects a number above 0");
            timeout = *given;
        }
        if (value.contains("expect")) {
            auto given = read_text(value["expect"], "\"expect\"");
            if (!given) return base::error(given.error());
            expect = *given;
            if (expect != "any" && expect != "complete" && expect != "failed")
                return base::error("\"expect\" is one of \"any\", \"complete\", \"failed\"");
        }
        return StepAction([timeout, expect](Session& s) {
            // Checked when the step runs rather than when it is read, since the scene is known
            // only then.
            if (mission_state(s.world()) != MissionState::Playing)
                return StepOutcome::fail("no mission is being played in scene \"" +
                                         s.world().active_scene_name() + "\"");
            Autopilot& pilot = s.autopilot();
            const bool was_on = pilot.enabled();
            // With two results already recorded, the wait ends when a third arrives, and back() is
            // then this mission's result.
            const std::size_t before = pilot.results().size();
            pilot.set_enabled(true);
            StepOutcome out = s.advance_until([&] { return pilot.results().size() > before; },
                                              timeout, "the mission to end");
            // Put back before the outcome is looked at, so a timeout also leaves the autopilot as
            // it was.
            pilot.set_enabled(was_on);
            if (!out.ok) return out;
            const bool won = pilot.results().back().won;
            // "any" matches neither test, so either ending passes.
            if ((expect == "complete" && !won) || (expect == "failed" && won))
                return StepOutcome::fail(std::string("expected the mission to ") +
                                         (expect == "complete" ? "be completed" : "fail") +
                                         ", it " + (won ? "was completed" : "failed"));
            return StepOutcome::pass();
        });
    });
    // Plays a range of levels one after another, each from a fresh mission scene, with the
    // free weapon only or with everything the shop sells, and prints one line per level: the
    // difficulty curve as the autoplay player meets it.
    r.add("play_levels", [](const Json& value) -> base::Result<StepAction> {
        std::int32_t from = 1, to = 20;
        std::string weapons = "free";
        double timeout = 300;
        if (auto shape = check_members(value, {}, {"from", "to", "weapons", "timeout_seconds"});
            !shape)
            return base::error(shape.error());
        // Each optional member in turn, the first bad one reported.
        auto take = [&value](const char* key, auto read, auto& out) -> base::Result<void> {
            // A missing member leaves the default in place and is no error.
            if (!value.contains(key)) return {};
            auto given = read(value[key], "\"" + std::string(key) + "\"");
            if (!given) return base::error(given.error());
            out = *given;
            return {};
        };
        if (auto taken = take("from", read_int32, from); !taken) return base::error(taken.error());
        if (auto taken = take("to", read_int32, to); !taken) return base::error(taken.error());
        if (auto taken = take("weapons", read_text, weapons); !taken)
            return base::error(taken.error());
        if (auto taken = take("timeout_seconds", read_number, timeout); !taken)
            return base::error(taken.error());
        // Checked after the defaults are filled in: "from" 5 alone means levels 5 to 20. Equal
        // ends play a single level.
        if (from < 1 || to < from || to > 20)
            return base::error("\"from\" and \"to\" expect levels 1 to 20, from no higher than to");
        if (weapons != "free" && weapons != "all")
            return base::error("\"weapons\" is one of \"free\", \"all\"");
        // The negated form turns away NaN as well as zero and negative numbers.
        if (!(timeout > 0)) return base::error("\"timeout_seconds\" expects a number above 0");
        return StepAction([from, to, weapons, timeout](Session& s) {
            Autopilot& pilot = s.autopilot();
            const bool was_on = pilot.enabled();
            auto& settings = s.device().settings();
            // Written for "free" as well, so weapons owned earlier are taken away. The values
            // remain after the step, and a later summary reads them.
            for (int gun = 1; gun <= 4; ++gun)
                settings.set_int("gun" + std::to_string(gun), weapons == "all" ? 1 : 0);
            int won = 0;
            for (int level = from; level <= to; ++level) {
                // Set before the scene loads, so the mission starts with its level already in the
                // settings.
                settings.set_int("LevelIndex", level);
                // The previous mission may have ended on a panel that holds time at zero.
                s.world().set_time_scale(1);
                s.world().load_scene("Gameplay");
                StepOutcome loaded = s.advance_frames(1);
                if (!loaded.ok) return loaded;
                // Counted after the loading frame, so a result recorded during that frame is not
                // taken for this level's.
                const std::size_t before = pilot.results().size();
                pilot.set_enabled(true);
                StepOutcome out =
                    s.advance_until([&] { return pilot.results().size() > before; }, timeout,
                                    "level " + std::to_string(level) + " to end");
                // Restored in every round, so the next level's loading frame runs with the
                // caller's setting and an early return leaves nothing switched on.
                pilot.set_enabled(was_on);
                // One level that does not end in time stops the whole step, without playing the
                // rest or printing the total.
                if (!out.ok) return out;
                const MissionResult& r = pilot.results().back();
                won += r.won ? 1 : 0;
                char line[160];
                std::snprintf(line, sizeof line,
                              "level %2d: %s in %6.1f s, health lost %6.1f, shots fired %4llu",
                              r.level, r.won ? "won " : "lost", r.seconds,
                              static_cast<double>(r.health_lost),
                              static_cast<unsigned long long>(r.shots));
                device::log(std::string("levels: ") + line);
                std::cout << line << "\n";
            }
            // Both ends count: levels 3 to 7 make 5.
            std::cout << "levels " << from << "-" << to << " with " << weapons << " weapons: won "
                      << won << " of " << (to - from + 1) << "\n";
            std::cout.flush();
            return StepOutcome::pass();
        });
    });
    r.add("summary", [](const Json& value) -> base::Result<StepAction> {
        if (auto shape = check_members(value, {}, {}); !shape) return base::error(shape.error());
        return StepAction([](Session& s) {
            std::cout << "---- run summary ----\n";
            // Each line goes to the device log with a prefix and to standard output without one.
            for (const auto& line : run_summary(s)) {
                device::log("summary: " + line);
                std::cout << line << "\n";
            }
            std::cout.flush();
            return StepOutcome::pass();
        });
    });
}

}  // namespace adgame
