/*
 * Turns two run reports into a flat list of rows, each holding one figure from both sides, and
 * renders that list as a static HTML page. compare_runs walks the reports in a fixed order, from
 * run metadata to findings, and pairs networks, placements and documents by name, but game events
 * and order lists by position. Both values become text before they are compared, so rounding
 * decides what counts as a difference. render_compare_html calls compare_runs once, counts the
 * changed rows by section, and draws the same rows twice: the changed ones alone, then the whole
 * list in a collapsed block.
 */
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "apps/adgame/report/run_compare.hpp"

namespace adgame::report {

namespace {

// Takes 60 frames as one second, so frame 90 gives "1.50 s". One frame is about 0.017 s, more than
// the 0.01 s step of two decimals, so neighbouring frames still give different text and count as a
// change.
std::string at_seconds(std::uint64_t frame) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f s", static_cast<double>(frame) / 60.0);
    return buf;
}

// Takes a fraction, not a percentage: 0.256 gives "25.6%". Rates closer than the one decimal shown
// can read the same on both sides.
std::string as_percent(double rate) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f%%", rate * 100.0);
    return buf;
}

// Keeps the order of the tokens, so two lists with the same tokens in another order compare as
// different. {"a", "b"} gives "a,b" and an empty list gives an empty string.
std::string tokens_joined(const std::vector<std::string>& tokens) {
    std::string out;
    for (const std::string& t : tokens) out += (out.empty() ? "" : ",") + t;
    return out;
}

// Collects rows in the order they are added, which is also the order of the table on the page.
class Rows {
  public:
    void add(const char* section, const std::string& subject, const std::string& field,
             std::string a, std::string b) {
        rows_.push_back({section, subject, field, std::move(a), std::move(b)});
    }
    // Moves the rows out, so call it once, after the last add().
    std::vector<CompareRow> take() { return std::move(rows_); }

  private:
    std::vector<CompareRow> rows_;
};

// Each name of either side once, in the order first seen.
template <class T, class Key>
std::vector<std::string> union_of(const std::vector<T>& a, const std::vector<T>& b, Key key) {
    std::vector<std::string> out;
    // Side a is walked in full before side b, so names found only in b come last: {x, y} with {y,
    // z} gives x, y, z. The search through out is linear, which suits short lists.
    for (const auto* side : {&a, &b})
        for (const T& item : *side)
            if (std::find(out.begin(), out.end(), key(item)) == out.end()) out.push_back(key(item));
    return out;
}

// Returns a pointer into the vector, good only while that vector stays unchanged, or null when the
// name is absent. Callers turn the null into "-". With duplicate names the first one wins.
template <class T, class Key>
const T* find_by(const std::vector<T>& items, const std::string& name, Key key) {
    for (const T& item : items)
        if (key(item) == name) return &item;
    return nullptr;
}

// The game's own course: scenes entered and missions started or unlocked, with their times.
std::vector<std::string> game_events(const RunReport& r) {
    std::vector<std::string> out;
    // The time is part of the text, so the same event reached at another moment counts as changed.
    for (const TimelineEvent& e : r.timeline)
        if (e.kind == "scene" || e.kind == "mission")
            out.push_back(e.text + " at " + at_seconds(e.frame));
    return out;
}

}  // namespace

