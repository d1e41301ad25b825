#include "platform/sdk/chartboost.hpp"

#include <gtest/gtest.h>

#include "vendor_rig.hpp"

namespace {

using triotest::Events;
namespace cb = sdk::chartboost;
constexpr const char* kHere = cb::kDefaultLocation;

const char* error_name(cb::CacheError e) {
    switch (e) {
        case cb::CacheError::NoAdFound:
            return "no ad";
        case cb::CacheError::EmptyLocation:
            return "empty location";
        case cb::CacheError::BadCredentials:
            return "bad credentials";
    }
    // Reached by a value outside the three cases, so an unexpected error shows up as "?" in the
    // compared text.
    return "?";
}

struct ChartboostRig : triotest::Rig {
    cb::Chartboost& sdk = cb::chartboost(world);

    // Subscribes before any test can call create(), so no event is missed. The sdk reference is
    // ready by then because the base rig that holds the world is built first.
    ChartboostRig() {
        auto on = [this](const char* what) {
            // The parentheses matter: what is a plain char pointer, so ":" + loc must become a
            // string first. With "cached" and "Default" the note is "cached:Default". Keeping the
            // pointer is fine because the callers pass string literals.
            return [this, what](const std::string& loc) { note(what + (":" + loc)); };
        };
        auto failed = [this](const char* what) {
            return [this, what](const std::string& loc, cb::CacheError e) {
                note(what + (":" + loc) + ":" + error_name(e));
            };
        };
        sdk.did_cache_interstitial.add(on("cached"));
        sdk.did_fail_to_load_interstitial.add(failed("failed"));
        sdk.did_display_interstitial.add(on("displayed"));
        sdk.did_dismiss_interstitial.add(on("dismissed"));
        sdk.did_cache_rewarded_video.add(on("cached video"));
        sdk.did_fail_to_load_rewarded_video.add(failed("failed video"));
        sdk.did_display_rewarded_video.add(on("displayed video"));
        sdk.did_dismiss_rewarded_video.add(on("dismissed video"));
        sdk.did_complete_rewarded_video.add([this](const std::string& loc, int amount) {
            note("completed:" + loc + ":" + std::to_string(amount));
        });
    }
    void create() { sdk.create_with_app_id("app", "sig"); }
};

TEST(Chartboost, CallsBeforeCreateAreJournaledAndIgnored) {
    ChartboostRig r;
    // Made before create(), so it must not stick: auto_cache_ads() still answers false below.
    r.sdk.set_auto_cache_ads(true);
    r.sdk.cache_interstitial(kHere);
    r.sdk.cache_rewarded_video(kHere);
    r.sdk.show_interstitial(kHere);
    r.world.run_for(2);
    EXPECT_TRUE(r.events.empty());
    EXPECT_FALSE(r.sdk.has_interstitial(kHere));
    EXPECT_FALSE(r.sdk.auto_cache_ads());
    // Six sdk calls precede this count, so the journal holds one entry fewer than the calls made.
    EXPECT_EQ(r.journal().for_network("cb").size(), 5u);

    r.create();
    EXPECT_EQ(r.last_args("cb", "createWithAppId"), (Events{"app", "sig"}));
    r.sdk.cache_interstitial(kHere);
    EXPECT_TRUE(r.events.empty()) << "never inside the call";
    r.world.run_for(1);
    EXPECT_EQ(r.take(), Events{"cached:Default"});
}

TEST(Chartboost, CacheFailuresArriveThroughTheFailureEvent) {
    struct Case {
        const char* app;
        const char* location;
        bool fill;
        const char* answer;
    };
    const Case cases[] = {
        {"app", "Default", false, "failed:Default:no ad"},
        {"app", "", true, "failed::empty location"},
        {"", "Default", true, "failed:Default:bad credentials"},
    };
    for (const Case& c : cases) {
        // A fresh rig per case keeps a forced fill or an app id from reaching the next case.
        ChartboostRig r;
        r.sdk.create_with_app_id(c.app, "sig");
        r.hub.force_next_load("cb", c.fill);
        r.sdk.cache_interstitial(c.location);
        r.world.run_for(1);
        EXPECT_EQ(r.take(), Events{c.answer}) << c.location;
        EXPECT_FALSE(r.sdk.has_interstitial(c.location));
    }
}

TEST(Chartboost, HasAnswersTrueExactlyWhenAShowWouldDisplay) {
    ChartboostRig r;
    r.create();
    // Tries a real show and reports whether it displayed. The first take() drops older notes,
    // because a leftover "cached:Default" would sit at the front and hide the display.
    auto shows = [&r] {
        r.take();
        r.sdk.show_interstitial(kHere);
        r.world.run_frames(2);
        auto e = r.take();
        return !e.empty() && e.front() == "displayed:Default";
    };
    EXPECT_FALSE(r.sdk.has_interstitial(kHere));
    EXPECT_FALSE(shows()) << "nothing cached";
    r.sdk.cache_interstitial(kHere);
    EXPECT_FALSE(r.sdk.has_interstitial(kHere));
    EXPECT_FALSE(shows()) << "still caching";
    r.world.run_for(1);
    EXPECT_FALSE(r.sdk.has_interstitial("Level")) << "locations are separate";
    EXPECT_FALSE(r.sdk.has_rewarded_video(kHere)) << "kinds are separate";
    EXPECT_TRUE(r.sdk.has_interstitial(kHere));
    EXPECT_TRUE(shows());
    EXPECT_FALSE(r.sdk.has_interstitial(kHere)) << "on screen";
    EXPECT_FALSE(shows());
    // Long enough for the show to end; the ad is used up by then, and with automatic caching not
    // switched on nothing replaces it.
    r.world.run_for(4);
    EXPECT_FALSE(r.sdk.has_interstitial(kHere)) << "dismissed";
    EXPECT_FALSE(shows());
}

TEST(Chartboost, ARewardedVideoWatchedToTheEndCompletesWithItsAmount) {
    struct Case {
        sdk::ShowResult result;
        Events expected;
    };
    const Case cases[] = {
        {sdk::ShowResult::Finished,
         {"displayed video:Default", "completed:Default:25", "dismissed video:Default"}},
        {sdk::ShowResult::Skipped, {"displayed video:Default", "dismissed video:Default"}},
    };
    for (const Case& c : cases) {
        ChartboostRig r;
        r.create();
        r.sdk.set_reward_amount(25);
        r.sdk.cache_rewarded_video(kHere);
        r.world.run_for(1);
        ASSERT_EQ(r.take(), Events{"cached video:Default"});
        // Has to come before the show, since it decides how the next one ends.
        r.hub.force_next_show("cb", c.result);
        r.sdk.show_rewarded_video(kHere);
        r.world.run_for(4);
        EXPECT_EQ(r.take(), c.expected);
    }
}

TEST(Chartboost, AutomaticCachingReplacesADismissedAd) {
    for (bool automatic : {false, true}) {
        ChartboostRig r;
        r.create();
        r.sdk.set_auto_cache_ads(automatic);
        r.sdk.cache_interstitial(kHere);
        r.sdk.cache_interstitial(kHere);  // already caching: no second request
        r.world.run_for(1);
        r.sdk.cache_interstitial(kHere);  // cached: no second request
        r.world.run_for(1);
        EXPECT_EQ(r.take(), Events{"cached:Default"});
        r.sdk.show_interstitial(kHere);
        // Covers the show, its dismissal and, with automatic caching, the load of the replacement.
        r.world.run_for(5);
        Events expected{"displayed:Default", "dismissed:Default"};
        if (automatic) expected.push_back("cached:Default");
        EXPECT_EQ(r.take(), expected) << automatic;
        EXPECT_EQ(r.sdk.has_interstitial(kHere), automatic);
    }
}

TEST(Chartboost, SubscribersLeaveByIdentityAndTheWorldMayEndWithCallbacksPending) {
    // Declared before the rig, so it is destroyed after it and the sdk never outlives an object it
    // was given.
    struct Adapter {
        int rewards = 0;
        void did_complete(const std::string&, int) { ++rewards; }
    } a;
    ChartboostRig r;
    r.create();
    r.sdk.did_complete_rewarded_video.add(&a, &Adapter::did_complete);
    // Removal needs the same object and method as add(); the true result proves that the pair was
    // found.
    EXPECT_TRUE(r.sdk.did_complete_rewarded_video.remove(&a, &Adapter::did_complete));
    r.sdk.cache_rewarded_video(kHere);
    r.world.run_for(1);
    r.sdk.show_rewarded_video(kHere);
    r.world.run_for(4);
    EXPECT_EQ(a.rewards, 0);
    // From here on nothing is checked: the calls leave answers pending, and the test passes if the
    // rig can be torn down with them outstanding.
    r.sdk.set_auto_cache_ads(true);
    r.sdk.cache_rewarded_video(kHere);
    r.sdk.show_rewarded_video(kHere);
    r.sdk.cache_interstitial("");
}

}  // namespace
