// The three adapters as scene data places them: on one object, kept across scene loads,
// reachable before their first run, and gone cleanly.

#include <fstream>

#include "ads/networks/ironsource/ironsource_handler.hpp"
#include "ads/networks/startapp/startapp_handler.hpp"
#include "ads/networks/unityads/unityads_handler.hpp"
#include "ironsource_startapp_unityads_world.hpp"
#include "platform/engine/weak.hpp"
#include "platform/sdk/ironsource.hpp"

namespace rest_adapter_test {
namespace {

using ads::IronSourceHandler;
using ads::StartAppHandler;
using ads::UnityAdsHandler;

// Builds the smallest content directory the world can load: an index naming two scenes and one
// file for each. The paths in the index are relative to the directory whose path is returned.
std::string write_scenes(const testsupport::TempDir& dir) {
    std::filesystem::create_directories(dir / "scenes");
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the world reads them.
    std::ofstream(dir / "scenes.json")
        << R"({"scenes": [{"name": "Menu", "file": "scenes/menu.json"},
                                                         {"name": "Level", "file": "scenes/level.json"}]})";
    std::ofstream(dir / "scenes/menu.json") << R"({"objects": []})";
    std::ofstream(dir / "scenes/level.json") << R"({"objects": [{"name": "Level"}]})";
    return dir.path().string();
}

struct SceneWorld {
    // Must stay declared before the world: members are initialised in this order, so the directory
    // exists when write_scenes() runs, and it is removed only after the world has been destroyed.
    testsupport::TempDir content;
    RestWorld w{write_scenes(content)};
};

TEST(RestAdapters, SceneDataPlacesThemOnOneObjectThatOutlivesSceneLoads) {
    SceneWorld s;
    RestWorld& w = s.w;
    w.world().keep_alive(&w.config().game_object());  // as its start-up object does
    ASSERT_TRUE(w.world().load_scene_now("Menu"));
    const auto roots = w.world().build(engine::Json::parse(R"([{"name": "AdsCaller", "components": [
        {"type": "Ads_IrnSHandler"}, {"type": "StartAppEventHandler"}, {"type": "UnityAdsEventHandler"}]}])"),
                                       "inline");
    ASSERT_EQ(roots.size(), 1u) << w.world().last_error();
    // Weak handles let the later checks ask whether the adapters are still alive without keeping
    // them alive or touching a dead object.
    engine::Weak<IronSourceHandler> irns = IronSourceHandler::instance.get();
    engine::Weak<StartAppHandler> startapp = StartAppHandler::instance.get();
    engine::Weak<UnityAdsHandler> vendor = UnityAdsHandler::instance.get();
    ASSERT_TRUE(irns && startapp && vendor) << "each published at creation";

    // Requests that arrive before the adapters' first run are skipped, not fatal.
    w.mediation->show_interstitial(0);
    w.mediation->show_rewarded_video();
    EXPECT_TRUE(w.log->contains("StartApp: adapter not ready"));
    // The controller's request did reach StartApp, as the log shows, but stopped before the SDK
    // because the adapter had not been prepared.
    EXPECT_EQ(w.calls(kStartApp, "loadAd"), 0u);

    w.settle();
    w.world().load_scene("Level");
    w.settle();
    ASSERT_EQ(w.world().active_scene_name(), "Level");
    EXPECT_TRUE(irns && startapp && vendor) << "kept alive across the load";
    EXPECT_EQ(IronSourceHandler::instance, irns.get());
    EXPECT_EQ(StartAppHandler::instance, startapp.get());
    EXPECT_EQ(UnityAdsHandler::instance, vendor.get());
    // Still one handler: surviving the scene change must not subscribe a second time.
    EXPECT_EQ(sdk::ironsource::ironsource(w.world()).events.rewarded_video_ended.size(), 1u);

    // StartApp has a load under way; destroying the object leaves it nobody to report to.
    startapp->request_interstitial();
    // Earlier loads may already have logged this line, so the count is saved and compared instead
    // of being expected to be zero.
    const auto received = w.logged("Ad startappreceived");
    // All three components sit on this object, so one destroy has to clear three instances and the
    // ironSource subscription.
    w.world().destroy(&irns->game_object());
    // Completes the destruction now, before the pending StartApp load gets time to report.
    w.world().flush();
    EXPECT_EQ(IronSourceHandler::instance, nullptr);
    EXPECT_EQ(StartAppHandler::instance, nullptr);
    EXPECT_EQ(UnityAdsHandler::instance, nullptr);
    EXPECT_EQ(sdk::ironsource::ironsource(w.world()).events.rewarded_video_ended.size(), 0u);
    w.settle();
    EXPECT_EQ(w.logged("Ad startappreceived"), received);
}

TEST(RestAdapters, WithoutAConfigurationEachAdapterLogsAndStaysOff) {
    RestWorld w;
    auto* config = ads::ReaderXMLController::instance.get();
    // Cleared before the handlers are added and kept null through settle(), because configuration
    // is looked up both at creation and at the first run.
    ads::ReaderXMLController::instance = nullptr;
    auto* irns = w.add<IronSourceHandler>();
    auto* startapp = w.add<StartAppHandler>();
    auto* vendor = w.add<UnityAdsHandler>();
    w.settle();
    // The pointer is shared by everything in the process, so it is put back as soon as the
    // adapters have started.
    ads::ReaderXMLController::instance = config;

    EXPECT_TRUE(w.log->contains("ironSource: no configuration yet"));
    EXPECT_TRUE(w.log->contains("StartApp: no configuration yet"));
    EXPECT_TRUE(w.log->contains("Vendor ad network: no configuration yet"));
    EXPECT_FALSE(sdk::ironsource::ironsource(w.world()).initialised());
    EXPECT_EQ(w.calls(kIrns, "loadBanner"), 0u);
    EXPECT_EQ(w.calls(kStartApp, "loadAd"), 0u);
    EXPECT_EQ(w.calls(kVendor, "initialize"), 0u);
    EXPECT_FALSE(irns->interstitial_ready() || irns->rewarded_video_available());
    EXPECT_FALSE(vendor->interstitial_available() || vendor->video_ready());
    // StartApp differs from the other two here: its listeners are created even without a
    // configuration, so a later request can still work.
    EXPECT_NE(startapp->load_listener, nullptr) << "prepared for requests made later";
}

}  // namespace
}  // namespace rest_adapter_test
