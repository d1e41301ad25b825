// The operator's live view reads the journal as it grows: each network's state now, and the
// last request's calls grouped by network.

#include "apps/adgame/operator_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/adgame/session.hpp"
#include "platform/sdk/journal.hpp"
#include "tests/support/test_publisher.hpp"

namespace {

// The test writes journal records by hand in three batches and calls update after each, so every
// check sees the state that batch leaves behind.
TEST(OperatorView, StatesAndTheLastWaterfallFollowTheJournal) {
    adgame::SessionOptions o;
    o.content_dir = ADGAME_CONTENT_DIR;
    o.assets_dir = testsupport::shared_test_assets();
    adgame::Session session(std::move(o));
    ASSERT_TRUE(session.start()) << session.error();
    auto& journal = session.world().service<sdk::Journal>();
    adgame::OperatorView view;

    journal.record("admob", "loadInterstitial", {"i"});
    journal.record("fb", "loadInterstitial", {"f"});
    view.update(session.world());
    EXPECT_EQ(view.networks().at("admob").state, "loading");

    journal.record("slot", "filled", {"admob", "interstitial", "i"});
    // The kind and the reason are joined into the detail, so "interstitial" and "no fill" read
    // back as "interstitial: no fill".
    journal.record("slot", "failed", {"fb", "interstitial", "f", "no fill"});
    // This record starts the request: the two loads journaled before it must stay out of the
    // waterfall, and "order 0" reads back as "list 0".
    journal.record("placement", "on_levelselection", {"order 0"});
    // fb is asked first, so its group must come first even though admob was journaled earlier.
    journal.record("fb", "isLoaded", {"f"});
    journal.record("admob", "isLoaded", {"i"});
    journal.record("admob", "showInterstitial", {"i"});
    journal.record("slot", "opened", {"admob", "interstitial", "i"});
    // With an ad still open, this load must not turn admob's state from "showing" back to
    // "loading".
    journal.record("admob", "loadInterstitial", {"i"});  // reloads under its open ad
    view.update(session.world());
    auto states = view.networks();
    EXPECT_EQ(states.at("admob").state, "showing");
    EXPECT_EQ(states.at("fb").state, "failed");
    EXPECT_EQ(states.at("fb").detail, "interstitial: no fill");
    const auto& last = view.last_request();
    EXPECT_EQ(last.placement, "on_levelselection");
    EXPECT_EQ(last.order, "list 0");
    ASSERT_EQ(last.calls.size(), 2u);
    EXPECT_EQ(last.calls[0], (std::pair<std::string, std::string>{"fb", "isLoaded"}));
    // The slot's "opened" record fell between the show and the reload, yet only network calls are
    // listed.
    EXPECT_EQ(last.calls[1].second, "isLoaded, showInterstitial, loadInterstitial");

    journal.record("slot", "closed", {"admob", "interstitial", "i", "closed"});
    view.update(session.world());
    EXPECT_EQ(view.networks().at("admob").state, "loading") << "its reload is what is left";

    const std::vector<std::string> lines = view.lines(session.world());
    // Stops the test here if lines are missing, since the checks below index into the list.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0].rfind("Ads at 0.0 s", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find("Documents:"), std::string::npos);
    EXPECT_EQ(lines[2].rfind("List 0:", 0), 0u);
    // The session is never advanced, so the time shown is still 0.0 s.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "fb: failed interstitial: no fill since 0.0 s"),
              lines.end());
    EXPECT_EQ(lines.back(), "  admob: isLoaded, showInterstitial, loadInterstitial");
}

}  // namespace
