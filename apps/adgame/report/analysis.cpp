/*
 * Turns the journal of one run into a report: what came of each ad request, figures per network
 * and per placement, a timeline and a list of anomalies. analyse goes through the journal once,
 * rebuilding each request with walk and adding to its placement as it goes. The passes after that
 * loop read what it collected: the network rows must exist before latencies fills them in, and
 * requests and placements before rewarded_endings and find_anomalies. Slot entries supply the
 * answers, impressions and closes, while the networks' own entries supply the calls made.
 * estimate_earnings works on a finished report and puts money on its impressions.
 */
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "apps/adgame/report/run_report.hpp"

namespace adgame::report {

namespace {

using Entry = sdk::JournalEntry;

// This token has no entry in network_of_token, so walk must test for it before the branch for
// unknown tokens. Whether it showed is read from the run events, not from journal calls.
constexpr std::string_view kHouseAdToken = "myinster";

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The cast is needed because std::isspace is undefined for negative values, which a plain char can
// hold for bytes outside ASCII.
bool has_white_space(std::string_view token) {
    return std::any_of(token.begin(), token.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// Matches the words anywhere in the name, case included. is_show and is_load rely on it to drop
// banner calls, so "showBanner" does not pass for a full-screen show although it starts with
// "show".
bool is_banner_operation(std::string_view op) {
    return contains(op, "Banner") || contains(op, "AdView") || contains(op, "Native");
}

bool is_show(std::string_view op) {
    return !is_banner_operation(op) && (op.rfind("show", 0) == 0 || op.rfind("play", 0) == 0);
}

// Full-screen loads alone: "loadBanner" is false here but true in is_request_call, which counts
// every kind. The walk needs the narrower test, or a banner refresh in the same frame would read
// as the request's own load.
bool is_load(std::string_view op) {
    return !is_banner_operation(op) && (op.rfind("load", 0) == 0 || op.rfind("cache", 0) == 0 ||
                                        op.rfind("request", 0) == 0 || op.rfind("preload", 0) == 0);
}

// A call that asks a network for an ad of any kind, banners included.
bool is_request_call(std::string_view op) {
    return op.rfind("load", 0) == 0 || op.rfind("cache", 0) == 0 || op.rfind("request", 0) == 0 ||
           op.rfind("preload", 0) == 0;
}

// The journal's own pseudo-networks: the ad slots' outcomes, the placements, mediation's
// decisions and the front end's taps.
bool is_sdk_network(std::string_view network) {
    return network != "slot" && network != "placement" && network != "mediation" &&
           network != "screen";
}

// Takes order-list tokens, not journal network names, hence "unityad" where the journal has
// "unityads". A known token left out of this list is reported as skipped in a rewarded request.
bool rewarded_capable(std::string_view token) {
    return token == "admob" || token == "unityad" || token == "adcolony" || token == "irns" ||
           token == "applovin" || token == "cb";
}

// Reads the list number from the first argument: "order 2" gives 2. No arguments, another text, or
// a number std::stoi rejects gives -1, which walk and analyse take as switched off.
int order_of(const Entry& e) {
    if (e.args.empty() || e.args[0].rfind("order ", 0) != 0) return -1;
    try {
        return std::stoi(e.args[0].substr(6));
    } catch (...) {
        return -1;
    }
}

// The "increasetext" entry is a reward being paid, not a request. walk also uses this test to find
// where one request's entries stop.
bool is_request(const Entry& e) {
    return e.network == "placement" && e.operation != "increasetext";
}

// Gives an empty string past the end, so callers can compare without checking the count. For slot
// entries the code here reads argument 0 as the network, 1 as the ad kind, 2 as the ad unit and 3
// as the failure reason or the way the ad ended.
std::string arg(const Entry& e, std::size_t i) {
    return i < e.args.size() ? e.args[i] : std::string();
}

// The outcome of the next load of this network answered at or after `from`.
std::string load_outcome(const std::vector<Entry>& journal, std::size_t from,
                         const std::string& network, bool rewarded) {
    const std::string kind = rewarded ? "rewarded" : "interstitial";
    for (std::size_t i = from; i < journal.size(); ++i) {
        const Entry& e = journal[i];
        // The kind must match as well as the network, or a banner's answer would be taken for that
        // of the full-screen ad.
        if (e.network != "slot" || arg(e, 0) != network || arg(e, 1) != kind) continue;
        if (e.operation == "filled") return "filled";
        if (e.operation == "failed") return "failed (" + arg(e, 3) + ")";
    }
    return "no answer before the run ended";
}

// Accepts the following frame too: a request in frame 100 matches a house ad event in frame 100 or
// 101. The match is by frame alone; the event's text is not compared with the placement.
bool house_ad_at(const std::vector<RunEvent>& events, std::uint64_t frame) {
    return std::any_of(events.begin(), events.end(), [&](const RunEvent& r) {
        return r.kind == "house ad" && (r.frame == frame || r.frame == frame + 1);
    });
}

// The walk of one request: the calls it made sit right after its placement entry, in the
// same frame, each network's calls together in order-list order.
AdRequest walk(const std::vector<Entry>& journal, std::size_t at, const ConfigView& config,
               const std::vector<RunEvent>& events) {
    const Entry& head = journal[at];
    AdRequest r;
    r.frame = head.frame;
    r.placement = head.operation;
    r.order = order_of(head);
    r.rewarded = head.operation == "showvideo";
    // Besides catching -1, this range test guards the index into config.orders below. The request
    // is returned with no steps and is not marked exhausted.
    if (r.order < 0 || r.order > 3) {
        r.result = "switched off";
        return r;
    }
    // The request owns the entries from at + 1 up to, but not including, end. With the request at
    // index 10 in frame 50 and frame 51 starting at index 15, end is 15; a second request at index
    // 13 in frame 50 would make it 13. A reward entry does not cut the range.
    std::size_t end = at + 1;
    while (end < journal.size() && journal[end].frame == head.frame && !is_request(journal[end]))
        ++end;
    // One full-screen ad at a time, and the operator's pacing: a request that mediation
    // suppressed or paced ends at once.
    for (std::size_t i = at + 1; i < end; ++i)
        if (journal[i].network == "mediation") {
            const std::string& why = journal[i].operation;
            // The reason is what follows the first ": ", so "paced: too soon" becomes "not shown:
            // too soon". A mediation entry without that separator is not a refusal and the search
            // goes on.
            const std::size_t colon = why.find(": ");
            if (colon == std::string::npos) continue;
            r.result = "not shown: " + why.substr(colon + 2);
            return r;
        }
    // Where the search for the next token's calls starts. It moves past a network's block once
    // that block is found and stays put when a network made no call, so a silent network does not
    // hide the calls of those after it.
    std::size_t cursor = at + 1;
    bool shown = false;
    for (const std::string& token : config.orders[static_cast<std::size_t>(r.order)]) {
        WaterfallStep step;
        step.token = token;
        // Tokens behind the one that showed are kept as steps, so the waterfall still lists the
        // whole order.
        if (shown) {
            step.answer = "not asked";
            r.steps.push_back(std::move(step));
            continue;
        }
        const std::string network(network_of_token(token));
        if (token == kHouseAdToken) {
            if (r.rewarded) {
                step.answer = "skipped: no rewarded video";
            } else if (house_ad_at(events, head.frame)) {
                step.answer = "ready: shown";
                shown = true;
                r.result = "shown by the house ad";
            } else {
                step.answer = "not ready (pictures not cached)";
            }
        } else if (network.empty()) {
            // Tokens are compared exactly, so "admob " with a trailing space is unknown. Naming
            // the white space points the reader to a mistake that is hard to see in a printed
            // list.
            step.answer = has_white_space(token) ? "skipped: token not known (it holds white space)"
                                                 : "skipped: token not known";
        } else if (r.rewarded && !rewarded_capable(token)) {
            step.answer = "skipped: no rewarded video";
        } else {
            // Finds the start of this network's block. If it has none, i reaches end, the loop
            // below does not run and the step is reported as not asked.
            std::size_t i = cursor;
            while (i < end && journal[i].network != network) ++i;
            bool asked_load = false;
            bool queried = false;
            std::size_t j = i;
            for (; j < end && (journal[j].network == network || journal[j].network == "slot");
                 ++j) {
                // Slot entries may sit between a network's calls, since an ad slot can log its
                // outcome in the same frame. They are stepped over without ending the block; an
                // entry of another network ends it.
                if (journal[j].network != network) continue;
                queried = true;
                if (is_show(journal[j].operation)) shown = true;
                if (is_load(journal[j].operation)) asked_load = true;
            }
            if (queried) cursor = j;
            // A show outweighs a load in the same block, so a network that shows its ad and at
            // once loads the next counts as shown. The flag was still false on entry to this step,
            // because the loop skips tokens once it is set.
            if (shown) {
                step.answer = "ready: shown";
                r.result = "shown by " + token;
            } else if (asked_load) {
                step.answer = "not ready: load asked";
                // Searches from the request to the end of the journal, not just to end, because
                // the answer to a load can arrive many frames later.
                step.outcome = load_outcome(journal, at, network, r.rewarded);
            } else {
                step.answer = queried ? "not ready" : "not asked (no call)";
            }
        }
        r.steps.push_back(std::move(step));
    }
    if (shown) return r;
    r.exhausted = true;
    bool startapp_show = false;
    bool startapp_load = false;
    // Starting at cursor leaves out the calls already matched to the list's tokens. A "startapp"
    // block that belonged to the order list is therefore not taken for the fallback.
    for (std::size_t i = cursor; i < end; ++i) {
        if (journal[i].network != "startapp") continue;
        if (journal[i].operation == "showAd") startapp_show = true;
        if (journal[i].operation == "loadAd") startapp_load = true;
    }
    // The order of these tests decides the wording when several hold: a StartApp show comes before
    // a house ad, and a house ad before a StartApp load that showed nothing. The texts matter to
    // other code: analyse looks for "shown by" in them and estimate_earnings compares the StartApp
    // one in full.
    if (r.rewarded)
        r.result = "fallback: StartApp asked to load a rewarded video; nothing shown";
    else if (startapp_show)
        r.result = "fallback: shown by StartApp";
    else if (house_ad_at(events, head.frame))
        r.result = "fallback: shown by the house ad";
    else if (startapp_load)
        r.result = "fallback: StartApp asked to load; nothing shown";
    else
        r.result = "fallback: nothing shown";
    return r;
}

// Each answer closes the latest load call naming its ad unit, else the network's oldest
// waiting call. Calls still waiting at the end were never answered.
void latencies(RunReport& out, const std::vector<Entry>& journal) {
    // A load call that has had no answer yet, with its arguments kept so that an answer can be
    // matched by ad unit.
    struct Pending {
        std::uint64_t frame;
        std::vector<std::string> args;
    };
    std::map<std::string, std::vector<Pending>> waiting;
    std::map<std::string, std::vector<double>> seconds;
    for (const Entry& e : journal) {
        if (e.network == "slot" && (e.operation == "filled" || e.operation == "failed")) {
            auto& queue = waiting[arg(e, 0)];
            // An answer with no waiting call gives no sample, as there is no start frame to
            // measure from.
            if (queue.empty()) continue;
            // A call for the same unit made later supersedes an earlier one still waiting
            // (its object was destroyed): the answer belongs to the latest.
            const std::string& unit = arg(e, 2);
            auto latest = std::find_if(queue.rbegin(), queue.rend(), [&](const Pending& p) {
                return !unit.empty() &&
                       std::find(p.args.begin(), p.args.end(), unit) != p.args.end();
            });
            // base() of a reverse iterator points one past the element it refers to, so std::prev
            // is needed to erase the right call. With no unit match the front of the queue, the
            // oldest call, is used.
            auto match = latest == queue.rend() ? queue.begin() : std::prev(latest.base());
            // Frames are turned into seconds at 60 a second. With calls waiting from frame 100 for
            // unit "a" and frame 160 for unit "b", an answer in frame 190 for "b" gives 30 / 60 =
            // 0.5 s; an answer with no unit goes to the first call and gives 1.5 s. The
            // subtraction is unsigned and relies on the journal being in frame order.
            seconds[arg(e, 0)].push_back(static_cast<double>(e.frame - match->frame) / 60.0);
            queue.erase(match);
        } else if (e.network != "slot" && e.network != "placement" &&
                   (e.operation.rfind("load", 0) == 0 || e.operation.rfind("request", 0) == 0 ||
                    e.operation.rfind("cache", 0) == 0 || e.operation.rfind("preload", 0) == 0)) {
            waiting[e.network].push_back({e.frame, e.args});
        }
    }
    for (NetworkStats& n : out.networks) {
        std::vector<double>& s = seconds[n.network];
        // Looking up a network that made no call adds an empty queue, so the count comes out as 0.
        n.unanswered = static_cast<int>(waiting[n.network].size());
        n.latency_samples = static_cast<int>(s.size());
        if (s.empty()) continue;
        std::sort(s.begin(), s.end());
        const std::size_t mid = s.size() / 2;
        // An odd count takes the middle sample and an even count the mean of the two middle ones:
        // 0.5, 1, 3 gives 1, and 0.5, 1, 2, 3 gives (1 + 2) / 2 = 1.5. Both this and the worst
        // value need the sort above.
        n.latency_median = s.size() % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
        n.latency_worst = s.back();
        n.latencies = s;
    }
}

// How each shown rewarded video ended: the next close of the showing network's rewarded ad.
void rewarded_endings(RunReport& out, const std::vector<Entry>& journal) {
    for (AdRequest& r : out.requests) {
        // Requires the text to start with "shown by ", which leaves out the results that start
        // with "fallback: ".
        if (!r.rewarded || r.result.rfind("shown by ", 0) != 0) continue;
        // 9 is the length of "shown by ". What remains is the order-list token, which has to be
        // mapped because slot entries carry the network name: "unityad" becomes "unityads".
        const std::string network(network_of_token(r.result.substr(9)));
        r.ended = "not closed";
        for (const Entry& e : journal) {
            if (e.frame < r.frame || e.network != "slot" || e.operation != "closed" ||
                arg(e, 0) != network || arg(e, 1) != "rewarded")
                continue;
            r.ended = arg(e, 3);
            break;
        }
        // The result of the search is used without checking for the end. That holds because
        // analyse adds a placement row for every request before this runs; calling it earlier
        // would break it.
        PlacementStats& p =
            *std::find_if(out.placements.begin(), out.placements.end(),
                          [&](const PlacementStats& x) { return x.placement == r.placement; });
        // Other endings, "not closed" among them, count as neither finished nor skipped.
        if (r.ended == "finished") ++p.finished;
        if (r.ended == "skipped") ++p.skipped;
    }
}

// Finds the network's row or appends one. The reference points into the vector, so a later call
// that appends may invalidate it; use it before asking for another row.
NetworkStats& stats_of(std::vector<NetworkStats>& all, const std::string& network) {
    for (auto& s : all)
        if (s.network == network) return s;
    NetworkStats s;
    s.network = network;
    all.push_back(std::move(s));
    return all.back();
}

// Works like stats_of, with the same limit on how long the reference may be kept.
PlacementStats& placement_of(std::vector<PlacementStats>& all, const std::string& name) {
    for (auto& p : all)
        if (p.placement == name) return p;
    PlacementStats p;
    p.placement = name;
    all.push_back(std::move(p));
    return all.back();
}

// Which call puts a banner up differs by network, so each is named here; for applovin it is the
// show call. An admob "medium_rectangle" does not count, and a network not named gives false.
bool banner_load(const Entry& e) {
    if (e.network == "admob") return e.operation == "loadBanner" && arg(e, 1) != "medium_rectangle";
    if (e.network == "fb") return e.operation == "loadAdView";
    if (e.network == "irns") return e.operation == "loadBanner";
    if (e.network == "applovin") return e.operation == "showBanner";
    return false;
}

std::string quoted(std::string_view v) {
    return "\"" + std::string(v) + "\"";
}

// Keeps long lists short: seven items with the default limit give the first five and then " and 2
// more".
std::string list_of(const std::vector<std::string>& items, std::size_t most = 5) {
    std::string out;
    for (std::size_t i = 0; i < items.size() && i < most; ++i) out += (i ? ", " : "") + items[i];
    if (items.size() > most) out += " and " + std::to_string(items.size() - most) + " more";
    return out;
}

// What the documents did to the run, before what the networks did with it: a document that
// did not apply leaves the run on older values, and nothing else on the page would say so.
void configuration_health(RunReport& out, const std::vector<Entry>& journal) {
    const ConfigView& c = out.config;
    for (const ConfigView::Document& d : c.documents)
        if (d.status == "not applied")
            out.anomalies.push_back(
                {"document not applied", "the " + d.name + " document was not applied: " + d.note});
    if (!c.catalogue_failures.empty())
        out.anomalies.push_back(
            {"catalogue download failed",
             std::to_string(c.catalogue_failures.size()) + " cross-promotion picture download" +
                 (c.catalogue_failures.size() == 1 ? "" : "s") +
                 " failed, and each stopped its list's downloads for the run: " +
                 list_of(c.catalogue_failures, 3)});
    std::vector<std::string> placeholders;
    for (const auto& [property, value] : c.properties)
        if (value.find("@PUBLISHER_URL@") != std::string::npos) placeholders.push_back(property);
    if (!placeholders.empty())
        out.anomalies.push_back(
            {"unreplaced placeholder",
             list_of(placeholders) +
                 " still hold @PUBLISHER_URL@: the document was sealed by hand from the source "
                 "without putting the publisher's address in; nothing is fetched from them"});
    for (const ConfigView::RawSwitch& sw : c.odd_switches)
        out.anomalies.push_back(
            {"switch value",
             sw.attribute + "=" + quoted(sw.value) + " in the " + sw.document +
                 " document reads as " + (sw.read_as ? "true" : "false") +
                 " (a switch is true exactly when its value contains a \"t\"); write " +
                 (sw.read_as ? "\"true\"" : "\"false\"") + " if that is meant"});
    if (!c.ignored_lists.empty())
        out.anomalies.push_back({"lists ignored", "the game document sets " +
                                                      list_of(c.ignored_lists) +
                                                      " but its CheckAdmb is not true, so they "
                                                      "never applied"});
    // Keyed by network and ad kind together, so repeated failures of one slot make one anomaly
    // with a count and the first frame instead of a line for each load.
    std::map<std::string, int> empty_ids;
    std::map<std::string, std::uint64_t> first_empty;
    int suppressed = 0;
    std::uint64_t first_suppressed = 0;
    for (const Entry& e : journal) {
        if (e.network == "slot" && e.operation == "failed" && arg(e, 3) == "empty ad unit id") {
            const std::string key = arg(e, 0) + " " + arg(e, 1);
            // The increment comes after the comparison, so the frame is stored for the first
            // failure and later ones just add to the count.
            if (empty_ids[key]++ == 0) first_empty[key] = e.frame;
        }
        // The word may be in the operation or in several arguments; gathering it in one flag
        // counts the entry once.
        bool said = contains(e.operation, "suppressed");
        for (const std::string& a : e.args) said |= contains(a, "suppressed");
        if (said && suppressed++ == 0) first_suppressed = e.frame;
    }
    for (const auto& [key, count] : empty_ids)
        out.anomalies.push_back(
            {"empty ad-unit identifier",
             key + ": " + std::to_string(count) + " load" + (count == 1 ? "" : "s") +
                 " failed at once because its ad-unit identifier is empty (first at frame " +
                 std::to_string(first_empty[key]) + ")"});
    out.suppressed = suppressed;
    if (suppressed > 0)
        out.anomalies.push_back(
            {"suppressed", std::to_string(suppressed) + " full-screen request" +
                               (suppressed == 1 ? " was" : "s were") +
                               " suppressed: another full-screen ad was open (first at frame " +
                               std::to_string(first_suppressed) + ")"});
    if (out.requests.empty())
        out.anomalies.push_back(
            {"no ad request",
             "the run made no ad request, so nothing here shows that the ads work"});
}

void find_anomalies(RunReport& out, const std::vector<Entry>& journal) {
    // Goes first so that the findings on the configuration stand above those on the networks,
    // which they may explain.
    configuration_health(out, journal);
    for (const NetworkStats& n : out.networks)
        if (n.requests > 0 && n.fills == 0)
            out.anomalies.push_back(
                {"never fills",
                 n.network + " answered " + std::to_string(n.requests) + " loads and filled none"});
    for (const PlacementStats& p : out.placements)
        if (p.switched_off > 0)
            out.anomalies.push_back(
                {"switched off", p.placement + " was reached " + std::to_string(p.switched_off) +
                                     " times with its placement switched off (or not on Android)"});
    // Counted by list number; the ordered map makes the anomalies come out from the lowest list to
    // the highest.
    std::map<int, int> exhausted;
    for (const AdRequest& r : out.requests)
        if (r.exhausted) ++exhausted[r.order];
    for (auto [order, count] : exhausted)
        out.anomalies.push_back({"order exhausted", "order list " + std::to_string(order) +
                                                        " ended with no network showing " +
                                                        std::to_string(count) + " times"});

    // Rewards: at most one per rewarded request.
    int paid_since_request = 0;
    std::uint64_t request_frame = 0;
    std::set<std::string> banners_up;
    for (const Entry& e : journal) {
        if (e.network == "placement" && e.operation == "showvideo") {
            // Each rewarded request starts a new count, so one reward after each of two requests
            // is normal, while two after the same request are reported.
            paid_since_request = 0;
            request_frame = e.frame;
        } else if (e.network == "placement" && e.operation == "increasetext") {
            // Testing for exactly 2 reports a request once, even if a third reward follows.
            if (++paid_since_request == 2)
                out.anomalies.push_back({"reward repeated", "the rewarded request of frame " +
                                                                std::to_string(request_frame) +
                                                                " paid more than one reward"});
        } else if (e.network == "slot" && arg(e, 1) == "banner") {
            // The set holds the networks whose banner is up at this point of the journal, so
            // entries must be read in order.
            if (e.operation == "visible") banners_up.insert(arg(e, 0));
            if (e.operation == "hidden") banners_up.erase(arg(e, 0));
        } else if (banner_load(e)) {
            std::set<std::string> others = banners_up;
            // A network loading again under its own banner is not an overlap, so it is taken out
            // before the test.
            others.erase(e.network);
            if (!others.empty())
                out.anomalies.push_back(
                    {"banner over banner", e.network + " was asked for a banner at frame " +
                                               std::to_string(e.frame) + " while " +
                                               *others.begin() + "'s banner was up"});
        }
    }
}

}  // namespace

// Maps an order-list token to the name used in the journal, by exact match. Unknown tokens, the
// house ad's included, give an empty view. The views returned refer to string literals, so they
// stay valid after the call.
std::string_view network_of_token(std::string_view token) {
    static constexpr std::pair<std::string_view, std::string_view> kTokens[] = {
        {"admob", "admob"},       {"fb", "fb"},
        {"unityad", "unityads"},  {"adcolony", "adcolony"},
        {"applovin", "applovin"}, {"startapp", "startapp"},
        {"irns", "irns"},         {"cb", "cb"},
    };
    for (auto [t, n] : kTokens)
        if (t == token) return n;
    return {};
}

// Counts loads in two ways: requests are the answers, filled or failed, and requests_made are the
// calls. Three loads with one fill, one failure and one still waiting give requests 2, fills 1 and
// requests_made 3.
std::vector<NetworkStats> network_stats(const std::vector<sdk::JournalEntry>& journal) {
    std::vector<NetworkStats> out;
    for (const Entry& e : journal) {
        if (e.network == "slot") {
            const std::string& network = arg(e, 0);
            if (e.operation == "filled" || e.operation == "failed") {
                NetworkStats& s = stats_of(out, network);
                ++s.requests;
                if (e.operation == "filled") ++s.fills;
            } else if (e.operation == "impression") {
                NetworkStats& s = stats_of(out, network);
                ++s.impressions;
                ++s.impressions_by_kind[arg(e, 1)];
            } else if (e.operation == "closed" && arg(e, 1) == "rewarded" &&
                       arg(e, 3) == "finished") {
                ++stats_of(out, network).rewards;
            }
        } else if (is_sdk_network(e.network) && is_request_call(e.operation)) {
            ++stats_of(out, std::string(e.network)).requests_made;
        }
    }
    std::sort(out.begin(), out.end(),
              [](const NetworkStats& a, const NetworkStats& b) { return a.network < b.network; });
    return out;
}

RunReport analyse(const std::vector<sdk::JournalEntry>& journal, ConfigView config,
                  const std::vector<RunEvent>& events, std::uint64_t frames) {
    RunReport out;
    out.config = std::move(config);
    out.frames = frames;
    out.journal_entries = journal.size();
    // Events go in ahead of the journal's entries, and the stable sort below keeps them first
    // within a frame.
    for (const RunEvent& e : events) out.timeline.push_back({e.frame, e.kind, e.text});

    for (std::size_t i = 0; i < journal.size(); ++i) {
        const Entry& e = journal[i];
        if (is_request(e)) {
            AdRequest r = walk(journal, i, out.config, events);
            PlacementStats& p = placement_of(out.placements, r.placement);
            ++p.requests;
            if (r.order < 0) ++p.switched_off;
            // Matches both "shown by admob" and "fallback: shown by StartApp", but not "nothing
            // shown".
            if (r.result.find("shown by") != std::string::npos) ++p.impressions;
            // Ready means that the first network not skipped showed its ad. Skipped then shown
            // counts; "not ready" followed by a show further down the list does not.
            const auto first = std::find_if(r.steps.begin(), r.steps.end(), [](const auto& s) {
                return s.answer.rfind("skipped", 0) != 0;
            });
            if (first != r.steps.end() && first->answer == "ready: shown") ++p.ready;
            out.timeline.push_back(
                {e.frame, "placement",
                 r.placement + (r.order < 0 ? " (switched off)"
                                            : " asks order list " + std::to_string(r.order))});
            // The request is moved away here, so whatever needs it has to come before this line.
            out.requests.push_back(std::move(r));
        } else if (e.network == "placement" && e.operation == "increasetext") {
            ++out.rewards_paid;
            out.timeline.push_back({e.frame, "reward", "reward paid, counter at " + arg(e, 0)});
        } else if (e.network == "slot") {
            const std::string& network = arg(e, 0);
            const std::string& kind = arg(e, 1);
            if (e.operation == "opened")
                out.timeline.push_back({e.frame, "shown", network + " " + kind + " opened"});
        }
    }
    out.networks = network_stats(journal);
    // House ads come from the events, so their row is added after network_stats has sorted its
    // own, and the rows are sorted again below.
    for (const RunEvent& e : events)
        if (e.kind == "house ad") ++stats_of(out.networks, "house ad").impressions;
    std::stable_sort(
        out.timeline.begin(), out.timeline.end(),
        [](const TimelineEvent& a, const TimelineEvent& b) { return a.frame < b.frame; });
    std::sort(out.networks.begin(), out.networks.end(),
              [](const NetworkStats& a, const NetworkStats& b) { return a.network < b.network; });
    latencies(out, journal);
    rewarded_endings(out, journal);
    find_anomalies(out, journal);
    return out;
}

// Clears each sum before adding to it, so calling it again with another table replaces the
// estimate. An empty table leaves zero amounts and estimated false.
void estimate_earnings(RunReport& r, const EcpmTable& ecpm) {
    r.estimated = !ecpm.empty();
    r.earnings = r.earnings_unplaced = 0;
    const auto rate = [&](const std::string& network, const std::string& kind) {
        const auto n = ecpm.find(network);
        if (n == ecpm.end()) return 0.0;
        const auto k = n->second.find(kind);
        // Rates are per thousand impressions: 2.5 becomes 0.0025 for one, so 400 impressions earn
        // 1.0. A network or kind that is not in the table earns 0.
        return k == n->second.end() ? 0.0 : k->second / 1000.0;
    };
    for (NetworkStats& n : r.networks) {
        n.earnings = 0;
        for (const auto& [kind, count] : n.impressions_by_kind) {
            n.earnings += count * rate(n.network, kind);
            // Banner and native impressions are not tied to a request, so no placement is credited
            // with them. This sum is a part of r.earnings, not an addition to it.
            if (kind == "banner" || kind == "native")
                r.earnings_unplaced += count * rate(n.network, kind);
        }
        r.earnings += n.earnings;
    }
    for (PlacementStats& p : r.placements) p.earnings = 0;
    for (AdRequest& q : r.requests) {
        std::string network;
        // "shown by the house ad" passes this test too, but its text maps to no network, so the
        // request earns 0.
        if (q.result.rfind("shown by ", 0) == 0)
            network = std::string(network_of_token(q.result.substr(9)));
        else if (q.result == "fallback: shown by StartApp")
            network = "startapp";
        q.earnings = network.empty() ? 0 : rate(network, q.rewarded ? "rewarded" : "interstitial");
        for (PlacementStats& p : r.placements)
            if (p.placement == q.placement) p.earnings += q.earnings;
    }
}

}  // namespace adgame::report
