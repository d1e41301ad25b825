// The report as data and two runs side by side: the data carries what the page shows, and a
// comparison flags exactly the rows that moved.

#include "apps/adgame/report/run_data.hpp"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "apps/adgame/report/run_compare.hpp"
#include "apps/adgame/report/run_report.hpp"

namespace {

using adgame::report::RunReport;
using JournalEntry = sdk::JournalEntry;

// One journal for all the reports below. It holds a load that fails 30 frames after its request, a
// fill, an interstitial that opens with no close after it, and a rewarded video watched to its end
// and paid with 500. The test below reads entry 4 by its index, so new entries belong after it.
const std::vector<JournalEntry> kJournal = {
    {"placement", "on_levelselection", {"order 0"}, 10},
    {"fb", "loadInterstitial", {}, 10},
    {"admob", "showInterstitial", {"unit-1"}, 10},
    {"slot", "opened", {"admob", "interstitial", "unit-1"}, 11},
    {"slot", "failed", {"fb", "interstitial", "p1", "no fill"}, 40},
    {"slot", "filled", {"admob", "interstitial", "unit-1"}, 60},
    {"placement", "showvideo", {"order 3"}, 90},
    {"admob", "showRewardBasedVideo", {"v"}, 90},
    {"slot", "closed", {"admob", "rewarded", "v", "finished"}, 300},
    {"placement", "increasetext", {"500"}, 300},
};

// Builds a report in which only order list 0 varies. Journal, events, documents, list 3 and
// metadata are fixed, so any difference between two results comes from `list0` or from what a test
// changes afterwards.
RunReport report_of(std::vector<std::string> list0) {
    adgame::report::ConfigView c;
    c.orders[0] = std::move(list0);
    c.orders[3] = {"admob"};
    c.documents = {{"packaged", "applied", "Data.xml"}, {"game", "not applied", "HTTP 404"}};
    const std::vector<adgame::report::RunEvent> events = {{0, "scene", "scene Main Menu"},
                                                          {200, "mission", "mission 1 starts"}};
    // `c` is moved from here and must not be read again. The run ends at frame 400, after the last
    // journal entry at 300.
    RunReport r = adgame::report::analyse(kJournal, std::move(c), events, 400);
    r.metadata = {7, "instant", "main.json", "android", "lan"};
    return r;
}

// Every figure cell of the page (data-network / data-field) holds what the data says.
TEST(RunReportData, JsonCarriesThePagesFiguresAndReadsBack) {
    // Goes round in three steps: the JSON's figures are gathered in a map, the page's cells are
    // checked against it, and the JSON is read back into a report that must render the same page.
    const RunReport r = report_of({"fb", "admob"});
    const nlohmann::json data = adgame::report::to_json(r, kJournal);
    EXPECT_EQ(data["metadata"]["seed"], 7);
    EXPECT_EQ(data["metadata"]["profile"], "instant");
    ASSERT_EQ(data["journal"].size(), kJournal.size());
    // Entry 4 is fb's failed load, and its fourth argument is the reason.
    EXPECT_EQ(data["journal"][4]["args"][3], "no fill");

    // Keyed as the page marks its cells, name then field, such as "admob/fills", with the value as
    // text so that it compares directly with the matched cell.
    std::map<std::string, std::string> from_json;
    for (const auto& n : data["networks"]) {
        const std::string name = n["network"];
        for (const char* f :
             {"requests", "fills", "impressions", "clicks", "rewards", "unanswered"})
            from_json[name + "/" + f] = std::to_string(n[f].get<int>());
        // The JSON spells this field with an underscore and the page with a hyphen, so it can't go
        // through the loop above.
        from_json[name + "/requests-made"] = std::to_string(n["requests_made"].get<int>());
    }
    // Placement rows use the same two page attributes as network rows. The "placement-" prefix
    // tells their fields from the networks' fields, and `switched_off` becomes "placement-off".
    for (const auto& p : data["placements"]) {
        const std::string name = p["placement"];
        from_json[name + "/placement-requests"] = std::to_string(p["requests"].get<int>());
        from_json[name + "/placement-off"] = std::to_string(p["switched_off"].get<int>());
        from_json[name + "/placement-impressions"] = std::to_string(p["impressions"].get<int>());
        for (const char* f : {"ready", "finished", "skipped"})
            from_json[name + "/placement-" + f] = std::to_string(p[f].get<int>());
    }
    const std::string page = adgame::report::render_html(r);
    // Matches whole numbers only, since a `<` must follow the digits directly. A cell with a
    // decimal or a unit is passed over.
    static const std::regex kCell(R"re(data-network="([^"]+)" data-field="([a-z-]+)">([0-9]+)<)re");
    int cells = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), kCell);
         it != std::sregex_iterator(); ++it, ++cells) {
        const std::string key = (*it)[1].str() + "/" + (*it)[2].str();
        // Checked before the lookup because `operator[]` would insert an empty value for an
        // unknown key, and that would also raise the size compared after the loop.
        ASSERT_TRUE(from_json.count(key)) << key;
        EXPECT_EQ(from_json[key], (*it)[3].str()) << key;
    }
    // The loop proves that each cell is in the data. The count covers the other direction, a
    // figure of the data that has no cell.
    EXPECT_EQ(cells, static_cast<int>(from_json.size()))
        << "every figure of the data is on the page";
    for (const auto& a : data["anomalies"])
        EXPECT_NE(page.find(a["kind"].get<std::string>()), std::string::npos) << a;

