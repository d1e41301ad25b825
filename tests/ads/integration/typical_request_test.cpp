// A pause during a mission, from the placement hook down to the SDK: the whole path a real
// request takes through the ads-caller object made from its template.

#include "integration_world.hpp"

namespace integration {
namespace {

TEST(TypicalRequest, PauseShowsTheReadyAdmobInterstitialStopsTheWalkAndPreloadsTheNext) {
    IntegrationWorld w;
    // Each list names a different second network, so the journal tells which list was walked.
    w.set_order(0, "admob,applovin");
    w.set_order(1, "cb,admob");
    w.set_order(2, "irns,admob");
    w.create_ads_caller();
    w.settle();
    ASSERT_FALSE(w.config().interstitial_pause_enabled);
    ASSERT_FALSE(w.config().ads_removed_by_purchase);
    ASSERT_TRUE(admob_of(&w.caller())->interstitial_ready)
        << "AdMob must have its first interstitial ready";
    ASSERT_EQ(w.caller().pause_step, 0);

    const auto m = w.mark();
    w.caller().on_pause();
    const Window call = w.since(m);

    // The walk of list 0 reached AdMob first and stopped there: AppLovin (position 1) and the
    // networks heading lists 1 and 2 were never asked, and nothing fell back to StartApp.
    EXPECT_EQ(call.shown(), std::vector<std::string>{"admob"});
    EXPECT_EQ(call.count_with_arg("admob", "showInterstitial", "admob-inter"), 1u);
    for (const char* untouched : {"applovin", "cb", "irns", "startapp", "fb"})
        EXPECT_FALSE(call.touches(untouched)) << untouched;
    EXPECT_EQ(w.caller().pause_step, 1);
    EXPECT_EQ(w.house_ads_open(), 0);

    // The opening arrives on the frame loop and asks for the next interstitial at once, while
    // the shown one stays on screen.
    w.frames(1);
    const Window after = w.since(m);
    const long show = after.index_of("admob", "showInterstitial");
    const long create = after.index_of("admob", "createInterstitial");
    const long load = after.index_of("admob", "loadInterstitial");
    ASSERT_GE(show, 0);
    EXPECT_GT(create, show);
    EXPECT_GT(load, create);
    EXPECT_EQ(after.count("admob", "createInterstitial"), 1u);
    auto screen = w.networks().on_screen();
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_EQ(screen[0]->network(), "admob");
    EXPECT_EQ(screen[0]->kind(), sdk::AdSlot::Kind::Interstitial);
    EXPECT_TRUE(admob_of(&w.caller())->interstitial_ready) << "a show does not clear readiness";

    // The next pause, once the ad has closed, takes the next step: list 1, whose first network
    // is Chartboost.
    ASSERT_TRUE(w.networks().finish_on_screen("admob"));
    w.settle();
    const auto m2 = w.mark();
    w.caller().on_pause();
    EXPECT_GE(w.since(m2).count("cb", "hasInterstitial"), 1u);
    EXPECT_EQ(w.caller().pause_step, 2);
}

}  // namespace
}  // namespace integration