std::vector<CompareRow> compare_runs(const RunReport& a, const RunReport& b) {
    Rows rows;
    rows.add("run", "", "seed", std::to_string(a.metadata.seed), std::to_string(b.metadata.seed));
    rows.add("run", "", "profile", a.metadata.profile, b.metadata.profile);
    rows.add("run", "", "scenario", a.metadata.scenario, b.metadata.scenario);
    rows.add("run", "", "platform", a.metadata.platform, b.metadata.platform);
    rows.add("run", "", "reachability", a.metadata.reachability, b.metadata.reachability);

    rows.add("game", "", "length", at_seconds(a.frames), at_seconds(b.frames));
    const std::vector<std::string> ga = game_events(a), gb = game_events(b);
    // Events pair by position, not by name. With 3 events against 5 there are five rows, and side
    // a shows "-" in the last two. One extra event early on shifts the later ones, which then show
    // as changed too.
    for (std::size_t i = 0; i < std::max(ga.size(), gb.size()); ++i)
        rows.add("game", "", "event " + std::to_string(i + 1), i < ga.size() ? ga[i] : "-",
                 i < gb.size() ? gb[i] : "-");

    const auto doc_name = [](const ConfigView::Document& d) { return d.name; };
    for (const std::string& name : union_of(a.config.documents, b.config.documents, doc_name)) {
        const auto* da = find_by(a.config.documents, name, doc_name);
        const auto* db = find_by(b.config.documents, name, doc_name);
        rows.add("configuration", name, "status", da ? da->status : "-", db ? db->status : "-");
    }
    // Digests are a list of their own, so their names are united separately from the documents.
    // Since a digest follows the content, this row can differ where the status row does not.
    const auto digest_name = [](const std::pair<std::string, std::string>& d) { return d.first; };
    for (const std::string& name : union_of(a.config.digests, b.config.digests, digest_name)) {
        const auto* da = find_by(a.config.digests, name, digest_name);
        const auto* db = find_by(b.config.digests, name, digest_name);
        rows.add("configuration", name, "SHA-256", da ? da->second : "-", db ? db->second : "-");
    }
    // Both reports must have at least four order lists, because orders[i] is read without a bounds
    // check.
    for (std::size_t i = 0; i < 4; ++i)
        rows.add("configuration", "order list " + std::to_string(i), "tokens",
                 tokens_joined(a.config.orders[i]), tokens_joined(b.config.orders[i]));

    rows.add("network", "", "ad requests", std::to_string(a.requests.size()),
             std::to_string(b.requests.size()));
    rows.add("network", "", "rewards paid", std::to_string(a.rewards_paid),
             std::to_string(b.rewards_paid));
    const auto net_name = [](const NetworkStats& n) { return n.network; };
    for (const std::string& name : union_of(a.networks, b.networks, net_name)) {
        const NetworkStats* na = find_by(a.networks, name, net_name);
        const NetworkStats* nb = find_by(b.networks, name, net_name);
        // Calls get only for a side that has the network, so no null pointer is followed. An
        // absent network reads "-", which stays distinct from one that is present with a count of
        // 0.
        auto field = [&](const char* label, auto get) {
            rows.add("network", name, label, na ? get(*na) : "-", nb ? get(*nb) : "-");
        };
        field("requests made",
              [](const NetworkStats& n) { return std::to_string(n.requests_made); });
        // The field named requests holds answered loads; the load calls are in requests_made, one
        // row above.
        field("loads answered", [](const NetworkStats& n) { return std::to_string(n.requests); });
        field("fills", [](const NetworkStats& n) { return std::to_string(n.fills); });
        field("fill rate", [](const NetworkStats& n) { return as_percent(n.fill_rate()); });
        field("impressions", [](const NetworkStats& n) { return std::to_string(n.impressions); });
        field("clicks", [](const NetworkStats& n) { return std::to_string(n.clicks); });
        field("rewards", [](const NetworkStats& n) { return std::to_string(n.rewards); });
    }
    const auto place_name = [](const PlacementStats& p) { return p.placement; };
    for (const std::string& name : union_of(a.placements, b.placements, place_name)) {
        const PlacementStats* pa = find_by(a.placements, name, place_name);
        const PlacementStats* pb = find_by(b.placements, name, place_name);
        // Works like the network helper: "-" marks a placement that this side does not have.
        auto field = [&](const char* label, auto get) {
            rows.add("placement", name, label, pa ? get(*pa) : "-", pb ? get(*pb) : "-");
        };
        field("requests", [](const PlacementStats& p) { return std::to_string(p.requests); });
        field("switched off",
              [](const PlacementStats& p) { return std::to_string(p.switched_off); });
        field("impressions", [](const PlacementStats& p) { return std::to_string(p.impressions); });
    }
    // operator[] starts a new pair at zero, so a kind found on one side only shows 0 on the other,
    // not "-": two findings in a and none in b give "2" and "0". The map also puts the kinds in
    // alphabetical order.
    std::map<std::string, std::pair<int, int>> kinds;
    for (const Anomaly& x : a.anomalies) ++kinds[x.kind].first;
    for (const Anomaly& x : b.anomalies) ++kinds[x.kind].second;
    for (const auto& [kind, counts] : kinds)
        rows.add("findings", kind, "count", std::to_string(counts.first),
                 std::to_string(counts.second));
    return rows.take();
}

