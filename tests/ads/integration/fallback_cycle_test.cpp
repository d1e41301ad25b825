// The interstitial fallback over several exhausted requests: the house ad from the real
// content scene and a StartApp that never fills, alternating as the counters carry over.

#include "ads/promo/house_ad_controller.hpp"
#include "integration_world.hpp"

namespace integration {
namespace {

struct Call {
    int startapp_loads;  // StartApp interstitial loads the call asks for
    int phase_after;     // fallback_step
    int attempts_after;  // fallback_misses
};

// Every call shows the house ad; what tells them apart is StartApp and the counters. After the
// fourth call the cycle repeats from the second.
constexpr Call kCycle[] = {
    {0, 1, 0},  // 1: the house ad straight away
    {1, 1, 1},  // 2: StartApp asked, wraps, the house ad
    {1, 2, 0},  // 3: StartApp asked, second attempt, finish shows the house ad
    {0, 1, 0},  // 4: wraps and shows the house ad
    {1, 1, 1},  // 5 = 2
    {1, 2, 0},  // 6 = 3
    {0, 1, 0},  // 7 = 4
};

class FallbackCycle : public ::testing::Test {
  protected:
    IntegrationWorld w;

    FallbackCycle() {
        // The banner answers after the adapters' first run, as a real network does.
        w.networks().set_profile("fb", profile(true, 1e6, 0.1));
        // No StartApp id: its SDK never starts, so every StartApp load fails.
        w.config().is_parsing_done = true;
        w.config().house_ad_first_cached = true;
        w.config().cross_promotion_enabled =
            true;  // the house ad stays open until closed (empty catalogue)
        w.create_ads_caller();
        w.settle();
    }
};

TEST_F(FallbackCycle, HouseAdAndStartAppAlternateAcrossCalls) {
    ASSERT_EQ(w.mediation().fallback_step, 0);
    ASSERT_EQ(w.mediation().fallback_misses, 0);
    ASSERT_EQ(w.mediation().fallback_attempts, 2);
    ASSERT_FALSE(ads::StartAppHandler::instance->interstitial_available);

    int n = 0;
    for (const Call& c : kCycle) {
        ++n;
        const auto m = w.mark();
        w.mediation().show_interstitial(0);  // list 0 is empty: straight to the fallback
        const Window call = w.since(m);
        w.world().flush();
        EXPECT_EQ(static_cast<int>(call.count_with_arg("startapp", "loadAd", "1")),
                  c.startapp_loads)
            << "call " << n;
        EXPECT_TRUE(call.shown().empty()) << "call " << n;
        EXPECT_EQ(w.house_ads_open(), 1) << "call " << n;
        EXPECT_NE(w.world().find_object_of_type<ads::HouseAdController>(), nullptr) << "call " << n;
        EXPECT_EQ(w.mediation().fallback_step, c.phase_after) << "call " << n;
        EXPECT_EQ(w.mediation().fallback_misses, c.attempts_after) << "call " << n;

        // The player closes it; StartApp's own retries fail meanwhile.
        w.world().find_object_of_type<ads::HouseAdController>()->on_close_button();
        w.settle();
        ASSERT_EQ(w.house_ads_open(), 0) << "call " << n;
    }
}

// The house ad takes the screen from the top banner and gives it back when closed.
TEST_F(FallbackCycle, HouseAdHidesTheTopBannerAndItsCloseAsksForItAgain) {
    ASSERT_TRUE(w.fb_banner_visible());
    w.mediation().show_interstitial(0);
    EXPECT_FALSE(w.fb_banner_visible());
    EXPECT_FALSE(w.admob_banner_visible());
    EXPECT_FALSE(w.applovin_banner_visible());
    w.world().flush();
    ASSERT_EQ(w.house_ads_open(), 1);
    w.settle();
    EXPECT_FALSE(w.fb_banner_visible())
        << "nothing brings the banner back while the house ad is open";

    w.world().find_object_of_type<ads::HouseAdController>()->on_close_button();
    w.settle();
    EXPECT_EQ(w.house_ads_open(), 0);
    EXPECT_TRUE(w.fb_banner_visible());
    EXPECT_NE(ads::Adscaller::instance, nullptr) << "the ads-caller object outlives the house ad";
}

// Each showing of the house ad is one open and one close in the journal, the close saying how it
// ended and how long it was up, whether the player closed it or tapped it first.
TEST_F(FallbackCycle, HouseAdJournalsEachOpenWithItsClose) {
    struct Case {
        bool tap;
        const char* how;
    };
    for (const Case c : {Case{false, "closed"}, Case{true, "clicked"}}) {
        const auto m = w.mark();
        w.mediation().show_interstitial(0);
        w.world().flush();
        ASSERT_EQ(w.house_ads_open(), 1);
        w.run(2.0);
        auto* house = w.world().find_object_of_type<ads::HouseAdController>();
        if (c.tap) house->on_ad_button();
        house->on_close_button();
        house->on_close_button();  // back key and button in one frame: still one close
        w.settle();
        const Window call = w.since(m);
        EXPECT_EQ(call.count_with_arg("house ad", "opened", "myinster"), 1u) << c.how;
        ASSERT_EQ(call.count_with_arg("house ad", "closed", "myinster"), 1u) << c.how;
        for (const auto& e : call.entries())
            if (e.network == "house ad" && e.operation == "closed") {
                ASSERT_EQ(e.args.size(), 4u);
                EXPECT_EQ(e.args[2], c.how);
                EXPECT_GE(std::stod(e.args[3]), 2.0) << e.args[3];
            }
    }
}

// The house ad shown as an interstitial counts for the pacing from the call that asks for it,
// though its scene opens only at the end of the frame: a second request within the gap is
// paced, and a second request in the same frame is suppressed, never a second house ad.
TEST_F(FallbackCycle, HouseAdCountsForThePacingAndForOneAtATime) {
    w.config().interstitial_min_gap_seconds = 60.0;
    w.mediation().show_interstitial(0);
    w.mediation().show_interstitial(0);
    w.world().flush();
    EXPECT_EQ(w.house_ads_open(), 1);
    EXPECT_EQ(w.since(0).count("mediation", ads::MainAdsManagerController::kSuppressed), 1u);
    w.world().find_object_of_type<ads::HouseAdController>()->on_close_button();
    w.settle();
    ASSERT_EQ(w.house_ads_open(), 0);

    const auto m = w.mark();
    w.run(1.2);
    w.mediation().show_interstitial(0);
    w.world().flush();
    EXPECT_EQ(w.house_ads_open(), 0);
    EXPECT_EQ(w.since(m).count("mediation", "paced: too soon after the last interstitial"), 1u);
}

}  // namespace
}  // namespace integration
