#pragma once
// The run report: what the ad layer did in one run, told from the SDK journal (every SDK call,
// every ad's outcome under "slot", the placement hooks under "placement") and the few run
// events the journal cannot hold (scenes entered, missions started). analyse() turns them into
// the figures an ad operator reads; render_html() writes them as one self-contained page.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sdk/journal.hpp"

namespace adgame::report {

// The configuration that applied, as `adconfig inspect` shows it.
struct ConfigView {
    std::vector<std::pair<std::string, std::string>> properties;  // property name, value
    std::array<std::vector<std::string>, 4> orders;               // list 0 to 3, tokens in order
    std::vector<std::string> icons;                               // icon_catalogue
    std::vector<std::string> fullscreen;                          // house_ad_catalogue
    struct Document {
        std::string name;    // "packaged", "account", "game"
        std::string status;  // "applied", "not applied", "not fetched"
        std::string note;    // why, in a few words
    };
    std::vector<Document> documents;

    // Configuration health, read from the documents as written.
    struct RawSwitch {
        std::string document;  // "packaged", "account", "game"
        std::string attribute;
        std::string value;  // exactly as written
        bool read_as = false;
    };
    std::vector<RawSwitch> odd_switches;          // values other than true or false
    std::array<std::string, 4> order_sources;     // which document each list came from
    std::vector<std::string> ignored_lists;       // game-document lists CheckAdmb kept out
    std::vector<std::string> catalogue_failures;  // "address: why"
    // SHA-256 of each applied document as fetched (sealed), to tell which version was served.
    std::vector<std::pair<std::string, std::string>> digests;  // document name, hex digest
};

// How the run was started: what makes two runs comparable.
struct RunMetadata {
    std::uint64_t seed = 0;
    std::string profile;   // ad profile name or file; "" is the default one
    std::string scenario;  // scenario file; "" for an unscripted run
    std::string platform;
    std::string reachability;
};

// A run event outside the journal; the collector notes them frame by frame.
struct RunEvent {
    std::uint64_t frame = 0;
    std::string kind;  // "scene", "mission", "house ad"
    std::string text;
};

struct TimelineEvent {
    std::uint64_t frame = 0;
    std::string kind;  // "scene", "mission", "placement", "shown", "reward"
    std::string text;
};

// One network's turn in a walk.
struct WaterfallStep {
    std::string token;
    std::string answer;   // "ready: shown", "not ready: load asked", "not ready", "skipped: ..."
    std::string outcome;  // of the load it asked for: "filled", "failed (no fill)", ""
};

struct AdRequest {
    std::uint64_t frame = 0;
    std::string placement;  // hook name ("on_pause_AD", "showvideo", ...)
    int order = -1;         // order list walked; -1 when the placement was switched off
    bool rewarded = false;
    std::vector<WaterfallStep> steps;
    std::string result;      // "shown by admob", "fallback: ...", "switched off"
    bool exhausted = false;  // the order list ended without a network showing
    // Of a rewarded request a network showed: how the video ended ("finished", "skipped",
    // ...), or "not closed" when the run ended first.
    std::string ended;
    double earnings = 0;  // estimated, from the profile's eCPM
};

struct NetworkStats {
    std::string network;    // the SDK's own name, as journalled
    int requests_made = 0;  // load calls the ad layer made to the network
    int requests = 0;       // loads answered (fills + failures)
    int fills = 0;
    int impressions = 0;  // ads drawn in at least one frame
    int clicks = 0;
    int rewards = 0;  // rewarded ads watched to the end
    // Load latency, from the load call to its answer, in seconds.
    double latency_median = 0, latency_worst = 0;
    int latency_samples = 0;        // answers matched to their call; none: no latency known
    std::vector<double> latencies;  // each matched answer's, sorted: fleet percentiles need them
    int unanswered = 0;             // load calls that had no answer when the run ended
    std::map<std::string, int> impressions_by_kind;  // "interstitial", "rewarded", ...
    double earnings = 0;                             // estimated, from the profile's eCPM
    double fill_rate() const { return requests ? static_cast<double>(fills) / requests : 0.0; }
    double show_rate() const { return fills ? static_cast<double>(impressions) / fills : 0.0; }
};

struct PlacementStats {
    std::string placement;
    int requests = 0;
    int switched_off = 0;
    int impressions = 0;            // requests a network or a fallback showed
    int ready = 0;                  // requests the first network asked could show at once
    int finished = 0, skipped = 0;  // rewarded requests shown: how the video ended
    double earnings = 0;            // estimated, from the profile's eCPM
};

// Estimated earnings per 1000 impressions: network -> ad kind -> amount.
using EcpmTable = std::map<std::string, std::map<std::string, double>>;

struct Anomaly {
    std::string kind;  // "never fills", "switched off", "order exhausted", "reward repeated",
                       // "banner over banner"
    std::string text;
};

struct RunReport {
    RunMetadata metadata;
    ConfigView config;
    std::vector<TimelineEvent> timeline;
    std::vector<AdRequest> requests;
    std::vector<NetworkStats> networks;
    std::vector<PlacementStats> placements;
    std::vector<Anomaly> anomalies;
    int rewards_paid = 0;
    int suppressed = 0;            // full-screen requests another open ad suppressed
    bool estimated = false;        // the profile gave an eCPM table
    double earnings = 0;           // every network's estimate together
    double earnings_unplaced = 0;  // banners and natives, which no placement asks for
    std::uint64_t frames = 0;
    std::size_t journal_entries = 0;
};

// The SDK network an order token asks, or "" for a token the mediation does not know (and
// for "myinster", the house ad, which has no SDK).
std::string_view network_of_token(std::string_view token);

// Per network, from the journal alone: requests made, loads answered, fills, impressions and
// rewards (sorted by network). The report's network table and the run summary both read it.
std::vector<NetworkStats> network_stats(const std::vector<sdk::JournalEntry>& journal);

RunReport analyse(const std::vector<sdk::JournalEntry>& journal, ConfigView config,
                  const std::vector<RunEvent>& events, std::uint64_t frames);

// Fills in the estimated earnings from impressions and the profile's eCPM table.
void estimate_earnings(RunReport& report, const EcpmTable& ecpm);

std::string escape_html(std::string_view text);
std::string render_html(const RunReport& report);

}  // namespace adgame::report
