#include "platform/sdk/ironsource.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "phone.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/sdk/journal.hpp"
#include "scratch.hpp"

namespace {

using sdk::ironsource::BannerPosition;
using sdk::ironsource::BannerSize;
using sdk::ironsource::Error;
using sdk::ironsource::IronSource;
using Strings = std::vector<std::string>;

// The world comes from the Phone base, which is built before the members, so hub and irs can be
// taken from it in their initialisers.
struct IronSourceSdk : ::testing::Test, testsupport::Phone {
    sdk::AdNetworks& hub = world.service<sdk::AdNetworks>();
    IronSource& irs = sdk::ironsource::ironsource(world);
    Strings heard;

    void SetUp() override {
        // Loads are answered after 0.5 s and a show lasts 3 s, which is why the tests run 0.6 and
        // 3.1 s: just past the answer or the close, but short of whatever follows.
        hub.set_profile("irns", {1.0, 0.5, 3.0, 1.0});
        auto& ev = irs.events;
        // Takes the name by value and copies it into the handler, because the handler is called
        // long after SetUp() has returned.
        auto note = [this](std::string name) { return [this, name] { heard.push_back(name); }; };
        auto note_error = [this](std::string name) {
            return [this, name](const Error& e) { heard.push_back(name + ":" + e.description); };
        };
        ev.interstitial_ready.add(note("ready"));
        ev.interstitial_load_failed.add(note_error("load_failed"));
        ev.interstitial_opened.add(note("opened"));
        ev.interstitial_show_failed.add(note_error("show_failed"));
        ev.interstitial_closed.add(note("closed"));
        ev.rewarded_video_availability_changed.add(
            [this](bool a) { heard.push_back(a ? "available" : "unavailable"); });
        ev.rewarded_video_opened.add(note("video_opened"));
        ev.rewarded_video_ended.add(note("video_ended"));
        ev.rewarded_video_show_failed.add(note_error("video_show_failed"));
        ev.rewarded_video_closed.add(note("video_closed"));
        ev.banner_loaded.add(note("banner_loaded"));
        ev.banner_load_failed.add(note_error("banner_failed"));
    }

    // Hands over the events and leaves the list empty, so an expectation covers just what happened
    // since the last take().
    Strings take() { return std::exchange(heard, {}); }
};

TEST_F(IronSourceSdk, CallsBeforeInitialiseFailThroughTheirEventOnALaterFrame) {
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[this] { irs.load_interstitial(); }, "load_failed:not initialised"},
        {[this] { irs.show_interstitial(); }, "show_failed:not initialised"},
        {[this] { irs.show_rewarded_video(); }, "video_show_failed:not initialised"},
        {[this] { irs.load_banner(BannerSize::Standard, BannerPosition::Top); },
         "banner_failed:not initialised"},
    };
    irs.init("");  // an empty key does not initialise
    for (auto& [call, expected] : cases) {
        call();
        EXPECT_TRUE(heard.empty()) << expected << " must not arrive inside the call";
        // One frame is enough, as the refusal waits for no load time.
        world.tick();
        EXPECT_EQ(take(), Strings{expected});
    }
    irs.display_banner();
    irs.hide_banner();
    EXPECT_FALSE(irs.is_interstitial_ready());
    EXPECT_FALSE(irs.is_rewarded_video_available());
    EXPECT_FALSE(irs.banner_visible());
    Strings ops;
    for (auto& e : world.service<sdk::Journal>().for_network("irns")) ops.push_back(e.operation);
    // The refused calls are listed too, starting with the init that had an empty key. The
    // banner_visible() query above leaves no entry.
    EXPECT_EQ(ops, (Strings{"init", "loadInterstitial", "showInterstitial", "showRewardedVideo",
                            "loadBanner", "displayBanner", "hideBanner", "isInterstitialReady",
                            "isRewardedVideoAvailable"}));
}

TEST_F(IronSourceSdk, RewardedVideoIsFetchedBySdkAndRefetchedAfterEachShow) {
    struct Case {
        std::optional<sdk::ShowResult> forced;
        Strings expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {"video_opened", "unavailable", "video_ended", "video_closed"}},
        {sdk::ShowResult::Skipped, {"video_opened", "unavailable", "video_closed"}},
        {sdk::ShowResult::Failed,
         {"video_opened", "unavailable", "video_show_failed:show failed", "video_closed"}},
    };
    // Starts the first fetch; no load call exists for rewarded videos in this test.
    irs.init("app-key");
    EXPECT_FALSE(irs.is_rewarded_video_available());
    for (const auto& c : cases) {
        world.run_for(0.6);
        ASSERT_EQ(take(), Strings{"available"});
        ASSERT_TRUE(irs.is_rewarded_video_available());
        if (c.forced) hub.force_next_show("irns", *c.forced);
        irs.show_rewarded_video();
        EXPECT_TRUE(heard.empty());
        // The video closes about 3 s after the show and the next fetch then needs 0.5 s, so it is
        // due near 3.5 s. At 3.1 s it is still loading, and the 0.6 s at the top of the next round
        // brings the clock to 3.7 s.
        world.run_for(3.1);
        EXPECT_EQ(take(), c.expected);
        EXPECT_FALSE(irs.is_rewarded_video_available()) << "the next one is still loading";
    }
}

