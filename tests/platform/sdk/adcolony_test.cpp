/*
 * Tests the AdColony front end through its events: requests, shows, rewards, expiry and
 * subscriptions. The rig turns each event into a line of text, and take() hands over the lines
 * gathered so far, so each step can be compared on its own. An ad goes from request to fill to a
 * single show, or expires unshown, and the events come while the world runs rather than inside the
 * call.
 */
#include "platform/sdk/adcolony.hpp"

#include <gtest/gtest.h>

#include "vendor_rig.hpp"

namespace {

using sdk::adcolony::Ad;
using triotest::Events;

struct AdColonyRig : triotest::Rig {
    sdk::adcolony::AdColony& ac = sdk::adcolony::adcolony(world);
    // The newest filled ad. The next fill overwrites it, so a test that needs an older one keeps
    // its own handle.
    Ad last;

    AdColonyRig() {
        // Subscribed in the constructor, ahead of configure, so failures of an unconfigured SDK
        // are noted as well.
        ac.on_request_interstitial.add([this](const Ad& ad) {
            last = ad;
            note("filled:" + ad->zone_id());
        });
        ac.on_request_interstitial_failed.add(
            [this](const std::string& zone) { note("failed:" + zone); });
        ac.on_opened.add([this](const Ad& ad) { note("opened:" + ad->zone_id()); });
        ac.on_expiring.add([this](const Ad& ad) { note("expiring:" + ad->zone_id()); });
        ac.on_closed.add([this](const Ad& ad) { note("closed:" + ad->zone_id()); });
        ac.on_reward_granted.add(
            [this](const std::string& zone, bool ok, const std::string& name, int amount) {
                note("reward:" + zone + ":" + (ok ? "ok" : "no") + ":" + name + ":" +
                     std::to_string(amount));
            });
    }
    // Lists the zones inter and video; the options are non-default so that the journal test can
    // find them.
    void configure(const std::string& app = "app-1") {
        sdk::adcolony::AppOptions o;
        o.user_id = "foo";
        o.gdpr_required = true;
        o.gdpr_consent_string = "1";
        ac.configure(app, o, {"inter", "video"});
    }
    // Requests and waits for the fill. If the request failed, last would still hold the earlier
    // ad, so use it only where a fill is certain.
    Ad fill(const std::string& zone) {
        ac.request_interstitial_ad(zone);
        world.run_for(1);
        // Drops the filled line, so the caller's next comparison starts with what follows the
        // fill.
        take();
        return last;
    }
};

TEST(AdColony, EveryRequestGetsExactlyOneAnswerOnTheFrameLoop) {
    struct Case {
        const char* name;
        const char* app;  // nullptr: never configured
        const char* zone;
        bool fill;
        const char* answer;
    };
    const Case cases[] = {
        {"fills", "app-1", "inter", true, "filled:inter"},
        {"no fill", "app-1", "inter", false, "failed:inter"},
        {"empty zone", "app-1", "", true, "failed:"},
        {"not configured", nullptr, "inter", true, "failed:inter"},
        {"empty app id", "", "video", true, "failed:video"},
        {"zone not listed at configure", "app-1", "other", true, "filled:other"},
    };
    for (const Case& c : cases) {
        // A fresh rig per row keeps configuration and forced outcomes from leaking into the next
        // one.
        AdColonyRig r;
        // A null app skips configure altogether, while an empty one configures with an empty id;
        // both must end in a failure.
        if (c.app) r.configure(c.app);
        r.hub.force_next_load("adcolony", c.fill);
        r.ac.request_interstitial_ad(c.zone);
        EXPECT_TRUE(r.events.empty()) << c.name << ": never inside the call";
        r.world.run_for(5);
        // Five seconds leave room for a second answer, which would make the list differ from this
        // single entry.
        EXPECT_EQ(r.take(), Events{c.answer}) << c.name;
        // The call is journaled even when it is going to fail; a request without options is
        // written as "none".
        EXPECT_EQ(r.last_args("adcolony", "requestInterstitialAd"), (Events{c.zone, "none"}))
            << c.name;
    }
}

TEST(AdColony, ConfigureAndRequestOptionsAreJournaled) {
    AdColonyRig r;
    r.configure();
    EXPECT_TRUE(r.ac.configured());
    // The orientation is not set by the rig, so this also pins its default. The zones follow the
    // options as separate arguments.
    EXPECT_EQ(r.last_args("adcolony", "configure"),
              (Events{"app-1", "orientation=all;user_id=foo;gdpr_required=true;gdpr_consent=1",
                      "inter", "video"}));
    sdk::adcolony::AdOptions o;
    o.show_pre_popup = false;
    o.show_post_popup = false;
    r.ac.request_interstitial_ad("video", o);
    EXPECT_EQ(r.last_args("adcolony", "requestInterstitialAd"),
              (Events{"video", "pre_popup=false;post_popup=false"}));
}

TEST(AdColony, AShowOpensClosesAndRewardsOnlyRewardedZones) {
    struct Case {
        const char* zone;
        sdk::ShowResult result;
        Events expected;
    };
    const Case cases[] = {
        {"inter", sdk::ShowResult::Finished, {"opened:inter", "closed:inter"}},
        {"video",
         sdk::ShowResult::Finished,
         {"opened:video", "reward:video:ok:coins:5", "closed:video"}},
        {"video",
         sdk::ShowResult::Skipped,
         {"opened:video", "reward:video:no:coins:5", "closed:video"}},
    };
    for (const Case& c : cases) {
        AdColonyRig r;
        r.configure();
        // Only video gets a reward, so inter must close without a reward line.
        r.ac.set_zone_reward("video", "coins", 5);
        Ad ad = r.fill(c.zone);
        ASSERT_TRUE(ad);
        // Fixes how the show ends. A skipped rewarded ad still raises the reward event, with "no"
        // but the same name and amount, and does so before the close.
        r.hub.force_next_show("adcolony", c.result);
        ASSERT_TRUE(r.ac.show_ad(ad));
        EXPECT_TRUE(r.events.empty());
        r.world.run_for(4);
        EXPECT_EQ(r.take(), c.expected) << c.zone;
        EXPECT_TRUE(ad->closed());
        // ad still holds the object, so the refusal comes from its state and not from a missing
        // ad.
        EXPECT_FALSE(r.ac.show_ad(ad)) << "an ad is shown once, even when still held";
        r.world.run_for(4);
        EXPECT_TRUE(r.events.empty());
    }
}

TEST(AdColony, AFilledAdNotShownExpires) {
    AdColonyRig r;
    r.configure();
    r.ac.set_ad_lifetime(10);
    r.ac.request_interstitial_ad("inter");  // nobody keeps this one: it still reports its expiry
    // At 10 seconds only the fill has been reported; the expiry falls within the next second.
    r.world.run_for(10);
    EXPECT_EQ(r.take(), Events{"filled:inter"});
    // The rig's own handle goes too, so the expiry is raised with no holder left in the test.
    r.last.reset();
    r.world.run_for(1);
    EXPECT_EQ(r.take(), Events{"expiring:inter"});

    Ad ad = r.fill("video");
    // The ad counts as expired at once, but its event waits for the world to run.
    r.ac.expire_filled();
    EXPECT_TRUE(ad->expired());
    EXPECT_FALSE(r.ac.show_ad(ad));
    EXPECT_TRUE(r.events.empty());
    // Twice the lifetime of 10, long enough for a second expiry to show up if the timer still
    // counted.
    r.world.run_for(20);
    EXPECT_EQ(r.take(), Events{"expiring:video"}) << "once, the lifetime no longer applies";
}

TEST(AdColony, SubscribersLeaveByIdentityAndNothingBreaksOnMisuse) {
    struct Adapter {
        int fills = 0;
        void on_fill(const Ad&) { ++fills; }
    } a;
    AdColonyRig r;
    r.configure();
    // Joins the rig's own handler on the same event; removal by object and method must take out
    // just this one.
    r.ac.on_request_interstitial.add(&a, &Adapter::on_fill);
    r.fill("inter");
    EXPECT_TRUE(r.ac.on_request_interstitial.remove(&a, &Adapter::on_fill));
    r.fill("inter");
    // Two fills took place, and only the one before the removal was counted.
    EXPECT_EQ(a.fills, 1);

    EXPECT_FALSE(r.ac.show_ad(nullptr));
    {
        AdColonyRig gone;
        gone.configure();
        gone.ac.request_interstitial_ad("inter");
        gone.world.run_for(1);
        gone.ac.show_ad(gone.last);
        // The world is not run again after the show and this request, so both are outstanding when
        // the rig is destroyed.
        gone.ac.request_interstitial_ad("video");
    }  // the world ends with an ad on screen and a request pending
}

}  // namespace
