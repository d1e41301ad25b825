// The ad layer built without AdMob: the network that used to sit inside mediation. The
// ads-caller object is made from the game's own prefab, the top-banner chain skips the missing
// link and the walks skip its token, and nothing of AdMob reaches the journal.

#include "tests/ads/integration/integration_world.hpp"

namespace {

using integration::IntegrationWorld;
using integration::profile;

TEST(WithoutAdmob, TheCallerPrefabRunsTheChainAndTheWalksSkipTheMissingNetwork) {
    IntegrationWorld w;
    auto& orders = ads::ReaderXMLController::adorderhandler();
    orders.add_data(0, "admob", 0);
    orders.add_data(0, "irns", 1);
    w.networks().set_profile("fb", profile(false));  // the first banner link cannot fill
    ASSERT_NE(w.create_ads_caller(), nullptr);
    ASSERT_NE(ads::Adscaller::instance, nullptr);
    EXPECT_EQ(ads::AdmobAdapter::instance, nullptr) << "no part for a network not built";
    w.settle();
    EXPECT_FALSE(w.fb_banner_visible());
    EXPECT_EQ(w.journal().count("irns", "loadBanner"), 2u)
        << "ironSource's own first-run load, and the slot passed over the missing AdMob link";

    const std::size_t m = w.mark();
    w.mediation().show_interstitial(0);
    EXPECT_EQ(w.since(m).shown(), std::vector<std::string>{"irns"})
        << "the walk went past \"admob\"";
    w.settle();
    w.caller().hide_smartbanner();
    w.run(5);
    EXPECT_TRUE(w.journal().for_network("admob").empty());
}

}  // namespace
