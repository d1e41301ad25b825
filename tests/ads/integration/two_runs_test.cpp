// Two worlds in one process are two runs of the game: what one run publishes, orders, raises
// or remembers is invisible to the other, while both are alive and take turns.

#include <gtest/gtest.h>

#include "ads/config/mainplayprefab.hpp"
#include "ads/mediation/main_ads_manager_controller.hpp"
#include "ads/networks/audience/audience_interstitial_handler.hpp"
#include "ads/register_ads.hpp"
#include "mediated_world.hpp"

namespace {

using testsupport::MediatedWorld;
using Texts = MediatedWorld::Texts;

Texts fb_loads(MediatedWorld& w) {
    Texts out;
    for (auto& args : w.args_of("fb", "loadInterstitial")) out.push_back(args.at(0));
    return out;
}

TEST(TwoRuns, EachWorldSeesOnlyItsOwnAdLayer) {
    ads::register_ads_types();
    MediatedWorld older, newer;
    older.config().audience_interstitial_id = "older-fb";
    newer.config().audience_interstitial_id = "newer-fb";
    older.set_order(0, "fb");
    newer.set_order(0, "admob,cb");

    // The adapter of the older world reads the configuration through the class-wide name at
    // its first run, which happens in its own world's frame.
    auto* fb = older.add<ads::AudienceInterstitialHandler>();
    older.settle();
    newer.settle();
    EXPECT_EQ(ads::AudienceInterstitialHandler::instance.in(older.world()), fb);
    EXPECT_EQ(ads::AudienceInterstitialHandler::instance.in(newer.world()), nullptr);
    EXPECT_EQ(ads::MainAdsManagerController::instance.in(older.world()), older.mediation);
    EXPECT_EQ(ads::MainAdsManagerController::instance.in(newer.world()), newer.mediation);
    EXPECT_EQ(fb_loads(older), Texts{"older-fb"});
    EXPECT_TRUE(fb_loads(newer).empty());

    EXPECT_EQ(older.mediation->network_name(0, 0), "fb");
    EXPECT_EQ(older.mediation->network_name(0, 1), "null");
    EXPECT_EQ(newer.mediation->network_name(0, 1), "cb");

    // A request of the older run walks its own order and reaches its own adapter.
    ASSERT_TRUE(fb->interstitial_available);
    older.mediation->show_interstitial(0);
    EXPECT_EQ(older.calls("fb", "showInterstitial"), 1u);
    EXPECT_EQ(newer.calls("fb", "showInterstitial"), 0u);

    older.mediation->give_reward();
    newer.mediation->give_reward();
    newer.mediation->give_reward();
    EXPECT_EQ(older.rewards, 1);
    EXPECT_EQ(newer.rewards, 2);

    // The start-up object's first pass is a fact of one run.
    ads::Mainplayprefab::onetime.in(older.world()) = false;
    EXPECT_TRUE(ads::Mainplayprefab::onetime.in(newer.world()));
}

TEST(TwoRuns, AWorldMadeAfterAnotherHasEndedStartsAFreshRun) {
    ads::register_ads_types();
    {
        MediatedWorld first;
        first.set_order(3, "admob");
        first.add<ads::AudienceInterstitialHandler>();
        first.settle();
        ads::Mainplayprefab::onetime = false;
        EXPECT_EQ(first.mediation->network_name(3, 0), "admob");
    }
    MediatedWorld second;
    EXPECT_EQ(second.mediation->network_name(3, 0), "null");
    EXPECT_EQ(ads::AudienceInterstitialHandler::instance, nullptr);
    EXPECT_TRUE(ads::Mainplayprefab::onetime);
    second.mediation->give_reward();
    EXPECT_EQ(second.rewards, 1) << "no subscriber of the first run is left";
}

}  // namespace
