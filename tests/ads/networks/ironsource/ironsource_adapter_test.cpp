/*
 * Covers the ironSource adapter from SDK start to destruction, including its place in the
 * top-banner chain between AdMob and AppLovin. Creation publishes the instance, initialises the
 * SDK and requests an interstitial; the first run then requests the banner, which loads hidden.
 * Tests steer this by queuing load outcomes and watch it through journalled calls, SDK banner
 * state and rewards counted by the mediation controller. Handlers are attached to SDK events while
 * the adapter is enabled, so enabling, disabling and destroying must keep exactly one set or none.
 */
#include "admob_of.hpp"
#include "ads/mediation/adscaller.hpp"
#include "ads/networks/applovin/applovin_handler.hpp"
#include "ads/networks/ironsource/ironsource_handler.hpp"
#include "ironsource_startapp_unityads_world.hpp"
#include "platform/sdk/applovin.hpp"
#include "platform/sdk/ironsource.hpp"

namespace rest_adapter_test {
namespace {

using ads::IronSourceHandler;

struct IrnsWorld : RestWorld {
    IronSourceHandler* irns = nullptr;

    sdk::ironsource::IronSource& sdk() { return sdk::ironsource::ironsource(world()); }

    // Forced loads are taken in call order: the SDK's own rewarded fetch at initialisation,
    // the adapter's interstitial at creation, then its banner at the first run.
    IronSourceHandler* start_adapter(const std::vector<bool>& fills = {}) {
        // Queued before the handler is added, because the SDK's own fetch and the interstitial
        // request start during creation. For example, {true, true, false} fills the video and the
        // interstitial and fails the banner.
        force_loads(kIrns, fills);
        irns = add<IronSourceHandler>();
        settle();
        return irns;
    }
};

TEST(IronSourceHandler, CreationInitialisesTheSdkAndLoadsOnlyWhenAdsAreOn) {
    // Configuration is written before the handler is added in each case, since the key is read at
    // creation.
    struct Case {
        const char* key;
        bool ads_removed;
        bool initialised;
        std::size_t interstitial_loads;  // at creation, before any frame
        std::size_t banner_loads;        // after the first run
    } cases[] = {
        {"irns-key", false, true, 1, 1},
        {"irns-key", true, true, 0, 0},
        // No key: the network stays off, and the first-run banner fails over to AppLovin.
        {"", false, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        IrnsWorld w;
        w.config().ironsource_app_key = c.key;
        w.config().ads_removed_by_purchase = c.ads_removed;
        w.irns = w.add<IronSourceHandler>();
        EXPECT_EQ(IronSourceHandler::instance, w.irns) << "published at creation";
        EXPECT_EQ(w.sdk().initialised(), c.initialised);
        if (c.initialised) {
            EXPECT_EQ(w.args_of(kIrns, "init"), std::vector<Texts>{{"irns-key"}});
        }
        // Read before settle(), so the count contains creation's request and nothing from the
        // first run.
        EXPECT_EQ(w.calls(kIrns, "loadInterstitial"), c.interstitial_loads);
        EXPECT_EQ(w.calls(kIrns, "loadBanner"), 0u) << "the banner waits for the first run";

        w.settle();
        // Without a key the banner request is still journalled once, although the network is off
        // and no banner becomes available.
        EXPECT_EQ(w.calls(kIrns, "loadBanner"), c.banner_loads);
        if (c.banner_loads) {
            EXPECT_EQ(w.args_of(kIrns, "loadBanner").front(), (Texts{"standard", "top"}));
        }
        // Both conditions are needed: an initialised SDK to load the banner, and ads still on for
        // it to be requested.
        EXPECT_EQ(w.irns->isbanneravailable, c.initialised && !c.ads_removed);
        EXPECT_FALSE(w.sdk().banner_visible()) << "a banner that has just loaded stays hidden";
    }
}

// The AdMob top banner's failure handler drives ironSource; ironSource's own failure hands the
// slot to AppLovin, and every link that takes the slot hides the others.
TEST(IronSourceHandler, TopBannerChainFromAdMobThroughIronSourceToAppLovin) {
    IrnsWorld w;
    w.config().admob_rectangle_id = "admob-unit";  // the top banner and the rectangle share it
    w.config().applovin_sdk_key = "al-key";
    // AppLovin and AdMob exist before ironSource starts, so the first-run banner failure has a
    // network to hand the slot to.
    w.add<ads::AppLovinHandler>(ads::AppLovinHandler::kEventListener);
    auto* admob = w.add<ads::Adscaller>();
    auto& applovin = sdk::applovin::applovin(w.world());

    w.start_adapter({true, true, false});  // the first-run banner fails
    EXPECT_FALSE(w.irns->isbanneravailable);
    EXPECT_TRUE(applovin.banner_visible()) << "AppLovin took the slot";
    // Ten more seconds would expose a retry timer; the count stays at the single first-run
    // request.
    w.run(10);
    EXPECT_EQ(w.calls(kIrns, "loadBanner"), 1u) << "a failed banner is not retried";

    // First AdMob failure: the ironSource banner loads and stays hidden.
    w.networks().force_next_load("admob", false);
    // The forced miss makes AdMob's failure handler call ironSource, which has no loaded banner
    // and therefore requests one: the count goes from 1 to 2.
    admob_of(admob)->request_banner();
    w.settle();
    EXPECT_EQ(w.calls(kIrns, "loadBanner"), 2u);
    EXPECT_TRUE(w.irns->isbanneravailable);
    EXPECT_TRUE(w.sdk().banner_loaded());
    EXPECT_FALSE(w.sdk().banner_visible());
    EXPECT_FALSE(applovin.banner_visible()) << "hidden when the ironSource banner loaded";

    // Second AdMob failure: the loaded banner is displayed without loading again.
    w.networks().force_next_load("admob", false);
    // The same trigger takes the other branch now that a banner is loaded, so it becomes visible
    // and the count remains 2.
    admob_of(admob)->request_banner();
    w.settle();
    EXPECT_EQ(w.calls(kIrns, "loadBanner"), 2u);
    EXPECT_TRUE(w.sdk().banner_visible());
    EXPECT_FALSE(applovin.banner_visible());
    // The pointer is tested first because AdMob may hold no banner object after a failed request.
    EXPECT_FALSE(admob_of(admob)->top_banner && admob_of(admob)->top_banner->visible());

    // AdMob loads at last: the ironSource banner goes back to loaded-hidden.
    admob_of(admob)->request_banner();
    w.settle();
    ASSERT_TRUE(admob_of(admob)->banner_ready);
    EXPECT_FALSE(w.sdk().banner_visible());
    // Hiding does not discard the banner, which is why showbanner() can bring it back without a
    // load.
    EXPECT_TRUE(w.irns->isbanneravailable);
    w.irns->showbanner();
    EXPECT_TRUE(w.sdk().banner_visible()) << "showbanner displays a loaded banner";
}

TEST(IronSourceHandler, ADisplayedBannerHidesAdMobsLoadedBanner) {
    IrnsWorld w;
    w.config().admob_rectangle_id = "admob-unit";  // the top banner and the rectangle share it
    auto* admob = w.add<ads::Adscaller>();
    // The first-run ironSource banner is loaded but hidden by now, which leaves the slot free for
    // AdMob's banner.
    w.start_adapter();
    admob_of(admob)->request_banner();
    w.settle();
    ASSERT_TRUE(admob_of(admob)->top_banner && admob_of(admob)->top_banner->visible());

    // With a banner already loaded, this call displays it at once; no settle() is needed before
    // the checks.
    w.irns->loadbanner();
    EXPECT_TRUE(w.sdk().banner_visible());
    EXPECT_FALSE(admob_of(admob)->top_banner->visible());
}

TEST(IronSourceHandler, ShowbannerDisplaysOnlyALoadedBanner) {
    struct Case {
        bool banner_fills;
        bool visible_after_show;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banner_fills);
        IrnsWorld w;
        // The third outcome belongs to the first-run banner; the first two only fill the video and
        // the interstitial so that the banner gets the intended one.
        w.start_adapter({true, true, c.banner_fills});
        w.irns->showbanner();
        EXPECT_EQ(w.sdk().banner_visible(), c.visible_after_show);
        // Hiding is also exercised when no banner was loaded, where it must leave the state
        // hidden.
        w.irns->hidebanner();
        EXPECT_FALSE(w.sdk().banner_visible());
        EXPECT_EQ(w.calls(kIrns, "loadBanner"), 1u) << "showbanner never loads";
    }
}

TEST(IronSourceHandler, LoadRequestsAskTheSdkFirstAndAnUnavailableVideoLoadsAnInterstitial) {
    // The first two rows show that a ready interstitial suppresses the request and a missing one
    // causes it. The last two show a video request doing nothing when a video is there and falling
    // back to an interstitial load when it is not.
    struct Case {
        bool video_fills;
        bool interstitial_fills;
        void (IronSourceHandler::*call)();
        std::size_t new_interstitial_loads;
    } cases[] = {
        {true, true, &IronSourceHandler::load_interstitial, 0},
        {true, false, &IronSourceHandler::load_interstitial, 1},
        {true, false, &IronSourceHandler::load_rewardedvideo, 0},
        {false, false, &IronSourceHandler::load_rewardedvideo, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        IrnsWorld w;
        w.start_adapter({c.video_fills, c.interstitial_fills});
        // Creation has already made one interstitial request, so the cases compare the increase
        // and not the total.
        const auto before = w.calls(kIrns, "loadInterstitial");
        (w.irns->*c.call)();
        EXPECT_EQ(w.calls(kIrns, "loadInterstitial") - before, c.new_interstitial_loads);
        // Read before the new request can report, so readiness still reflects the outcomes queued
        // for creation.
        EXPECT_EQ(w.irns->interstitial_ready(), c.interstitial_fills);
        EXPECT_EQ(w.irns->rewarded_video_available(), c.video_fills);
    }
}

TEST(IronSourceHandler, TheMediationControllerShowsAReadyInterstitialAndAsksForOneOtherwise) {
    IrnsWorld w;
    w.set_order(0, "irns");
    // The video fills and the interstitial misses, so the controller finds ironSource in its list
    // but not ready.
    w.start_adapter({true, false});
    w.mediation->show_interstitial(0);
    EXPECT_EQ(w.calls(kIrns, "showInterstitial"), 0u);
    // Creation's request plus the controller's. That second load has no forced outcome and fills
    // during the next settle().
    EXPECT_EQ(w.calls(kIrns, "loadInterstitial"), 2u) << "not ready: asked to load";

    w.settle();
    w.mediation->show_interstitial(0);
    EXPECT_EQ(w.calls(kIrns, "showInterstitial"), 1u);
    EXPECT_EQ(w.networks().on_screen().size(), 1u);
}

TEST(IronSourceHandler, ARewardedVideoPaysOnceWhenItEndsAndNothingWhenSkipped) {
    struct Case {
        sdk::ShowResult result;
        int rewards;
    } cases[] = {{sdk::ShowResult::Finished, 1}, {sdk::ShowResult::Skipped, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        IrnsWorld w;
        w.set_order(3, "irns");
        w.start_adapter();
        // Re-enabling must not add a second set of handlers.
        w.irns->set_enabled(false);
        w.irns->set_enabled(true);
        w.irns->set_enabled(false);
        w.irns->set_enabled(true);
        // A count of 3 here would mean that each enable had added a handler, and one finished
        // video would then pay three times.
        EXPECT_EQ(w.sdk().events.rewarded_video_ended.size(), 1u);

        // Decides how the show will end before it starts; the video then closes by itself while
        // time runs.
        w.networks().force_next_show(kIrns, c.result);
        w.mediation->show_rewarded_video();
        EXPECT_EQ(w.calls(kIrns, "showRewardedVideo"), 1u);
        w.run(2);
        EXPECT_EQ(w.rewards, c.rewards);
        EXPECT_EQ(w.logged("Manager Controller Give Reward."), static_cast<std::size_t>(c.rewards));
    }
}

TEST(IronSourceHandler, DisablingOrDestroyingUnsubscribesAndClearsTheInstance) {
    IrnsWorld w;
    w.start_adapter();
    // The event lists belong to the SDK and not to the adapter, so this reference can still be
    // read after the adapter is destroyed.
    auto& ev = w.sdk().events;
    auto handlers = [&] {
        return ev.rewarded_video_ended.size() + ev.banner_loaded.size() +
               ev.banner_load_failed.size();
    };
    // Three lists with one handler in each; the sum makes a single forgotten unsubscription
    // visible as a non-zero rest.
    EXPECT_EQ(handlers(), 3u);
    w.irns->set_enabled(false);
    EXPECT_EQ(handlers(), 0u);
    w.irns->set_enabled(true);
    EXPECT_EQ(handlers(), 3u);

    // Leaves a video on screen while its adapter is destroyed, the case in which a handler left
    // behind would be called.
    w.irns->show_rewardedvideo();
    w.world().destroy(w.irns);
    // Gives the destruction a frame to take effect before the instance and the lists are checked.
    w.frames(1);
    EXPECT_EQ(IronSourceHandler::instance, nullptr);
    EXPECT_EQ(handlers(), 0u);
    EXPECT_TRUE(w.networks().finish_on_screen(kIrns));
    w.settle();
    EXPECT_EQ(w.rewards, 0) << "nobody is left to hear the end";
}

}  // namespace
}  // namespace rest_adapter_test