TEST_F(IronSourceSdk, FailedRewardedFetchIsRetriedBySdk) {
    // Set before init(), because init() starts the fetch that is meant to miss.
    hub.force_next_load("irns", false);
    irs.init("app-key");
    world.run_for(1);
    EXPECT_FALSE(irs.is_rewarded_video_available());
    world.run_for(IronSource::rewarded_retry_seconds);
    EXPECT_TRUE(irs.is_rewarded_video_available());
    // Nothing was taken earlier, so this also shows that the failed fetch raised none of the
    // recorded events.
    EXPECT_EQ(take(), Strings{"available"});
}

TEST_F(IronSourceSdk, InterstitialLoadsOnceShowsOnceAndLoadsRequestedDuringAShowAfterIt) {
    irs.init("app-key");
    world.run_for(1);
    // Drops the "available" of the rewarded video that init() fetched.
    take();
    irs.load_interstitial();
    irs.load_interstitial();  // already loading
    world.run_for(0.6);
    EXPECT_EQ(take(), Strings{"ready"});
    EXPECT_TRUE(irs.is_interstitial_ready());

    irs.show_interstitial();
    // The ad is spent as soon as the show is asked for, before a frame has passed.
    EXPECT_FALSE(irs.is_interstitial_ready());
    world.tick();
    irs.load_interstitial();  // on screen: waits for the close
    // The held request starts loading at the close, about 3 s in, so its "ready" cannot be here
    // yet and needs the further 0.6 s.
    world.run_for(3.1);
    EXPECT_EQ(take(), (Strings{"opened", "closed"}));
    world.run_for(0.6);
    EXPECT_EQ(take(), Strings{"ready"});

    irs.show_interstitial();
    // The first call has already used the ad, so this one fails. The failure is heard between the
    // opening and the close of the ad that did show.
    irs.show_interstitial();
    world.run_for(3.1);
    EXPECT_EQ(take(), (Strings{"opened", "show_failed:no interstitial ready", "closed"}));

    hub.force_next_load("irns", false);
    irs.load_interstitial();
    world.run_for(0.6);
    EXPECT_EQ(take(), Strings{"load_failed:no fill"});
}

// Shaped like the adapter: member-function handlers, subscribed and removed by identity.
struct BannerUser {
    // A reference to the sdk, which has to outlive this user.
    IronSource& irs;
    Strings log;
    // Sampled inside loaded() before the banner is hidden; afterwards it would be too late to tell
    // that it had been on screen.
    bool visible_when_loaded = false;
    void loaded() {
        visible_when_loaded = irs.banner_visible();
        log.push_back("loaded");
        irs.hide_banner();
    }
    void failed(const Error& e) { log.push_back("failed:" + e.description); }
    // The events keep this object's address, so it must stay in place until unsubscribe().
    void subscribe() {
        irs.events.banner_loaded.add(this, &BannerUser::loaded);
        irs.events.banner_load_failed.add(this, &BannerUser::failed);
    }
    void unsubscribe() {
        irs.events.banner_loaded.remove(this, &BannerUser::loaded);
        irs.events.banner_load_failed.remove(this, &BannerUser::failed);
    }
};

TEST_F(IronSourceSdk, EveryBannerLoadIsAnsweredOnceAndALoadedBannerIsOnScreen) {
    irs.init("app-key");
    BannerUser user{irs, {}};
    user.subscribe();
    // The miss comes first, because once a banner is loaded a further load is confirmed without a
    // new request.
    for (bool fill : {false, true}) {
        hub.force_next_load("irns", fill);
        irs.load_banner(BannerSize::Standard, BannerPosition::Top);
        irs.load_banner(BannerSize::Standard, BannerPosition::Top);  // answered by the same load
        world.run_for(2);
        EXPECT_EQ(std::exchange(user.log, {}), Strings{fill ? "loaded" : "failed:no fill"});
        EXPECT_EQ(irs.banner_loaded(), fill);
        EXPECT_EQ(user.visible_when_loaded, fill);
        // Holds in both rounds: a miss shows nothing, and after a fill the handler itself has
        // hidden the banner.
        EXPECT_FALSE(irs.banner_visible());
    }
    irs.display_banner();
    EXPECT_TRUE(irs.banner_visible());
    irs.hide_banner();
    EXPECT_FALSE(irs.banner_visible());

    const auto loads = world.service<sdk::Journal>().for_network("irns");
    auto it = std::find_if(loads.begin(), loads.end(),
                           [](auto& e) { return e.operation == "loadBanner"; });
    // Stops the test here if no entry was found, since the next line dereferences the iterator.
    ASSERT_NE(it, loads.end());
    EXPECT_EQ(it->args, (Strings{"standard", "top"}));

    irs.load_banner(BannerSize::Standard,
                    BannerPosition::Top);  // already loaded: shown and confirmed
    world.tick();
    EXPECT_EQ(std::exchange(user.log, {}), Strings{"loaded"});
    EXPECT_TRUE(user.visible_when_loaded);

    irs.load_banner(BannerSize::Standard, BannerPosition::Top);
    // The answer to the load above is still pending, so the handler has to be gone by the time it
    // is delivered.
    user.unsubscribe();
    world.run_for(2);
    EXPECT_TRUE(user.log.empty()) << "removed by identity before the answer arrived";
    EXPECT_TRUE(irs.events.banner_loaded.size() == 1 && irs.events.banner_load_failed.size() == 1)
        << "only the fixture's own handlers remain";
}

}  // namespace