    // Both sides are written with an empty journal, because the journal is passed to `to_json`
    // separately and isn't taken from the report.
    const auto read = adgame::report::from_json(data);
    ASSERT_TRUE(read.ok()) << read.error();
    const RunReport& back = *read;
    EXPECT_EQ(adgame::report::to_json(back, {}), adgame::report::to_json(r, {}));
    EXPECT_EQ(adgame::report::render_html(back), page);
}

TEST(RunReportData, ForeignDataIsRejectedWithItsReason) {
    const nlohmann::json good = adgame::report::to_json(report_of({"admob"}), {});
    struct Case {
        const char* name;
        nlohmann::json data;
        const char* reason;
    };
    // Copies of a valid document with one field spoiled in each, so the reason given can only come
    // from that field.
    nlohmann::json wrong_version = good, wrong_type = good;
    wrong_version["version"] = 99;
    // A text where a list belongs. The reader has to turn this into an error result, as an
    // exception would end the test before the reason is checked.
    wrong_type["networks"] = "many";
    const Case cases[] = {
        {"NotAnObject", nlohmann::json::array(), "not a run report"},
        {"OtherFormat", {{"format", "something else"}}, "not a run report"},
        {"LaterVersion", wrong_version, "version 99"},
        {"FieldOfTheWrongType", wrong_type, "wrong type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = adgame::report::from_json(c.data);
        ASSERT_FALSE(read.ok());
        EXPECT_NE(read.error().find(c.reason), std::string::npos) << read.error();
    }
}

// Two runs of the same game that differ only in list 0: the rows that move are the
// configuration's and the ads', never the run's or the game's.
TEST(RunCompare, OnlyTheRowsThatMovedAreFlagged) {
    // `b` differs in three places: the order of list 0, one fill and one placement impression.
    // They give four changed rows, because the fill rate is derived from the fills and moves with
    // them.
    const RunReport a = report_of({"fb", "admob"});
    RunReport b = report_of({"admob", "fb"});
    b.networks[0].fills += 1;  // admob: one more fill
    b.placements[0].impressions += 1;

    std::vector<std::string> moved;
    for (const auto& row : adgame::report::compare_runs(a, b))
        if (row.changed()) moved.push_back(row.section + "/" + row.subject + "/" + row.field);
    // The vectors are compared in order, so this also fixes the order of the sections:
    // configuration, network, placement.
    EXPECT_EQ(moved, (std::vector<std::string>{"configuration/order list 0/tokens",
                                               "network/admob/fills", "network/admob/fill rate",
                                               "placement/on_levelselection/impressions"}));

    const std::string page = adgame::report::render_compare_html(a, b, "a.json", "b.json");
    // The page's count has to agree with the four rows found above.
    EXPECT_NE(page.find("4 of "), std::string::npos);
    EXPECT_NE(page.find("rows changed, in: configuration, network, placement."), std::string::npos);
    EXPECT_EQ(page.find("Game rows changed"), std::string::npos);

    // A run compared with itself is the null case, in which no row may count as changed.
    for (const auto& row : adgame::report::compare_runs(a, a)) EXPECT_FALSE(row.changed());
    // Only the mission's start moves, from frame 200 to 260. No ad figure changes, so the notice
    // can only come from the game's rows.
    RunReport slower = a;
    for (auto& e : slower.timeline)
        if (e.kind == "mission") e.frame += 60;
    const std::string game_moved = adgame::report::render_compare_html(a, slower, "a", "b");
    EXPECT_NE(game_moved.find("Game rows changed"), std::string::npos)
        << "a game that played differently is said, not hidden among the ad rows";
}

}  // namespace
