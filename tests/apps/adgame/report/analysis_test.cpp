// The report's reading of a journal: small hand-made journals, each showing one thing an
// operator relies on (the walk, the counts, the anomalies, the escaping).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/adgame/report/run_report.hpp"

namespace {

using adgame::report::analyse;
using adgame::report::ConfigView;
using adgame::report::RunReport;
using Entry = sdk::JournalEntry;

// Each test builds a journal in code, passes it to analyse with a ConfigView and a frame number
// later than every entry, and checks the RunReport that comes back. An entry holds a source, an
// operation, its arguments and the frame it happened in. Entries from "placement" open a request
// or pay a reward, entries named after a network are calls made to it, and "slot" entries are what
// came back, with the network as first argument. orders fills lists 0 and 3, which the "order 0"
// and "order 3" arguments of placement entries refer to. The later tests also render the report
// and search the page text.
ConfigView orders(std::vector<std::string> list0, std::vector<std::string> list3 = {}) {
    ConfigView c;
    c.orders[0] = std::move(list0);
    c.orders[3] = std::move(list3);
    return c;
}

// Compares the kind exactly and ignores the text, so it cannot tell one anomaly of a kind from
// several. Tests that need the number or the order collect the kinds themselves.
bool has_anomaly(const RunReport& r, const std::string& kind) {
    for (const auto& a : r.anomalies)
        if (a.kind == kind) return true;
    return false;
}

// The request opened in frame 10 is walked along list 0. "unity" is no known token, fb was only
// asked to load, admob was told to show, and so cb, after it, was never reached. Every token gets
// a step, also those without any call in the journal.
TEST(RunReportAnalysis, WalkNamesEachTokensAnswerAndWhatShowed) {
    const std::vector<Entry> journal = {
        {"placement", "on_levelselection", {"order 0"}, 10},
        {"fb", "loadInterstitial", {}, 10},
        {"admob", "showInterstitial", {"unit-1"}, 10},
        {"slot", "opened", {"admob", "interstitial", "unit-1"}, 11},
        {"slot", "failed", {"fb", "interstitial", "p1", "no fill"}, 40},
    };
    const RunReport r = analyse(journal, orders({"unity", "fb", "admob", "cb"}), {}, 100);
    ASSERT_EQ(r.requests.size(), 1u);
    const auto& q = r.requests[0];
    // The steps are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(q.steps.size(), 4u);
    EXPECT_EQ(q.steps[0].answer, "skipped: token not known");
    EXPECT_EQ(q.steps[1].answer, "not ready: load asked");
    // The failure arrives in frame 40, thirty frames after the walk, and is still attached to the
    // fb step whose load it answers. The answer is what the walk saw at the time, the outcome is
    // what came later.
    EXPECT_EQ(q.steps[1].outcome, "failed (no fill)");
    EXPECT_EQ(q.steps[2].answer, "ready: shown");
    EXPECT_EQ(q.steps[3].answer, "not asked");
    EXPECT_EQ(q.result, "shown by admob");
    EXPECT_FALSE(q.exhausted);
    ASSERT_EQ(r.placements.size(), 1u);
    // The journal has no "impression" entry, only admob's "opened", so a placement's impressions
    // do not depend on the slot's own impression entries. Networks are counted differently: theirs
    // come from those entries.
    EXPECT_EQ(r.placements[0].impressions, 1);
}

// Two walks in one journal, each ending in a StartApp load. The first uses list 0, where unityad
// was asked with isReady and no show followed. The second uses list 3, where neither fb nor
// myinster counts as a source of rewarded video, so both are skipped without any call to them.
TEST(RunReportAnalysis, ExhaustedInterstitialAndRewardedWalksTellTheirFallback) {
    const std::vector<Entry> journal = {
        {"placement", "on_pause_AD", {"order 0"}, 5}, {"unityads", "isReady", {"video"}, 5},
        {"startapp", "loadAd", {"0", "listener"}, 5}, {"placement", "showvideo", {"order 3"}, 9},
        {"startapp", "loadAd", {"1", "listener"}, 9},
    };
    const RunReport r = analyse(journal, orders({"unityad"}, {"fb", "myinster"}), {}, 20);
    ASSERT_EQ(r.requests.size(), 2u);
    EXPECT_EQ(r.requests[0].steps[0].answer, "not ready");
    // The fallback was only asked to load, so the result must not claim that an ad was seen.
    EXPECT_EQ(r.requests[0].result, "fallback: StartApp asked to load; nothing shown");
    EXPECT_TRUE(r.requests[1].rewarded);
    EXPECT_EQ(r.requests[1].steps[0].answer, "skipped: no rewarded video");
    EXPECT_EQ(r.requests[1].steps[1].answer, "skipped: no rewarded video");
    EXPECT_TRUE(r.requests[1].exhausted);
    EXPECT_TRUE(has_anomaly(r, "order exhausted"));
}

// One journal feeds several counters that are easily mixed up: answers from the slots, calls made
// to a network, impressions, finished videos and rewards paid. The same entries also raise four
// anomalies.
TEST(RunReportAnalysis, CountsPerNetworkAndTheAnomaliesAnOperatorShouldSee) {
    const std::vector<Entry> journal = {
        {"slot", "filled", {"admob", "rewarded", "v"}, 1},
        {"slot", "failed", {"admob", "interstitial", "i", "no fill"}, 2},
        {"slot", "failed", {"cb", "interstitial", "c", "no fill"}, 2},
        {"placement", "on_exit_AD", {"skipped"}, 3},
        {"placement", "showvideo", {"order 3"}, 4},
        {"admob", "showRewardBasedVideo", {"v"}, 4},
        {"slot", "opened", {"admob", "rewarded", "v"}, 5},
        {"slot", "impression", {"admob", "rewarded", "v"}, 5},
        {"slot", "closed", {"admob", "rewarded", "v", "finished", "4.92 s"}, 300},
        {"placement", "increasetext", {"500"}, 300},
        {"placement", "increasetext", {"1000"}, 300},
        {"slot", "visible", {"fb", "banner", "b"}, 310},
        {"slot", "impression", {"fb", "banner", "b"}, 310},
        {"slot", "visible", {"cb", "banner", "c"}, 311},  // hidden again before any frame drew it
        {"admob", "loadBanner", {"r", "320x50"}, 320},
        {"admob", "loadBanner", {"r", "medium_rectangle"}, 321},
    };
    const RunReport r = analyse(journal, orders({}, {"admob"}), {}, 400);
    ASSERT_EQ(r.networks.size(), 3u);  // admob, cb, fb: sorted by name
    EXPECT_EQ(r.networks[0].network, "admob");
    // Requests here are answers: one "filled" and one "failed" make 2, although the two are for
    // different kinds of ad. The fill rate is therefore 1 / 2 = 0.5.
    EXPECT_EQ(r.networks[0].requests, 2);
    EXPECT_EQ(r.networks[0].fills, 1);
    EXPECT_DOUBLE_EQ(r.networks[0].fill_rate(), 0.5);
    // showRewardBasedVideo is a call to admob too, but it shows and does not load, so it is left
    // out of this count.
    EXPECT_EQ(r.networks[0].requests_made, 2);  // the two banner loads it was asked for
    EXPECT_EQ(r.networks[0].impressions, 1);
    // One video closed as "finished" gives the network one reward, while the two increasetext
    // entries make two rewards paid below. That gap is what "reward repeated" is about.
    EXPECT_EQ(r.networks[0].rewards, 1);
    EXPECT_EQ(r.networks[1].impressions, 0) << "a banner never drawn makes no impression";
    EXPECT_EQ(r.networks[2].impressions, 1);  // the banner drawn
    EXPECT_EQ(r.rewards_paid, 2);
    // The on_exit_AD entry with "skipped" still counts as a request and comes first, since it
    // precedes showvideo in the journal.
    EXPECT_EQ(r.requests[0].result, "switched off");

    // The whole vector is compared, so a missing kind, an additional one or another order fails
    // the test. "never fills" is for cb, whose single answer was a failure; admob also failed once
    // but has a fill.
    std::vector<std::string> kinds;
    for (const auto& a : r.anomalies) kinds.push_back(a.kind);
    // The medium rectangle is not a top banner: one "banner over banner", not two.
    EXPECT_EQ(kinds, (std::vector<std::string>{"never fills", "switched off", "reward repeated",
                                               "banner over banner"}));
}

// Counterpart of the repeated reward above: there are two payments here as well, but each follows
// a showvideo of its own, 500 after frame 4 and 1000 after frame 400. The fill of frame 1 is
// listed last, so entries need not be sorted by frame.
TEST(RunReportAnalysis, CleanRunHasNoAnomalies) {
    const std::vector<Entry> journal = {
        {"placement", "showvideo", {"order 3"}, 4},
        {"admob", "showRewardBasedVideo", {"v"}, 4},
        {"placement", "increasetext", {"500"}, 300},
        {"placement", "showvideo", {"order 3"}, 400},
        {"admob", "showRewardBasedVideo", {"v"}, 400},
        {"placement", "increasetext", {"1000"}, 700},
        {"slot", "filled", {"admob", "rewarded", "v"}, 1},
    };
    EXPECT_TRUE(analyse(journal, orders({}, {"admob"}), {}, 800).anomalies.empty());
}

// What the journal alone says about the configuration: loads refused for an empty ad-unit
// identifier, full-screen requests another open ad suppressed, a run with no request at all.
TEST(RunReportAnalysis, JournalSignsOfABadConfigurationAreWorthALook) {
    // The two fb failures share network, kind and reason and must merge into one anomaly with the
    // count 2 and the earlier frame, 7. No entry comes from "placement", which is what makes this
    // a run without requests.
    const std::vector<Entry> journal = {
        {"slot", "failed", {"fb", "interstitial", "", "empty ad unit id"}, 7},
        {"slot", "failed", {"fb", "interstitial", "", "empty ad unit id"}, 9},
        {"slot", "failed", {"admob", "interstitial", "i", "no fill"}, 9},
        {"admob", "showInterstitial", {"suppressed: another full-screen ad is open"}, 12},
    };
    const RunReport r = analyse(journal, orders({"admob"}), {}, 100);
    // All anomalies are joined into one string, so each expected part is checked whatever its
    // position, and a failure prints the full list.
    std::string look;
    for (const auto& a : r.anomalies) look += a.kind + ": " + a.text + "\n";
    for (const char* part :
         {"empty ad-unit identifier: fb interstitial: 2 loads failed at once because its "
          "ad-unit identifier is empty (first at frame 7)",
          "suppressed: 1 full-screen request was suppressed: another full-screen ad was open",
          "no ad request: the run made no ad request"})
        EXPECT_NE(look.find(part), std::string::npos) << part << " in\n" << look;
    // admob failed as well, but with the identifier "i" and the reason "no fill", which says
    // nothing about the configuration.
    EXPECT_EQ(look.find("empty ad-unit identifier: admob"), std::string::npos) << look;

    const std::string page = adgame::report::render_html(r);
    EXPECT_EQ(page.find("Nothing:"), std::string::npos) << "a run with no request is no clean run";
}

// Latency pairs each answer with its call: the latest call for the same unit (an earlier one
// whose object went away is left never answered), else the network's oldest waiting call.
TEST(RunReportAnalysis, LatencyShowRateReadinessAndVideoEndings) {
    // Frames turn into seconds at 60 per second. For fb the fill in frame 90 answers the call of
    // frame 60: 30 / 60 = 0.5 s. The irns calls name no unit, so answers are matched in order: the
    // failure in frame 60 with the call of frame 0 (1.0 s), the fill in frame 150 with that of
    // frame 30 (2.0 s). A failure is an answer just like a fill.
    const std::vector<Entry> journal = {
        {"fb", "loadInterstitial", {"f1"}, 0},
        {"fb", "loadInterstitial", {"f1"}, 60},  // supersedes the call of frame 0
        {"irns", "loadInterstitial", {}, 0},
        {"irns", "loadInterstitial", {}, 30},
        {"slot", "filled", {"fb", "interstitial", "f1"}, 90},
        {"slot", "failed", {"irns", "interstitial", "", "no fill"}, 60},
        {"slot", "filled", {"irns", "interstitial", ""}, 150},
        {"placement", "showvideo", {"order 3"}, 200},
        {"unityads", "isReady", {"rewardedVideo"}, 200},
        {"admob", "showRewardBasedVideo", {"v"}, 200},
        {"slot", "opened", {"admob", "rewarded", "v"}, 201},
        {"slot", "impression", {"admob", "rewarded", "v"}, 201},
        {"slot", "closed", {"admob", "rewarded", "v", "skipped"}, 400},
        {"slot", "filled", {"admob", "rewarded", "v"}, 100},
        {"placement", "showvideo", {"order 3"}, 500},
        {"admob", "showRewardBasedVideo", {"v"}, 500},
        {"slot", "opened", {"admob", "rewarded", "v"}, 501},
        {"slot", "impression", {"admob", "rewarded", "v"}, 501},
        {"slot", "closed", {"admob", "rewarded", "v", "finished"}, 800},
        {"placement", "showvideo", {"order 3"}, 900},
        {"admob", "showRewardBasedVideo", {"v"}, 900},
    };
    RunReport r = analyse(journal, orders({}, {"fb", "unityad", "admob"}), {}, 1000);
    // Captures r by reference and returns a copy, so each call reads the current figures; the
    // earnings check below depends on this, as they are filled in later. An unknown name records a
    // failure and yields empty stats, and the test goes on.
    const auto net = [&](const std::string& name) {
        for (const auto& n : r.networks)
            if (n.network == name) return n;
        ADD_FAILURE() << name;
        return adgame::report::NetworkStats{};
    };
    EXPECT_DOUBLE_EQ(net("fb").latency_median, 0.5);
    EXPECT_EQ(net("fb").unanswered, 1);
    EXPECT_DOUBLE_EQ(net("irns").latency_median, 1.5);  // 1.0 and 2.0
    EXPECT_DOUBLE_EQ(net("irns").latency_worst, 2.0);
    EXPECT_EQ(net("irns").unanswered, 0);
    EXPECT_EQ(net("admob").latency_samples, 0) << "no load call, no latency";
    // Two impressions divided by one fill give 2.0, so the rate is not capped at 1.
    EXPECT_DOUBLE_EQ(net("admob").show_rate(), 2.0) << "two shows of one fill";

    ASSERT_EQ(r.requests.size(), 3u);
    EXPECT_EQ(r.requests[0].ended, "skipped");
    EXPECT_EQ(r.requests[1].ended, "finished");
    // The third request has a show call but neither "opened" nor "closed" after it, so its ending
    // stays open and counts as neither finished nor skipped.
    EXPECT_EQ(r.requests[2].ended, "not closed");
    ASSERT_EQ(r.placements.size(), 1u);
    EXPECT_EQ(r.placements[0].finished, 1);
    EXPECT_EQ(r.placements[0].skipped, 1);
    // fb stands first in the list but has no rewarded video and is passed over. The first network
    // really asked is unityad, whose isReady was not followed by a show.
    EXPECT_EQ(r.placements[0].ready, 0) << "unityad, the first network asked, was not ready";

    // eCPM is the price of a thousand impressions, so 12.0 makes 0.012 for each. admob has two
    // rewarded impressions, 0.024, while the placement counts its three shown requests, 0.036. The
    // run's total follows the networks and not the placements. The banner rate adds nothing, as
    // admob showed no banner.
    adgame::report::estimate_earnings(r, {{"admob", {{"rewarded", 12.0}, {"banner", 0.5}}}});
    EXPECT_TRUE(r.estimated);
    EXPECT_DOUBLE_EQ(net("admob").earnings, 2 * 0.012);
    EXPECT_DOUBLE_EQ(r.placements[0].earnings, 3 * 0.012) << "three requests shown by admob";
    EXPECT_DOUBLE_EQ(r.earnings, 2 * 0.012);
    const std::string page = adgame::report::render_html(r);
    EXPECT_NE(page.find("an estimate from the ad profile's eCPM"), std::string::npos);
    EXPECT_NE(page.find("; video skipped"), std::string::npos);
}

// A token is shown as written: the space that makes " fb" unknown is drawn, not trimmed.
TEST(RunReportHtml, TokensShowTheirWhiteSpace) {
    const std::vector<Entry> journal = {{"placement", "on_levelselection", {"order 0"}, 1}};
    const RunReport r = analyse(journal, orders({"admob", " fb", ""}), {}, 10);
    // The empty third token must keep its own step and not be dropped as if it were absent.
    ASSERT_EQ(r.requests[0].steps.size(), 3u);
    EXPECT_EQ(r.requests[0].steps[1].answer, "skipped: token not known (it holds white space)");
    const std::string page = adgame::report::render_html(r);
    // The space is replaced by a visible sign in a span of its own, and "fb" follows it directly.
    // The last check of this test makes sure that the plain form with a bare space is not on the
    // page as well.
    EXPECT_NE(page.find("<code class=\"muted\"><span class=\"ws\" title=\"space\">&#9251;</span>"
                        "fb</code>"),
              std::string::npos);
    EXPECT_NE(page.find("title=\"empty token\""), std::string::npos);
    EXPECT_EQ(page.find("<code> fb</code>"), std::string::npos);
}

// Identifiers come from documents anyone can write: none reaches the page as markup.
TEST(RunReportHtml, EscapesEveryTextFromDocumentsAndJournal) {
    // Markup is planted in each place a text can enter from: an order token, a property value, a
    // document's address and, through the journal, a network name.
    ConfigView c = orders({"<script>x</script>"});
    c.properties.emplace_back("AO_N", "A&B \"Studio\" <i>");
    c.documents.push_back({"game", "not applied", "http://x/<u>"});
    const std::vector<Entry> journal = {
        {"placement", "on_levelselection", {"order 0"}, 1},
        {"slot", "failed", {"net<work>", "interstitial", "u", "no fill"}, 2},
    };
    const std::string page = adgame::report::render_html(analyse(journal, c, {}, 10));
    // The check for "<script" covers the entire page, so it also fails if the page ever brings a
    // script of its own.
    for (const char* raw : {"<script", "<i>", "<u>", "net<work>", "\"Studio\""})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
    for (const char* escaped : {"&lt;script&gt;x&lt;/script&gt;",
                                "A&amp;B &quot;Studio&quot; &lt;i&gt;", "net&lt;work&gt;"})
        EXPECT_NE(page.find(escaped), std::string::npos) << escaped;
    // The network with markup in its name must not keep the chart from being drawn.
    EXPECT_NE(page.find("<svg id=\"network-chart\""), std::string::npos);
}

}  // namespace
