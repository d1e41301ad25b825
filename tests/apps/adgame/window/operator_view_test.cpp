// The operator's live view reads the journal as it grows: each network's state now, and the
// last request's calls grouped by network.

#include "apps/adgame/operator_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/adgame/session.hpp"
#include "platform/sdk/journal.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/layout.hpp"
#include "tests/support/test_publisher.hpp"

namespace {

// Entries are recorded by hand on a started session, so each expected state can be traced to the
// records above it. Every batch needs its own update() before the view is read.
TEST(OperatorView, StatesAndTheLastWaterfallFollowTheJournal) {
    adgame::SessionOptions o;
    o.content_dir = ADGAME_CONTENT_DIR;
    o.assets_dir = testsupport::shared_test_assets();
    adgame::Session session(std::move(o));
    const auto started = session.start();
    ASSERT_TRUE(started.ok()) << started.error();
    auto& journal = session.world().service<sdk::Journal>();
    adgame::OperatorView view;

    journal.record("admob", "loadInterstitial", {"i"});
    journal.record("fb", "loadInterstitial", {"f"});
    view.update(session.world());
    EXPECT_EQ(view.networks().at("admob").state, "loading");

    // A slot entry names the network in its first argument, then the ad kind and id, so the state
    // goes to admob or fb and not to "slot".
    journal.record("slot", "filled", {"admob", "interstitial", "i"});
    journal.record("slot", "failed", {"fb", "interstitial", "f", "no fill"});
    // A placement entry opens a new request. The two loads recorded before it stay out of its
    // calls, which is why fb is expected with "isLoaded" alone.
    journal.record("placement", "on_levelselection", {"order 0"});
    journal.record("fb", "isLoaded", {"f"});
    journal.record("admob", "isLoaded", {"i"});
    journal.record("admob", "showInterstitial", {"i"});
    journal.record("slot", "opened", {"admob", "interstitial", "i"});
    journal.record("admob", "loadInterstitial", {"i"});  // reloads under its open ad
    view.update(session.world());
    auto states = view.networks();
    // The reload comes after "opened" but must not turn the state back to "loading" while the ad
    // is up.
    EXPECT_EQ(states.at("admob").state, "showing");
    EXPECT_EQ(states.at("fb").state, "failed");
    // The detail joins the ad kind and the failure reason, the second and fourth arguments of the
    // failed entry.
    EXPECT_EQ(states.at("fb").detail, "interstitial: no fill");
    const auto& last = view.last_request();
    EXPECT_EQ(last.placement, "on_levelselection");
    EXPECT_EQ(last.order, "list 0");
    // Four calls fold into two groups, ordered by each network's first call: fb, then admob. The
    // slot entry between them is not counted as a call.
    ASSERT_EQ(last.calls.size(), 2u);
    EXPECT_EQ(last.calls[0], (std::pair<std::string, std::string>{"fb", "isLoaded"}));
    EXPECT_EQ(last.calls[1].second, "isLoaded, showInterstitial, loadInterstitial");

    // Closing ends "showing". The load recorded while the ad was open has not been filled yet, so
    // admob falls back to "loading".
    journal.record("slot", "closed", {"admob", "interstitial", "i", "closed"});
    journal.record("screen", "click", {"admob"});
    view.update(session.world());
    EXPECT_EQ(view.networks().at("admob").state, "loading") << "its reload is what is left";

    // The second placement replaces the earlier waterfall, so just the mediation entry after it
    // remains.
    journal.record("placement", "on_levelselection", {"order 0"});
    journal.record("mediation", "paced: too early in the session", {"order 0"});
    view.update(session.world());
    for (const char* pseudo : {"mediation", "screen"})
        EXPECT_EQ(view.networks().count(pseudo), 0u) << pseudo << " is no network";
    ASSERT_EQ(view.last_request().calls.size(), 1u);
    EXPECT_EQ(view.last_request().calls[0].first, "mediation");

    const std::vector<std::string> lines = view.lines(session.world());
    // Stops the test before the fixed indexes below could read past the end.
    ASSERT_GE(lines.size(), 8u);
    // rfind with position 0 can match only at the start, so a result of 0 means the line begins
    // with this text.
    EXPECT_EQ(lines[0].rfind("Ads at 0.0 s", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find("Documents:"), std::string::npos);
    EXPECT_EQ(lines[2].rfind("List 0:", 0), 0u);
    // The line is built from name, state, detail and the time the state began.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "fb: failed interstitial: no fill since 0.0 s"),
              lines.end());
    EXPECT_EQ(lines.back(), "  mediation: paced: too early in the session");
}

// The title screen's menu column is centred: on a small phone screen a panel of the usual width
// reaches over the top of Play. At either place and size the panel covers none of the menu's
// buttons (the native strip's own button at the bottom is the network's, not the game's).
TEST(OperatorView, ThePanelLeavesTheTitleScreensButtonsUncovered) {
    adgame::SessionOptions o;
    o.content_dir = ADGAME_CONTENT_DIR;
    o.assets_dir = testsupport::shared_test_assets();
    adgame::Session session(std::move(o));
    const auto started = session.start();
    ASSERT_TRUE(started.ok()) << started.error();
    // A busy panel: header, documents, four lists, every network, a long last waterfall.
    const std::size_t lines = 24;
    // Only the first size spells out std::pair; the bare braces after it take their type from it.
    for (const auto& [w, h] : {std::pair{854, 480}, {1280, 720}, {640, 360}, {2400, 1080}}) {
        ui::Layout layout;
        layout.update(session.world(), w, h);
        std::vector<ui::ScreenRect> buttons;
        std::vector<std::pair<std::string, ui::ScreenRect>> menu;
        for (auto* b : session.world().find_objects_of_type<ui::Button>()) {
            const ui::ScreenRect* r = layout.rect_of(&b->game_object());
            ASSERT_NE(r, nullptr);
            // Every button goes to panel_rect, the strip's included, while only the four named
            // ones are checked for overlap.
            buttons.push_back(*r);
            const std::string name = b->game_object().name();
            if (name == "Play" || name == "MoreApps" || name == "RateUs" || name == "Exit")
                menu.emplace_back(name, *r);
        }
        // Without this count a renamed or absent menu button would drop out of the overlap check
        // unnoticed.
        ASSERT_EQ(menu.size(), 4u);
        for (bool bottom : {false, true}) {
            const ui::ScreenRect p =
                adgame::OperatorView::panel_rect(static_cast<float>(w), static_cast<float>(h),
                                                 layout.scale(), bottom, lines, buttons);
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) +
                         (bottom ? " bottom" : " top"));
            // A panel shrunk to nothing would cover no button and pass the check below, so a least
            // width is required too.
            EXPECT_GE(p.width, 150 * layout.scale()) << "still wide enough to read";
            for (const auto& [name, r] : menu) {
                // The comparisons are strict, so touching edges do not overlap: a panel ending at
                // x 200 leaves a button starting at x 200 uncovered.
                const bool overlaps = r.x < p.x + p.width && p.x < r.x + r.width &&
                                      r.y < p.y + p.height && p.y < r.y + r.height;
                EXPECT_FALSE(overlaps)
                    << name << " at x " << r.x << ".." << r.x + r.width << ", panel from x " << p.x;
            }
        }
    }
}

}  // namespace
