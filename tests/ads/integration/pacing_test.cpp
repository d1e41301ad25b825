// One full-screen ad at a time, and the operator's pacing limits: a request either shows or
// says in the journal why it did not, and a request held back asks no network.

#include <optional>

#include "integration_world.hpp"

namespace integration {
namespace {

constexpr const char* kSuppressed = "suppressed: another full-screen ad is open";

struct Paced : IntegrationWorld {
    Paced() {
        auto& orders = ads::ReaderXMLController::adorderhandler();
        orders.add_data(0, "admob", 0);
        orders.add_data(3, "admob", 0);
        create_ads_caller();
        settle();
    }
    // Asks list 0 and tells what became of it: "shown", or the mediation entry that held it.
    std::string ask() {
        const auto m = mark();
        mediation().show_interstitial(0);
        const Window call = since(m);
        for (const auto& e : call.entries())
            if (e.network == "mediation") return e.operation;
        return call.count("admob", "showInterstitial") == 1 ? "shown" : "nothing";
    }
    void close_all() {
        while (networks().finish_on_screen()) {
        }
        settle();
    }
};

TEST(OneFullScreenAd, ARequestWhileOneIsUpShowsNothingAndTheNextOneAsksAnew) {
    Paced w;
    EXPECT_EQ(w.ask(), "shown");
    const auto m = w.mark();
    EXPECT_EQ(w.ask(), kSuppressed);
    w.mediation().show_rewarded_video();
    EXPECT_EQ(w.since(m).count("mediation", kSuppressed), 2u) << "a rewarded request too";
    EXPECT_EQ(w.since(m).count("admob", "showRewardBasedVideo"), 0u);
    EXPECT_EQ(w.networks().on_screen().size(), 1u);
    w.close_all();
    EXPECT_EQ(w.ask(), "shown") << "nothing remembered of the suppressed request";
}

TEST(Pacing, EachLimitHoldsBackTheRequestsItCoversAndNothingElse) {
    using Member = std::optional<double> ads::AdConfigValues::*;
    struct Case {
        const char* what;
        Member limit;
        double value;
        bool watch_video_first;
        double wait;                 // seconds between the first request and the second
        const char *first, *second;  // outcomes
    } cases[] = {
        {"start delay: too early, then not", &ads::AdConfigValues::interstitial_start_delay_seconds,
         30, false, 31, "paced: too early in the session", "shown"},
        {"gap: too soon, then not", &ads::AdConfigValues::interstitial_min_gap_seconds, 60, false,
         30, "shown", "paced: too soon after the last interstitial"},
        {"gap: long enough", &ads::AdConfigValues::interstitial_min_gap_seconds, 60, false, 61,
         "shown", "shown"},
        {"session cap of one", &ads::AdConfigValues::interstitial_max_per_session, 1, false, 120,
         "shown", "paced: the session's interstitials are used up"},
        {"after a rewarded video", &ads::AdConfigValues::interstitial_after_video_seconds, 90, true,
         91, "paced: too soon after a rewarded video", "shown"},
        {"no limits: today's behaviour", nullptr, 0, true, 1, "shown", "shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Paced w;
        if (c.limit) w.config().*c.limit = c.value;
        if (c.watch_video_first) {
            w.mediation().show_rewarded_video();  // AdMob loads its video when first asked
            w.settle();
            w.mediation().show_rewarded_video();
            ASSERT_EQ(w.networks().on_screen().size(), 1u);
            w.close_all();
        }
        EXPECT_EQ(w.ask(), c.first);
        w.close_all();
        w.run(c.wait);
        EXPECT_EQ(w.ask(), c.second);
    }
}

}  // namespace
}  // namespace integration
