/*
 * Sums many run reports into one FleetReport and renders the totals as a static HTML page.
 * read_fleet_lines parses one report per line and passes it to add_session, which adds the counts,
 * merges the latency lists and keeps the networks sorted by name. The totals hold counts and raw
 * latencies rather than rates, because rates and percentiles of single sessions cannot be summed;
 * render_fleet_html works them out at the end. The caller owns the FleetReport, and further calls
 * keep adding to it.
 */
#include "apps/adgame/report/fleet_report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "apps/adgame/report/run_data.hpp"

namespace adgame::report {

namespace {

// Finds the entry whose name field, chosen by the member pointer, equals name, or appends a new
// one with zero counts. The reference points into the vector, and a later append may move the
// elements, so finish with it before the next call on the same vector.
template <class T>
T& fleet_entry(std::vector<T>& all, std::string T::*key, const std::string& name) {
    for (T& x : all)
        if (x.*key == name) return x;
    T x;
    x.*key = name;
    all.push_back(std::move(x));
    return all.back();
}

// Adds a value only if it is not there yet, which keeps the order of first appearance.
void remember(std::vector<std::string>& seen, const std::string& value) {
    if (std::find(seen.begin(), seen.end(), value) == seen.end()) seen.push_back(value);
}

std::string with_decimals(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Shows "-" when whole is 0, which also avoids the division. Multiplying by 100.0 first keeps the
// sum in floating point: 3 of 8 gives "37.5%", not 0.
std::string ratio(int part, int whole) {
    return whole ? with_decimals(100.0 * part / whole, 1) + "%" : "-";
}

// Tests for an empty list itself, because percentile returns 0 there and "0.00 s" would read as an
// instant answer.
std::string seconds_or_dash(const std::vector<double>& sorted, double q) {
    return sorted.empty() ? "-" : with_decimals(percentile(sorted, q), 2) + " s";
}

}  // namespace

// Picks an existing value and does not interpolate. With 10 values and q = 0.9 the rank is 9, so
// index 8 is returned; with 4 values and q = 0.5 it is the second. The input must be in ascending
// order.
double percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    const double rank = std::ceil(q * static_cast<double>(sorted.size()));
    // A q of 0 gives rank 0, which is taken as the first value instead of wrapping below zero in
    // the unsigned subtraction.
    const std::size_t i = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
    // Keeps the index inside the list if q is above 1.
    return sorted[std::min(i, sorted.size() - 1)];
}

void add_session(FleetReport& f, const RunReport& r, bool passed) {
    // The first session sets both seeds whatever their value; without that test first_seed would
    // stay at its initial 0, as no unsigned seed is lower. Both lines must run before sessions is
    // incremented.
    if (f.sessions == 0 || r.metadata.seed < f.first_seed) f.first_seed = r.metadata.seed;
    if (f.sessions == 0 || r.metadata.seed > f.last_seed) f.last_seed = r.metadata.seed;
    ++f.sessions;
    if (!passed) ++f.failed;
    // An empty name is stored under the word the page shows for it, so unnamed sessions also
    // appear in the list.
    remember(f.profiles, r.metadata.profile.empty() ? "default" : r.metadata.profile);
    remember(f.scenarios, r.metadata.scenario.empty() ? "none" : r.metadata.scenario);
    f.requests += static_cast<int>(r.requests.size());
    f.suppressed += r.suppressed;
    f.rewards_paid += r.rewards_paid;
    // One session with an estimate is enough to switch the earnings columns on for the whole
    // fleet.
    f.estimated |= r.estimated;
    f.earnings += r.earnings;
    f.earnings_unplaced += r.earnings_unplaced;
    f.frames += r.frames;
    for (const NetworkStats& n : r.networks) {
        FleetNetwork& t = fleet_entry(f.networks, &FleetNetwork::network, n.network);
        t.requests_made += n.requests_made;
        t.requests += n.requests;
        t.fills += n.fills;
        t.impressions += n.impressions;
        t.unanswered += n.unanswered;
        t.rewards += n.rewards;
        t.earnings += n.earnings;
        std::vector<double> merged;
        // std::merge needs both inputs sorted and may not write over them, hence the separate
        // vector. {0.5, 2.0} with {1.0} gives {0.5, 1.0, 2.0}. The percentiles and the worst
        // latency rely on this order, so each session's list must arrive sorted.
        std::merge(t.latencies.begin(), t.latencies.end(), n.latencies.begin(), n.latencies.end(),
                   std::back_inserter(merged));
        t.latencies = std::move(merged);
    }
    for (const PlacementStats& p : r.placements) {
        FleetPlacement& t = fleet_entry(f.placements, &FleetPlacement::placement, p.placement);
        t.requests += p.requests;
        t.switched_off += p.switched_off;
        t.impressions += p.impressions;
        t.ready += p.ready;
        t.finished += p.finished;
        t.skipped += p.skipped;
        t.earnings += p.earnings;
    }
    // Counts sessions, not findings: three anomalies of one kind in a session add 1. That is what
    // lets the page say "in 2 of 5 sessions".
    std::vector<std::string> kinds;
    for (const Anomaly& a : r.anomalies) remember(kinds, a.kind);
    for (const std::string& k : kinds) ++f.findings[k];
    // Makes the order of the network rows independent of the order in which sessions were added.
    std::sort(f.networks.begin(), f.networks.end(),
              [](const auto& a, const auto& b) { return a.network < b.network; });
}

base::Result<void> read_fleet_lines(std::istream& in, FleetReport& fleet) {
    std::string line;
    // The number advances on blank lines too, so an error names the line as a text editor counts
    // it.
    for (int number = 1; std::getline(in, line); ++number) {
        // The "\r" lets an empty line of a file with Windows line ends count as blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const std::string at = "line " + std::to_string(number) + ": ";
        // The last argument turns exceptions off; bad input then comes back as a discarded value,
        // tested next.
        const nlohmann::json data = nlohmann::json::parse(line, nullptr, false);
        if (data.is_discarded()) return base::error(at + "not JSON");
        auto report = from_json(data);
        // Stops at the first bad line, but the sessions of earlier lines are already in fleet and
        // stay there. A caller that wants all or nothing has to drop the report on failure.
        if (!report) return base::error(at + report.error());
        // A line without a "passed" field counts as passed.
        add_session(fleet, *report, data.value("passed", true));
    }
    return {};
}

std::string render_fleet_html(const FleetReport& f) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>Fleet report</title><style>"
        "body{font:14px/1.4 system-ui,sans-serif;margin:24px;color:#222;background:#fafafa}"
        "h2{font-size:18px;margin-top:28px;border-bottom:1px solid #ccc}"
        "table{border-collapse:collapse;margin:8px 0}td,th{border:1px solid #ccc;padding:3px 8px;"
        "text-align:left}th{background:#eee}td.n{text-align:right;"
        "font-variant-numeric:tabular-nums}.muted{color:#777}.bad{color:#a00}"
        "</style></head><body>\n<h1>Fleet report</h1>\n";
    std::string profiles, scenarios;
    for (const auto& p : f.profiles) profiles += (profiles.empty() ? "" : ", ") + p;
    for (const auto& s : f.scenarios) scenarios += (scenarios.empty() ? "" : ", ") + s;
    out += "<p id=\"fleet\"><span data-field=\"sessions\">" + std::to_string(f.sessions) +
           "</span> sessions, seeds " + std::to_string(f.first_seed) + " to " +
           std::to_string(f.last_seed) + ", ad profile " + escape_html(profiles) + ", scenario " +
           escape_html(scenarios) + "; " + with_decimals(static_cast<double>(f.frames) / 60.0, 1) +
           " s of play in all.";
    if (f.failed > 0)
        out += " <span class=\"bad\">" + std::to_string(f.failed) +
               " sessions did not pass their scenario.</span>";
    out += "</p>\n<p>Ad requests: <span data-field=\"requests\">" + std::to_string(f.requests) +
           "</span>; suppressed full-screen requests: <span data-field=\"suppressed\">" +
           std::to_string(f.suppressed) + "</span>; rewards paid: <span data-field=\"rewards\">" +
           std::to_string(f.rewards_paid) + "</span>.</p>\n";
    // The per-session average is guarded against a fleet with no sessions.
    if (f.estimated)
        out +=
            "<p><b>Estimated earnings</b> (an estimate from the ad profile's eCPM, not money "
            "any network reported): <span data-field=\"earnings\">" +
            with_decimals(f.earnings, 4) + "</span> in all, " +
            with_decimals(f.sessions ? f.earnings / f.sessions : 0, 4) +
            " per session; banners and natives " + with_decimals(f.earnings_unplaced, 4) +
            ".</p>\n";
    out +=
        "<h2>Networks</h2><table id=\"fleet-networks\"><tr><th>Network</th><th>Requests made</th>"
        "<th>Loads answered</th>"
        "<th>Fills</th><th>Fill rate</th><th>Impressions</th><th>Show rate</th>"
        "<th>Never answered</th><th>Latency p50</th><th>p90</th><th>p99</th><th>Worst</th>"
        "<th>Rewards</th>";
    if (f.estimated) out += "<th>Estimated earnings</th>";
    out += "</tr>";
    for (const FleetNetwork& n : f.networks) {
        out += "<tr><td>" + escape_html(n.network) + "</td>";
        // Escapes the network name but inserts v as it is, so pass only numbers or fixed text such
        // as "-".
        const auto cell = [&](const char* field, const std::string& v) {
            out += "<td class=\"n\" data-network=\"" + escape_html(n.network) + "\" data-field=\"" +
                   field + "\">" + v + "</td>";
        };
        cell("requests-made", std::to_string(n.requests_made));
        cell("requests", std::to_string(n.requests));
        cell("fills", std::to_string(n.fills));
        // The base is answered loads, not load calls: 3 fills from 4 answers give "75.0%" however
        // many calls were made.
        cell("fill-rate", ratio(n.fills, n.requests));
        cell("impressions", std::to_string(n.impressions));
        cell("show-rate", ratio(n.impressions, n.fills));
        cell("unanswered", std::to_string(n.unanswered));
        cell("latency-p50", seconds_or_dash(n.latencies, 0.5));
        cell("latency-p90", seconds_or_dash(n.latencies, 0.9));
        cell("latency-p99", seconds_or_dash(n.latencies, 0.99));
        // The latencies are in ascending order, so the last is the worst. The test for an empty
        // list must come first, since back() needs an element.
        cell("latency-worst",
             n.latencies.empty() ? "-" : with_decimals(n.latencies.back(), 2) + " s");
        cell("rewards", std::to_string(n.rewards));
        // Must use the same condition as the header cell above, or the columns no longer line up.
        if (f.estimated) cell("earnings", with_decimals(n.earnings, 4));
        out += "</tr>";
    }
    out +=
        "</table>\n<h2>Placements</h2><table id=\"fleet-placements\"><tr><th>Placement</th>"
        "<th>Requests</th><th>Switched off</th><th>Impressions</th><th>Ready when asked</th>"
        "<th>Videos finished</th><th>Videos skipped</th>";
    if (f.estimated) out += "<th>Estimated earnings</th>";
    out += "</tr>";
    for (const FleetPlacement& p : f.placements) {
        out += "<tr><td>" + escape_html(p.placement) + "</td>";
        // The placement name goes into the data-network attribute as well; the "placement-" prefix
        // on the field names keeps these cells apart from the network ones.
        const auto cell = [&](const char* field, const std::string& v) {
            out += "<td class=\"n\" data-network=\"" + escape_html(p.placement) +
                   "\" data-field=\"" + field + "\">" + v + "</td>";
        };
        cell("placement-requests", std::to_string(p.requests));
        cell("placement-off", std::to_string(p.switched_off));
        cell("placement-impressions", std::to_string(p.impressions));
        cell("placement-ready", std::to_string(p.ready));
        cell("placement-finished", std::to_string(p.finished));
        cell("placement-skipped", std::to_string(p.skipped));
        if (f.estimated) cell("placement-earnings", with_decimals(p.earnings, 4));
        out += "</tr>";
    }
    out += "</table>\n<h2>Worth a look</h2>\n";
    if (f.findings.empty()) {
        out += "<p>No session raised a finding.</p>\n";
    } else {
        out += "<ul id=\"fleet-findings\">";
        // The findings come from a map, so they are listed by kind in alphabetical order.
        for (const auto& [kind, count] : f.findings)
            out += "<li><b>" + escape_html(kind) + "</b>: in " + std::to_string(count) + " of " +
                   std::to_string(f.sessions) + " sessions</li>";
        out += "</ul>\n";
    }
    out +=
        "<p class=\"muted\">Latency percentiles are over every answered load of every session "
        "(nearest rank). Each session's own report is one line of the lines file; lines from "
        "several machines merge by concatenating their files.</p>\n</body></html>\n";
    return out;
}

}  // namespace adgame::report
