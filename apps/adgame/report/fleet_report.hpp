#pragma once
// Many sessions with the same documents and profile, summed: the figures an operator weighs
// before publishing a waterfall. Read from JSON lines, one run report per line, so the lines of
// runs made anywhere merge by concatenating their files.

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "apps/adgame/report/run_report.hpp"
#include "platform/base/result.hpp"

namespace adgame::report {

struct FleetNetwork {
    std::string network;
    int requests_made = 0, requests = 0, fills = 0, impressions = 0, unanswered = 0, rewards = 0;
    std::vector<double> latencies;  // every session's, sorted
    double earnings = 0;
};

struct FleetPlacement {
    std::string placement;
    int requests = 0, switched_off = 0, impressions = 0, ready = 0, finished = 0, skipped = 0;
    double earnings = 0;
};

struct FleetReport {
    int sessions = 0;
    int failed = 0;  // sessions whose scenario did not pass
    std::uint64_t first_seed = 0, last_seed = 0;
    std::vector<std::string> profiles, scenarios;  // as the lines name them, each once
    int requests = 0, suppressed = 0, rewards_paid = 0;
    bool estimated = false;
    double earnings = 0, earnings_unplaced = 0;
    std::uint64_t frames = 0;
    std::vector<FleetNetwork> networks;      // by name
    std::vector<FleetPlacement> placements;  // by name
    std::map<std::string, int> findings;     // Worth a look kind -> sessions that raised it
};

// The value at fraction q (0..1) of sorted values, nearest rank; 0 when there are none.
double percentile(const std::vector<double>& sorted, double q);

// Adds one session's report; `passed` is whether its scenario held.
void add_session(FleetReport& fleet, const RunReport& session, bool passed);

// Adds the sessions of JSON lines (blank lines skipped); fails with "line N: why" at the first
// bad one.
base::Result<void> read_fleet_lines(std::istream& in, FleetReport& fleet);

std::string render_fleet_html(const FleetReport& fleet);

}  // namespace adgame::report
