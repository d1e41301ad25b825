/*
 * Runs the AdColony, AppLovin and Chartboost adapters side by side in one world and checks what
 * they leave behind in shared places: the static instance pointers, the SDK handler lists and the
 * reward count. One test creates them from scene files, changes the scene, earns one reward per
 * network and then destroys them. The other two start them without a configuration controller or
 * with cleared identifiers, and expect no ad, no reward and a trace in the log. Configuration has
 * to be changed before the adapters are added, and results are read after frames have run.
 */
#include <fstream>

#include "adcolony_applovin_chartboost_world.hpp"
#include "ads/networks/adcolony/adcolony_handler.hpp"
#include "ads/networks/applovin/applovin_handler.hpp"
#include "ads/networks/chartboost/chartboost_handler.hpp"
#include "platform/sdk/adcolony.hpp"
#include "platform/sdk/applovin.hpp"
#include "platform/sdk/chartboost.hpp"

namespace trio_test {
namespace {

using ads::AdColonyHandler;
using ads::AppLovinHandler;
using ads::ChartboostHandler;

// A content folder whose first scene places the three adapters as scene data.
struct TwoScenes {
    testsupport::TempDir dir;
    TwoScenes() {
        // An ofstream does not create missing folders, so this must come before the scene files
        // are written.
        std::filesystem::create_directories(dir / "scenes");
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before a world reads it.
        std::ofstream(dir / "scenes.json") << R"({"scenes": [
            {"name": "First", "file": "scenes/first.json"},
            {"name": "Second", "file": "scenes/second.json"}]})";
        // The AppLovin adapter sits on MainMenu because the SDK addresses its events to an object
        // of that name.
        std::ofstream(dir / "scenes/first.json") << R"({"objects": [
            {"name": "AdColony", "components": [{"type": "AdColonyAdsEventHandler"}]},
            {"name": "MainMenu", "components": [{"type": "AdsApplovinEventHandler"}]},
            {"name": "Chartboost", "components": [{"type": "AdsChartboostController"}]}]})";
        std::ofstream(dir / "scenes/second.json") << R"({"objects": []})";
    }
};

// Sizes are unsigned, so a total of 0 proves all six lists empty, while a single handler left in
// one of them shows up.
std::size_t adcolony_handlers(engine::World& world) {
    auto& s = sdk::adcolony::adcolony(world);
    return s.on_request_interstitial.size() + s.on_request_interstitial_failed.size() +
           s.on_expiring.size() + s.on_opened.size() + s.on_closed.size() +
           s.on_reward_granted.size();
}

TEST(TrioAdapters, PublishedAtCreationTheyOutliveSceneChangesAndLeaveNoHandlerBehind) {
    // Declared before the world, so it is destroyed after it and the folder object outlives its
    // reader.
    TwoScenes content;
    TrioWorld w(content.dir.path().string());
    ASSERT_TRUE(w.world().load_scene_now("First")) << w.world().last_error();
    auto* ac = AdColonyHandler::instance.get();
    auto* al = AppLovinHandler::instance.get();
    auto* cb = ChartboostHandler::instance.get();
    ASSERT_TRUE(ac && al && cb) << "published before their first frame";
    w.settle();
    EXPECT_EQ(adcolony_handlers(w.world()), 5u);
    EXPECT_EQ(sdk::chartboost::chartboost(w.world()).did_complete_rewarded_video.size(), 1u);

    w.world().load_scene("Second");
    w.settle();
    ASSERT_EQ(w.world().active_scene_name(), "Second");
    // The second scene places no objects, so equal pointers mean the same adapters were carried
    // over rather than created again.
    EXPECT_EQ(AdColonyHandler::instance, ac);
    EXPECT_EQ(AppLovinHandler::instance, al);
    EXPECT_EQ(ChartboostHandler::instance, cb);

    // Each still pays through the mediation controller after the change, once per view.
    int expected = 0;
    for (const char* token : {"adcolony", "applovin", "cb"}) {
        SCOPED_TRACE(token);
        // The rewarded walk uses order 3. With a single token in it, the reward can come only from
        // that network.
        w.set_order(3, token);
        w.mediation->show_rewarded_video();
        ASSERT_TRUE(w.networks().finish_on_screen(token));
        w.run(3);
        // The expected total runs 1, 2, 3, so a missing reward or a double one fails at the
        // network that caused it.
        EXPECT_EQ(w.rewards, ++expected);
    }

    // The element type is spelled out because three different pointer types in one braced list
    // would not deduce to a common one.
    for (engine::Component* c : std::initializer_list<engine::Component*>{ac, al, cb})
        w.world().destroy(&c->game_object());
    w.frames(1);
    EXPECT_EQ(AdColonyHandler::instance, nullptr);
    EXPECT_EQ(AppLovinHandler::instance, nullptr);
    EXPECT_EQ(ChartboostHandler::instance, nullptr);
    EXPECT_EQ(adcolony_handlers(w.world()), 0u);
    EXPECT_EQ(sdk::chartboost::chartboost(w.world()).did_complete_rewarded_video.size(), 0u);
}