std::string render_compare_html(const RunReport& a, const RunReport& b, const std::string& name_a,
                                const std::string& name_b) {
    const std::vector<CompareRow> rows = compare_runs(a, b);
    // A set names each section once in the summary, in alphabetical order rather than row order.
    std::set<std::string> changed_sections;
    int changed = 0;
    for (const CompareRow& r : rows)
        if (r.changed()) {
            ++changed;
            changed_sections.insert(r.section);
        }
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>Run comparison</title><style>"
        "body{font:14px/1.4 system-ui,sans-serif;margin:24px;color:#222;background:#fafafa}"
        "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:3px 8px;"
        "text-align:left}th{background:#eee}tr.changed td{background:#fff3e0}"
        "tr.changed td.b{font-weight:bold}.muted{color:#777}td{max-width:48ch;"
        "overflow-wrap:anywhere}"
        "</style></head><body>\n<h1>Run comparison</h1>\n<p>A: <code>" +
        escape_html(name_a) + "</code><br>B: <code>" + escape_html(name_b) +
        "</code></p>\n<p id=\"summary\">";
    if (changed == 0) {
        out += "The two runs agree in every row.";
    } else {
        std::string sections;
        for (const std::string& s : changed_sections)
            sections += (sections.empty() ? "" : ", ") + s;
        out += std::to_string(changed) + " of " + std::to_string(rows.size()) +
               " rows changed, in: " + escape_html(sections) + ".";
    }
    // The seed warning takes precedence: with different seeds a changed game is to be expected, so
    // the second note appears only when the seeds agree. The "game" looked up here must match the
    // section name that compare_runs gives its rows.
    if (a.metadata.seed != b.metadata.seed)
        out += " <b>The seeds differ</b>: every row may change by chance alone.";
    else if (changed_sections.count("game"))
        out +=
            " <b>Game rows changed</b> with the same seed: the two runs did not play the same "
            "game, so the ad rows mix the configuration's effect with the game's.";
    out += "</p>\n";
    // Appends to out through the captured reference. Changed rows get their class in both tables,
    // so they stand out in the full list as well. The texts from the rows are escaped here, not in
    // compare_runs, which keeps them plain.
    const auto table = [&](const char* id, bool only_changed) {
        out += std::string("<table id=\"") + id +
               "\"><tr><th>Section</th><th>Subject</th><th>Figure</th><th>A</th><th>B</th></tr>";
        for (const CompareRow& r : rows) {
            if (only_changed && !r.changed()) continue;
            out += std::string("<tr") + (r.changed() ? " class=\"changed\"" : "") +
                   " data-section=\"" + escape_html(r.section) + "\"><td>" +
                   escape_html(r.section) + "</td><td>" + escape_html(r.subject) + "</td><td>" +
                   escape_html(r.field) + "</td><td>" + escape_html(r.a) + "</td><td class=\"b\">" +
                   escape_html(r.b) + "</td></tr>";
        }
        out += "</table>\n";
    };
    // Without a change the heading and its table are left out, as the table would hold nothing but
    // its header.
    if (changed > 0) {
        out += "<h2>What changed</h2>\n";
        table("changed", true);
    }
    out += "<details><summary>Every row (" + std::to_string(rows.size()) + ")</summary>\n";
    table("comparison", false);
    out += "</details>\n</body></html>\n";
    return out;
}

}  // namespace adgame::report
