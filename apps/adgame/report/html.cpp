// The page is static: no script, no external file, charts drawn here as inline SVG. Every
// text that comes from a document or the journal goes through escape_html().

#include <algorithm>
#include <cstdio>
#include <string>

#include "apps/adgame/report/run_report.hpp"

namespace adgame::report {

namespace {

// The comparison and fleet pages divide by a literal 60.0, so changing only this constant would
// make the pages disagree about the same run.
constexpr double kFramesPerSecond = 60.0;

// The "*" in the format takes the number of decimals from the argument. The results go into both
// table text and SVG attributes.
std::string num(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Frame 90 gives "1.50 s".
std::string seconds(std::uint64_t frame) {
    return num(static_cast<double>(frame) / kFramesPerSecond, 2) + " s";
}

// Takes a fraction: 0.375 gives "37.5%".
std::string percent(double rate) {
    return num(rate * 100.0, 1) + "%";
}

// Goes into the style element unescaped. The class names here are the ones the functions below
// write, such as ok, bad, muted, ws and anomaly, so rename them in both places.
const char* kStyle = R"(
body{font:14px/1.4 system-ui,sans-serif;margin:24px;color:#222;background:#fafafa}
h1{font-size:22px}h2{font-size:18px;margin-top:28px;border-bottom:1px solid #ccc}
table{border-collapse:collapse;margin:8px 0}td,th{border:1px solid #ccc;padding:3px 8px;text-align:left}
th{background:#eee}td.n{text-align:right;font-variant-numeric:tabular-nums}
.ok{color:#070}.bad{color:#a00}.muted{color:#777}
code{background:#eee;padding:0 3px}
.anomaly{background:#fff3e0}.none{color:#070}.ws{color:#c00;font-weight:bold}
svg text{font:11px system-ui,sans-serif}
)";

// A token exactly as written: white space the controller would not trim is drawn, so
// " fb" does not read as "fb".
std::string token_html(std::string_view token) {
    std::string out;
    // Works byte by byte, which leaves UTF-8 text whole: the characters replaced here and in
    // escape_html are ASCII, and no byte of a multi-byte character equals one of them.
    for (char c : token) {
        if (c == ' ')
            out += "<span class=\"ws\" title=\"space\">&#9251;</span>";
        else if (c == '\t')
            out += "<span class=\"ws\" title=\"tab\">&#8677;</span>";
        else if (c == '\n' || c == '\r')
            out += "<span class=\"ws\" title=\"line break\">&#8629;</span>";
        else
            out += escape_html(std::string_view(&c, 1));
    }
    // An empty token would leave nothing to see in its code element, so it gets a sign of its own.
    return out.empty() ? "<span class=\"ws\" title=\"empty token\">&#8709;</span>" : out;
}

// Escapes its text, so pass it plain; markup given to it would show up as visible tags.
void cell(std::string& out, const std::string& text) {
    out += "<td>" + escape_html(text) + "</td>";
}

// Only the name is escaped. The value and the field go in as they are, so callers pass formatted
// numbers, "-" and fixed field names. The data attributes let a reader of the page find a figure
// without relying on column positions.
void num_cell(std::string& out, const std::string& network, const char* field,
              const std::string& value) {
    out += "<td class=\"n\" data-network=\"" + escape_html(network) + "\" data-field=\"" + field +
           "\">" + value + "</td>";
}

void config_section(std::string& out, const ConfigView& c) {
    out +=
        "<h2 id=\"config\">Configuration that applied</h2>\n<table id=\"documents\"><tr>"
        "<th>Document</th><th>Status</th><th>Note</th></tr>";
    for (const auto& d : c.documents) {
        out += "<tr>";
        cell(out, d.name);
        // Only the exact status "applied" is shown as good; any other text gets the bad class.
        out += "<td class=\"" + std::string(d.status == "applied" ? "ok" : "bad") + "\">" +
               escape_html(d.status) + "</td>";
        cell(out, d.note);
        out += "</tr>";
    }
    out += "</table>\n";
    // The paragraph is left out when there are no digests, so no label stands without values.
    if (!c.digests.empty()) {
        out += "<p class=\"muted\">SHA-256 of each applied document as fetched: ";
        for (const auto& [name, digest] : c.digests)
            out += escape_html(name) + " <code data-digest=\"" + escape_html(name) + "\">" +
                   escape_html(digest) + "</code> ";
        out += "</p>\n";
    }
    out +=
        "<table id=\"orders\"><tr><th>Order list</th><th>Tokens, in order</th>"
        "<th>From</th></tr>";
    // Indexed by list number in the loop below, so it needs a label for each list in orders.
    // order_sources is read with the same index and must be at least as long.
    static const char* kUse[4] = {"0: level selection, pause step 1",
                                  "1: level success and failure, pause step 2",
                                  "2: exit, pause step 3", "3: rewarded video"};
    for (std::size_t i = 0; i < c.orders.size(); ++i) {
        // Holds finished HTML, with each token already escaped by token_html. It is therefore
        // appended as it is; escaping it again would show the tags as text.
        std::string tokens;
        for (const auto& t : c.orders[i]) {
            // A token is known when it is "myinster" or when network_of_token gives a name for it.
            // Others are still listed in their place, only muted, so the list reads in full.
            const bool known = t == "myinster" || !network_of_token(t).empty();
            tokens += "<code class=\"" + std::string(known ? "" : "muted") + "\">" + token_html(t) +
                      "</code> ";
        }
        out += "<tr><td>" + std::string(kUse[i]) + "</td><td data-order=\"" + std::to_string(i) +
               "\">" + tokens + "</td><td data-order-source=\"" + std::to_string(i) + "\">" +
               escape_html(c.order_sources[i]) + "</td></tr>";
    }
    // The properties sit in a collapsed block with their count in the summary, which keeps a long
    // list from pushing the rest of the page down.
    out += "</table>\n<details><summary>Every property (" + std::to_string(c.properties.size()) +
           ")</summary><table id=\"properties\">"
           "<tr><th>Property</th><th>Value</th></tr>";
    for (const auto& [k, v] : c.properties) {
        out += "<tr>";
        cell(out, k);
        cell(out, v);
        out += "</tr>";
    }
    out += "</table></details>\n<p>Catalogue: " + std::to_string(c.icons.size()) + " icons, " +
           std::to_string(c.fullscreen.size()) + " full-screen pictures listed";
    // Appears only if a download failed, with the plural chosen by count: "1 download failed", "2
    // downloads failed". The details are left to the anomaly section at the end of the page.
    if (!c.catalogue_failures.empty())
        out += "; <span class=\"bad\">" + std::to_string(c.catalogue_failures.size()) +
               " download" + (c.catalogue_failures.size() == 1 ? "" : "s") +
               " failed</span> (see Worth a look)";
    out += ".</p>\n";
}

// Draws one lane per event kind and places each event by its frame, scaled so that the run's full
// length fills the width.
void timeline_chart(std::string& out, const RunReport& r) {
    const double width = 900, height = 150, left = 80;
    // A run of 0 frames counts as 1 here, since span is the divisor for every position below.
    const double span = static_cast<double>(std::max<std::uint64_t>(r.frames, 1));
    // The two arrays belong together by index, and the loops below use the literal 5. A new kind
    // needs an entry in both arrays, the new count in the loops and room within the height.
    static const char* kRows[] = {"scene", "mission", "placement", "shown", "reward"};
    static const char* kColours[] = {"#607d8b", "#3f51b5", "#ff9800", "#4caf50", "#e91e63"};
    // The viewBox has the same size as the drawing, 980 by 170, so one unit is one pixel until the
    // page is zoomed.
    out += "<svg id=\"timeline-chart\" role=\"img\" width=\"" + num(width + left, 0) +
           "\" height=\"" + num(height + 20, 0) + "\" viewBox=\"0 0 " + num(width + left, 0) + " " +
           num(height + 20, 0) + "\">";
    // The lanes lie at y = 15, 43, 71, 99 and 127. The circles below use the same formula, so
    // change both together.
    for (int row = 0; row < 5; ++row) {
        const double y = 15 + row * 28;
        out += "<text x=\"0\" y=\"" + num(y + 4, 0) + "\">" + kRows[row] + "</text>";
        out += "<line x1=\"" + num(left, 0) + "\" x2=\"" + num(left + width, 0) + "\" y1=\"" +
               num(y, 0) + "\" y2=\"" + num(y, 0) + "\" stroke=\"#ddd\"/>";
    }
    for (const TimelineEvent& e : r.timeline) {
        // Searches for the lane by kind; row ends at 5 when none matches.
        int row = 0;
        while (row < 5 && e.kind != kRows[row]) ++row;
        // Must come before the lookups below, as index 5 is past the end of kColours. Any unlisted
        // kind lands in the "shown" lane, not just the house ad.
        if (row == 5) row = 3;  // the house ad is a shown ad
        // In a run of 3600 frames, an event at frame 1800 gets x = 80 + 900 * 0.5 = 530. Frame 0
        // sits on the left end of the lane and the last frame on its right end.
        const double x = left + width * static_cast<double>(e.frame) / span;
        const double y = 15 + row * 28;
        // The title element gives the time and text as a tooltip, which works without a script.
        out += "<circle class=\"event\" cx=\"" + num(x, 1) + "\" cy=\"" + num(y, 0) +
               "\" r=\"4\" fill=\"" + kColours[row] + "\"><title>" + seconds(e.frame) + ": " +
               escape_html(e.text) + "</title></circle>";
    }
    // The end label starts 50 units before the right end, at x = 930, so that its text fits inside
    // the drawing.
    out += "<text x=\"" + num(left, 0) + "\" y=\"" + num(height + 15, 0) +
           "\">0 s</text><text x=\"" + num(left + width - 50, 0) + "\" y=\"" + num(height + 15, 0) +
           "\">" + seconds(r.frames) + "</text></svg>\n";
}

// The table repeats the chart's events with their exact frame numbers, since nearby circles can
// cover each other.
void timeline_section(std::string& out, const RunReport& r) {
    out += "<h2 id=\"timeline\">Timeline</h2>\n";
    timeline_chart(out, r);
    out += "<details><summary>Every event (" + std::to_string(r.timeline.size()) +
           ")</summary><table id=\"events\"><tr><th>Time</th><th>Frame</th><th>Kind</th>"
           "<th>What</th></tr>";
    for (const TimelineEvent& e : r.timeline) {
        out += "<tr><td class=\"n\">" + seconds(e.frame) + "</td><td class=\"n\">" +
               std::to_string(e.frame) + "</td>";
        cell(out, e.kind);
        cell(out, e.text);
        out += "</tr>";
    }
    out += "</table></details>\n";
}

// Writes one row per ad request, with the networks it tried as a numbered list inside the row.
void waterfall_section(std::string& out, const RunReport& r) {
    out += "<h2 id=\"waterfalls\">Ad requests (" + std::to_string(r.requests.size()) +
           ")</h2>\n<table id=\"requests\"><tr><th>Time</th><th>Placement</th><th>Order</th>"
           "<th>Networks asked, in order</th><th>Result</th></tr>";
    for (const AdRequest& q : r.requests) {
        out += "<tr class=\"request\"><td class=\"n\">" + seconds(q.frame) + "</td>";
        cell(out, q.placement);
        // A negative order means the request has no list number, and shows as "-".
        out += "<td class=\"n\">" + (q.order < 0 ? std::string("-") : std::to_string(q.order)) +
               "</td><td><ol>";
        // Steps that were not asked are gathered here and printed after the list. The numbers in
        // the list then count only the networks that were really asked.
        std::string not_asked;
        for (const WaterfallStep& s : q.steps) {
            if (s.answer == "not asked") {
                not_asked += (not_asked.empty() ? "" : ", ") + escape_html(s.token);
                continue;
            }
            // rfind with position 0 can match only at the start, so this tests for a prefix: an
            // answer that begins with "ready" and goes on with more text is still good.
            const bool good = s.answer.rfind("ready", 0) == 0;
            out += "<li><code>" + token_html(s.token) + "</code> <span class=\"" +
                   (good ? "ok" : "muted") + "\">" + escape_html(s.answer) + "</span>";
            // The outcome follows the answer only when there is one, so no arrow points at
            // nothing.
            if (!s.outcome.empty()) out += " &rarr; " + escape_html(s.outcome);
            out += "</li>";
        }
        out += "</ol>";
        // The names were escaped as they were gathered, so they are not escaped again here.
        if (!not_asked.empty()) out += "<span class=\"muted\">not asked: " + not_asked + "</span>";
        // The colour follows the exhausted flag alone, not the wording of the result. The video
        // part is added only when ended holds text.
        out += "</td><td class=\"" + std::string(q.exhausted ? "bad" : "ok") + "\">" +
               escape_html(q.result) +
               (q.ended.empty() ? std::string() : "; video " + escape_html(q.ended)) + "</td></tr>";
    }
    out += "</table>\n";
}

// Draws three bars for each network, all on one scale, so lengths can be compared across networks.
void network_chart(std::string& out, const std::vector<NetworkStats>& networks) {
    int top = 1;
    // Finds the largest value for the scale. Starting at 1 keeps the division below valid when all
    // counts are 0. Fills take no part because they are a share of the answered loads in requests.
    for (const auto& n : networks) top = std::max({top, n.requests, n.impressions});
    // A group is 3 * 10 + 14 = 44 high, and the extra 30 holds the legend and a margin: three
    // networks give a height of 162.
    const double bar = 10, group = 3 * bar + 14, left = 80, width = 560;
    const double height = networks.size() * group + 30;
    out += "<svg id=\"network-chart\" role=\"img\" width=\"" + num(left + width + 60, 0) +
           "\" height=\"" + num(height, 0) + "\">";
    static const char* kSeries[3] = {"requests", "fills", "impressions"};
    static const char* kColours[3] = {"#90a4ae", "#4caf50", "#2196f3"};
    // The legend entries stand 110 apart, at x = 80, 190 and 300.
    for (int s = 0; s < 3; ++s)
        out += "<rect x=\"" + num(left + s * 110, 0) +
               "\" y=\"2\" width=\"10\" height=\"10\" "
               "fill=\"" +
               kColours[s] + "\"/><text x=\"" + num(left + s * 110 + 14, 0) + "\" y=\"11\">" +
               kSeries[s] + "</text>";
    for (std::size_t i = 0; i < networks.size(); ++i) {
        const NetworkStats& n = networks[i];
        // The first group starts at y = 22, below the legend, and the second at 66.
        const double y = 22 + i * group;
        out += "<text x=\"0\" y=\"" + num(y + 1.5 * bar + 4, 0) + "\">" + escape_html(n.network) +
               "</text>";
        // The order must match kSeries and kColours, or bars get the wrong colour and field name.
        const int values[3] = {n.requests, n.fills, n.impressions};
        for (int s = 0; s < 3; ++s) {
            // width is a double and comes first, so nothing is lost to integer division: 5 of at
            // most 10 gives 280. The longest bar is 560 wide, and the drawing has 60 more for the
            // number written after it.
            const double w = width * values[s] / top;
            out += "<rect class=\"bar\" data-network=\"" + escape_html(n.network) +
                   "\" data-field=\"" + kSeries[s] + "\" data-value=\"" +
                   std::to_string(values[s]) + "\" x=\"" + num(left, 0) + "\" y=\"" +
                   num(y + s * bar, 0) + "\" width=\"" + num(w, 1) + "\" height=\"" +
                   num(bar - 1, 0) + "\" fill=\"" + kColours[s] + "\"/><text x=\"" +
                   num(left + w + 4, 1) + "\" y=\"" + num(y + s * bar + 9, 0) + "\">" +
                   std::to_string(values[s]) + "</text>";
        }
    }
    out += "</svg>\n";
}

void network_section(std::string& out, const RunReport& r) {
    out +=
        "<h2 id=\"networks\">Networks</h2>\n<table id=\"network-table\"><tr><th>Network</th>"
        "<th>Requests made</th><th>Loads answered</th><th>Fills</th><th>Fill rate</th>"
        "<th>Latency median</th>"
        "<th>Latency worst</th><th>Never answered</th><th>Impressions</th><th>Show rate</th>"
        "<th>Clicks</th><th>Rewards</th>";
    // The same flag decides the header cell and the row cell at the end of the loop, here and in
    // the placement table. Test it in both places, or the columns shift.
    if (r.estimated) out += "<th>Estimated earnings</th>";
    out += "</tr>";
    for (const NetworkStats& n : r.networks) {
        out += "<tr>";
        cell(out, n.network);
        num_cell(out, n.network, "requests-made", std::to_string(n.requests_made));
        num_cell(out, n.network, "requests", std::to_string(n.requests));
        num_cell(out, n.network, "fills", std::to_string(n.fills));
        num_cell(out, n.network, "fill-rate", percent(n.fill_rate()));
        // Without samples the latency cells show "-", because "0.00 s" would read as an instant
        // answer.
        const bool timed = n.latency_samples > 0;
        num_cell(out, n.network, "latency-median", timed ? num(n.latency_median, 2) + " s" : "-");
        num_cell(out, n.network, "latency-worst", timed ? num(n.latency_worst, 2) + " s" : "-");
        num_cell(out, n.network, "unanswered", std::to_string(n.unanswered));
        num_cell(out, n.network, "impressions", std::to_string(n.impressions));
        num_cell(out, n.network, "show-rate", percent(n.show_rate()));
        num_cell(out, n.network, "clicks", std::to_string(n.clicks));
        num_cell(out, n.network, "rewards", std::to_string(n.rewards));
        if (r.estimated) num_cell(out, n.network, "earnings", num(n.earnings, 4));
        out += "</tr>";
    }
    out +=
        "</table>\n<p class=\"muted\">Requests made are the load calls the ad layer made to "
        "the network; loads answered are its answers, fills and failures (a network that loads "
        "by itself answers loads nobody made). Fill rate is fills per load answered. Latency runs "
        "from the load call to its answer; never answered counts load "
        "calls still waiting when the run ended. Impressions count ads drawn in at least one "
        "frame (a full-screen ad opened, a banner or native panel made visible); show rate is "
        "impressions per fill. The simulated networks report no clicks.</p>\n";
    // The chart shows the same answered loads, fills and impressions as the table, and names its
    // series with the same field words.
    network_chart(out, r.networks);
    out +=
        "<h3>Placements</h3><table id=\"placement-table\"><tr><th>Placement</th>"
        "<th>Requests</th><th>Switched off</th><th>Impressions</th><th>Ready when asked</th>"
        "<th>Videos finished</th><th>Videos skipped</th>";
    if (r.estimated) out += "<th>Estimated earnings</th>";
    out += "</tr>";
    for (const PlacementStats& p : r.placements) {
        out += "<tr>";
        cell(out, p.placement);
        // The placement name fills the data-network attribute, so the "placement-" prefix is what
        // tells these cells from the network cells with similar fields.
        num_cell(out, p.placement, "placement-requests", std::to_string(p.requests));
        num_cell(out, p.placement, "placement-off", std::to_string(p.switched_off));
        num_cell(out, p.placement, "placement-impressions", std::to_string(p.impressions));
        num_cell(out, p.placement, "placement-ready", std::to_string(p.ready));
        num_cell(out, p.placement, "placement-finished", std::to_string(p.finished));
        num_cell(out, p.placement, "placement-skipped", std::to_string(p.skipped));
        if (r.estimated) num_cell(out, p.placement, "placement-earnings", num(p.earnings, 4));
        out += "</tr>";
    }
    out +=
        "</table>\n<p class=\"muted\">Ready when asked: requests whose first network asked "
        "(after any the walk skips) had an ad to show at once. Videos finished and skipped: "
        "how the rewarded videos that showed ended.</p>\n<p>Rewards paid: <span "
        "id=\"rewards-paid\">" +
        std::to_string(r.rewards_paid) + "</span></p>\n";
    // Says outright when there is no estimate, so that missing earnings columns are not taken for
    // earnings of zero.
    if (r.estimated)
        out +=
            "<p id=\"earnings\"><b>Estimated earnings</b> (an estimate from the ad "
            "profile's eCPM per network and ad kind, not money any network reported): "
            "<span data-field=\"earnings\">" +
            num(r.earnings, 4) +
            "</span>, of which banners and natives, which no placement "
            "asks for: " +
            num(r.earnings_unplaced, 4) + ".</p>\n";
    else
        out +=
            "<p id=\"earnings\" class=\"muted\">The ad profile gives no eCPM table, so "
            "there is no earnings estimate.</p>\n";
}

// Lists the findings already stored in the report; nothing is judged here.
void anomaly_section(std::string& out, const RunReport& r) {
    out += "<h2 id=\"anomalies\">Worth a look</h2>\n";
    // The sentence names the checks one by one, so it has to be kept in step with the kinds of
    // anomaly the report can hold.
    if (r.anomalies.empty()) {
        out +=
            "<p class=\"none\">Nothing: every document applied, every switch reads as written, "
            "every catalogue picture downloaded, every network filled, every placement was on, "
            "no order list ran out, no reward was paid twice, no banner was asked over "
            "another.</p>\n";
    } else {
        out += "<ul id=\"anomaly-list\">";
        for (const Anomaly& a : r.anomalies)
            out += "<li class=\"anomaly\" data-kind=\"" + escape_html(a.kind) + "\"><b>" +
                   escape_html(a.kind) + "</b>: " + escape_html(a.text) + "</li>";
        out += "</ul>\n";
    }
    // The sources are listed whether or not there are findings.
    out += "<p>Order lists came from:</p><ul id=\"order-sources\">";
    for (std::size_t i = 0; i < r.config.order_sources.size(); ++i)
        out += "<li>list " + std::to_string(i) + ": " + escape_html(r.config.order_sources[i]) +
               "</li>";
    out += "</ul>\n";
}

}  // namespace

// Replaces the five characters with a meaning in HTML, so the result fits both element text and
// attributes in either kind of quote: a<b becomes a&lt;b. It reads the input once and never its
// own output, so an inserted "&" is not escaped again. Text that is already escaped would be, so
// call it once per value.
std::string escape_html(std::string_view text) {
    std::string out;
    // The result is at least as long as the input; it grows further only when something is
    // replaced.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Builds the page in one string that each section function appends to, so the order of the calls
// is the order on the page. Each section closes the elements it opens, which lets sections be
// moved or added without touching the others.
std::string render_html(const RunReport& r) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>Run report</title><style>";
    out += kStyle;
    out += "</style></head><body>\n<h1>Run report</h1>\n<p>" + seconds(r.frames) + " (" +
           std::to_string(r.frames) + " frames), " + std::to_string(r.journal_entries) +
           " journal entries, " + std::to_string(r.requests.size()) + " ad requests.</p>\n";
    const RunMetadata& m = r.metadata;
    out += "<p id=\"run\">Seed <span data-meta=\"seed\">" + std::to_string(m.seed) +
           "</span>, ad profile <code data-meta=\"profile\">" +
           escape_html(m.profile.empty() ? "default" : m.profile) +
           "</code>, scenario <code data-meta=\"scenario\">" +
           escape_html(m.scenario.empty() ? "none" : m.scenario) +
           "</code>, platform <code data-meta=\"platform\">" + escape_html(m.platform) +
           "</code>, reachability <code data-meta=\"reachability\">" + escape_html(m.reachability) +
           "</code>.</p>\n";
    config_section(out, r.config);
    timeline_section(out, r);
    waterfall_section(out, r);
    network_section(out, r);
    anomaly_section(out, r);
    out += "</body></html>\n";
    return out;
}

}  // namespace adgame::report