TEST(TrioAdapters, WithoutAConfigurationControllerEveryNetworkIsSkippedWithALogLine) {
    TrioWorld w;
    // Done before the adapters are added, so neither their creation nor their first run finds a
    // controller.
    ads::ReaderXMLController::instance = nullptr;
    auto* ac = w.add<AdColonyHandler>();
    auto* al = w.add<AppLovinHandler>("MainMenu");
    auto* cb = w.add<ChartboostHandler>();
    w.settle();
    ac->request_interstitial();
    ac->request_video();
    ac->show_interstitial();
    ac->show_video();
    al->request_interstitial();
    al->request_rewarded_video();
    al->show_interstitial();
    al->show_rewarded_video();
    al->show_banner();
    al->hidebanner();
    cb->load_interstitial();
    cb->load_rewardedvideo();
    cb->show_interstitial();
    cb->show_rewardedvideo();
    w.run(3);

    for (const char* line :
         {"AdColony not started", "AppLovin not started", "Chartboost not started"})
        EXPECT_TRUE(w.log->contains(line)) << line;
    // The log lines alone would not show that the SDKs were left untouched, so their own state is
    // checked too.
    EXPECT_EQ(w.calls("adcolony", "configure"), 0u);
    EXPECT_FALSE(sdk::applovin::applovin(w.world()).initialised());
    EXPECT_FALSE(sdk::chartboost::chartboost(w.world()).created());
    EXPECT_FALSE(ac->interstitial_available || ac->video_available);
    EXPECT_FALSE(al->interstitial_available() || al->rewarded_video_available());
    EXPECT_FALSE(cb->interstitial_available() || cb->rewarded_video_ready());
    EXPECT_TRUE(w.networks().on_screen().empty());
    EXPECT_EQ(w.rewards, 0);
}

TEST(TrioAdapters, EmptyIdentifiersLeaveEveryNetworkNotReadyAndEveryWalkEmptyHanded) {
    TrioWorld w;
    // Clears the configuration strings in place. It has to precede add, since AppLovin hands over
    // its key at creation.
    for (std::string* id : {&w.config().adcolony_app_id, &w.config().adcolony_zone_id,
                            &w.config().adcolony_video_zone_id, &w.config().applovin_sdk_key,
                            &w.config().chartboost_app_id, &w.config().chartboost_app_signature})
        id->clear();
    w.set_order(0, "adcolony,applovin,cb");
    w.set_order(3, "adcolony,applovin,cb");
    auto* ac = w.add<AdColonyHandler>();
    auto* al = w.add<AppLovinHandler>("MainMenu");
    auto* cb = w.add<ChartboostHandler>();
    w.settle();
    // The settle inside the loop lets requests made by the first walk be answered before the
    // second walk asks again.
    for (int walk = 0; walk < 2; ++walk) {
        w.mediation->show_interstitial(0);
        w.mediation->show_rewarded_video();
        w.settle();
    }
    EXPECT_FALSE(ac->interstitial_available || ac->video_available);
    EXPECT_FALSE(al->interstitial_available() || al->rewarded_video_available());
    EXPECT_FALSE(cb->interstitial_available() || cb->rewarded_video_ready());
    EXPECT_TRUE(w.networks().on_screen().empty());
    EXPECT_EQ(w.rewards, 0);
    EXPECT_GE(w.logged("AdColony.Ads.OnRequestInterstitialFailedWithZone called, zone: "), 2u)
        << "every answer of the unconfigured SDK is a logged failure";
}

}  // namespace
}  // namespace trio_test
