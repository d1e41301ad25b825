// Sessions summed: the fleet's totals are the sums of its sessions, latency percentiles run over
// every session's answers, and lines merge by concatenation.

#include "apps/adgame/report/fleet_report.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "apps/adgame/report/run_data.hpp"

namespace {

using adgame::report::RunReport;
using JournalEntry = sdk::JournalEntry;

// A session whose admob loads answer after `latency` frames and whose interstitials fill or not,
// and one banner load that never answers.
std::string session_line(std::uint64_t seed, std::vector<std::uint64_t> latencies,
                         bool suppressed) {
    // Entries are appended in frame order. Their fields are network, operation, arguments and
    // frame.
    std::vector<JournalEntry> journal;
    std::uint64_t t = 0;
    for (std::uint64_t l : latencies) {
        journal.push_back({"admob", "loadInterstitial", {"i"}, t});
        // The parity of the latency picks the answer: 30 gives "filled", 9 gives "failed". The
        // frame is `t + l`, so the latency can be recovered as the answer's frame minus the
        // load's.
        journal.push_back({"slot",
                           l % 2 ? "failed" : "filled",
                           {"admob", "interstitial", "i", "no fill"},
                           t + l});
        // One frame past the answer, so each load is answered before the next is made and no two
        // loads overlap.
        t += l + 1;
    }
    journal.push_back({"admob", "loadBanner", {"b"}, t});  // never answered
    journal.push_back({"placement", "on_levelselection", {"order 0"}, t});
    journal.push_back({"admob", "showInterstitial", {"i"}, t});
    journal.push_back({"slot", "opened", {"admob", "interstitial", "i"}, t + 1});
    journal.push_back({"slot", "impression", {"admob", "interstitial", "i"}, t + 1});
    if (suppressed)
        journal.push_back(
            {"fb", "showInterstitial", {"suppressed: another full-screen ad is open"}, t + 2});
    adgame::report::ConfigView c;
    c.orders[0] = {"admob"};
    RunReport r = adgame::report::analyse(journal, c, {}, t + 100);
    r.metadata.seed = seed;
    // Earnings have to be on the report before `to_json`, or the line would carry none. The 5.0 is
    // a rate per thousand impressions, which is why the test below expects 0.005 for each one.
    adgame::report::estimate_earnings(r, {{"admob", {{"interstitial", 5.0}}}});
    nlohmann::json j = adgame::report::to_json(r, {});
    // The verdict is put on the JSON here, after the report is written out. Seed 3 is the one
    // session marked as not passed.
    j["passed"] = seed != 3;
    // `dump()` without an indent keeps the whole object on one line, which a reader that works
    // line by line needs.
    return j.dump() + "\n";
}

// Three sessions with different seeds, latencies and outcomes, so that each total can be traced to
// the session it came from.
TEST(FleetReport, TotalsAreTheSumsOfTheSessions) {
    const std::string a = session_line(1, {30, 60, 90}, false);
    const std::string b = session_line(2, {6, 12}, true);
    const std::string c = session_line(3, {9}, false);

    adgame::report::FleetReport fleet;
    // Each session line already ends in a newline, so the extra one makes an empty line. It must
    // count neither as a session nor as an error.
    std::istringstream lines(a + "\n" + b + c);  // a blank line between is allowed
    const auto read = adgame::report::read_fleet_lines(lines, fleet);
    ASSERT_TRUE(read.ok()) << read.error();

    EXPECT_EQ(fleet.sessions, 3);
    EXPECT_EQ(fleet.failed, 1);
    EXPECT_EQ(fleet.first_seed, 1u);
    EXPECT_EQ(fleet.last_seed, 3u);
    // One placement entry per session makes 3. Loads are counted per network instead, below.
    EXPECT_EQ(fleet.requests, 3);
    EXPECT_EQ(fleet.suppressed, 1);
    ASSERT_FALSE(fleet.networks.empty());
    const auto& admob = fleet.networks[0];
    EXPECT_EQ(admob.network, "admob");
    // Six interstitial loads and one banner load per session make 9 made. The three banners are
    // never answered, so only 6 count as `requests`.
    EXPECT_EQ(admob.requests_made, 9);
    EXPECT_EQ(admob.requests, 6);
    EXPECT_EQ(admob.fills, 5);  // the odd latency, 9 frames, is the one load that failed
    EXPECT_EQ(admob.impressions, 3);
    EXPECT_DOUBLE_EQ(admob.earnings, 3 * 0.005);
    EXPECT_DOUBLE_EQ(fleet.earnings, 3 * 0.005);
    // Latencies in seconds at 60 frames a second, merged over the sessions and sorted: 6 frames
    // are 0.1, 9 are 0.15 and 90 are 1.5. The failed load's 9 frames count too.
    const std::vector<double> expected = {0.1, 0.15, 0.2, 0.5, 1.0, 1.5};
    ASSERT_EQ(admob.latencies.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(admob.latencies[i], expected[i], 1e-9) << i;
    // The percentile is one of the measured values, not a blend. With six values, 0.5 picks the
    // third, 0.2, where interpolation would give 0.35, and 0.9 picks the sixth, 1.5.
    EXPECT_NEAR(adgame::report::percentile(admob.latencies, 0.5), 0.2, 1e-9);
    EXPECT_NEAR(adgame::report::percentile(admob.latencies, 0.9), 1.5, 1e-9);
    EXPECT_EQ(fleet.findings.at("suppressed"), 1);

    // Any split of the lines, read one after the other, sums to the same page.
    adgame::report::FleetReport split;
    // Seed 3 comes first here, so the page may not depend on the order of the lines. The second
    // read must add to what the first left in `split` rather than start again.
    std::istringstream first(c), second(a + b);
    ASSERT_TRUE(adgame::report::read_fleet_lines(first, split).ok());
    ASSERT_TRUE(adgame::report::read_fleet_lines(second, split).ok());
    EXPECT_EQ(adgame::report::render_fleet_html(split), adgame::report::render_fleet_html(fleet));
}

TEST(FleetReport, ABadLineIsNamed) {
    adgame::report::FleetReport fleet;
    std::istringstream lines(session_line(1, {6}, false) + "{\"format\": \"other\"}\n");
    const auto other = adgame::report::read_fleet_lines(lines, fleet);
    ASSERT_FALSE(other.ok());
    EXPECT_NE(other.error().find("line 2: not a run report"), std::string::npos) << other.error();
    std::istringstream broken("{\n");
    const auto not_json = adgame::report::read_fleet_lines(broken, fleet);
    ASSERT_FALSE(not_json.ok());
    EXPECT_NE(not_json.error().find("line 1: not JSON"), std::string::npos) << not_json.error();
}

}  // namespace
