/*
 * Converts a run report to a JSON object and back. The macros generate the conversions for the
 * nested types, which the two functions then use implicitly when they store or read a member of
 * that type. The report's own members are listed by hand in both functions, so a new one has to be
 * added to each, while a new member of a nested type goes only into its macro list. Reading checks
 * the format name and the version first, then takes the members one by one, with a default for a
 * missing key.
 */
#include "apps/adgame/report/run_data.hpp"

namespace adgame::report {

// The field names are the members' own: the page's words are in render_html, the data keeps
// one name per figure so scripts need no mapping.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ConfigView::Document, name, status, note)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ConfigView::RawSwitch, document, attribute, value,
                                                read_as)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ConfigView, properties, orders, icons, fullscreen,
                                                documents, odd_switches, order_sources,
                                                ignored_lists, catalogue_failures, digests)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RunMetadata, seed, profile, scenario, platform,
                                                reachability)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TimelineEvent, frame, kind, text)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(WaterfallStep, token, answer, outcome)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AdRequest, frame, placement, order, rewarded, steps,
                                                result, exhausted, ended, earnings)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(NetworkStats, network, requests_made, requests,
                                                fills, impressions, clicks, rewards, latency_median,
                                                latency_worst, latency_samples, latencies,
                                                unanswered, impressions_by_kind, earnings)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PlacementStats, placement, requests, switched_off,
                                                impressions, ready, finished, skipped, earnings)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Anomaly, kind, text)

nlohmann::json to_json(const RunReport& r, const std::vector<sdk::JournalEntry>& journal) {
    nlohmann::json out = {
        {"format", kRunDataFormat},   {"version", kRunDataVersion},
        {"metadata", r.metadata},     {"config", r.config},
        {"timeline", r.timeline},     {"requests", r.requests},
        {"networks", r.networks},     {"placements", r.placements},
        {"anomalies", r.anomalies},   {"rewards_paid", r.rewards_paid},
        {"suppressed", r.suppressed}, {"estimated", r.estimated},
        {"earnings", r.earnings},     {"earnings_unplaced", r.earnings_unplaced},
        {"frames", r.frames},         {"journal_entries", r.journal_entries},
    };
    // Derived figures the page prints, so a reader of the data need not redo them.
    for (std::size_t i = 0; i < r.networks.size(); ++i) {
        // The JSON array was built from r.networks in order, so index i names the same network in
        // both. With 4 loads answered and 3 filled, fill_rate is 0.75; with none answered it is 0.
        // The rates are not in the macro list, so reading ignores them and they are computed
        // afresh.
        out["networks"][i]["fill_rate"] = r.networks[i].fill_rate();
        out["networks"][i]["show_rate"] = r.networks[i].show_rate();
    }
    // Made an array before the loop, so that an empty journal is still written as [] under its
    // key.
    nlohmann::json& j = out["journal"] = nlohmann::json::array();
    for (const sdk::JournalEntry& e : journal)
        j.push_back({{"frame", e.frame},
                     {"network", e.network},
                     {"operation", e.operation},
                     {"args", e.args}});
    return out;
}

base::Result<RunReport> from_json(const nlohmann::json& data) {
    // The object test has to come first, because value() throws on anything that is not an object.
    if (!data.is_object() || data.value("format", "") != kRunDataFormat)
        return base::error("not a run report (no \"format\": \"" + std::string(kRunDataFormat) +
                           "\")");
    // A missing version counts as 0 and is refused; the message then shows it as null.
    if (data.value("version", 0) != kRunDataVersion)
        return base::error("run report version " + data.value("version", nlohmann::json()).dump() +
                           ", this build reads " + std::to_string(kRunDataVersion));
    RunReport r;
    // value() falls back to its default only when the key is missing. A key that is present with
    // an unusable type throws, and the catch turns that into an error result, so no half-read
    // report is returned.
    try {
        r.metadata = data.value("metadata", RunMetadata{});
        r.config = data.value("config", ConfigView{});
        r.timeline = data.value("timeline", std::vector<TimelineEvent>{});
        r.requests = data.value("requests", std::vector<AdRequest>{});
        r.networks = data.value("networks", std::vector<NetworkStats>{});
        r.placements = data.value("placements", std::vector<PlacementStats>{});
        r.anomalies = data.value("anomalies", std::vector<Anomaly>{});
        r.rewards_paid = data.value("rewards_paid", 0);
        r.suppressed = data.value("suppressed", 0);
        r.estimated = data.value("estimated", false);
        // The type of the default decides the type read: with a plain 0 here, 2.75 would come back
        // as 2. For the same reason the frame count below uses a 64-bit zero.
        r.earnings = data.value("earnings", 0.0);
        r.earnings_unplaced = data.value("earnings_unplaced", 0.0);
        r.frames = data.value("frames", std::uint64_t{0});
        r.journal_entries = data.value("journal_entries", std::size_t{0});
    } catch (const nlohmann::json::exception& e) {
        return base::error(std::string("run report has a field of the wrong type: ") + e.what());
    }
    return r;
}

}  // namespace adgame::report
