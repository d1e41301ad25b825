/*
 * Drives the sdk::applovin wrapper in a simulated world and compares the text messages that a
 * scene object receives with an expected list. A Receiver component appends each message to the
 * rig's events, and the tests advance world time with run_for before reading the list with take,
 * which also empties it. Messages find their receiver through the object name given to
 * set_event_listener, so a test needs a listener name and an object that match at delivery. Loads
 * succeed only if the key was set before initialise, the order that start keeps.
 */
#include "platform/sdk/applovin.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/type_registry.hpp"
#include "vendor_rig.hpp"

namespace {

using triotest::Events;
namespace al = sdk::applovin;

struct Receiver : engine::Component {
    Events* heard = nullptr;
    std::function<void(const std::string&)> react;
    // No test calls on_event directly: messages arrive through the name published here, so
    // renaming the string would cut the receiver off without a compile error.
    static void describe(engine::Describer<Receiver>& d) {
        d.method("onAppLovinEventReceived", &Receiver::on_event);
    }
    // The message is recorded before the reaction runs, so it stands in the list ahead of anything
    // the reaction causes. Either target may be unset and is then skipped.
    void on_event(const std::string& ev) {
        if (heard) heard->push_back(ev);
        if (react) react(ev);
    }
};

struct AppLovinRig : triotest::Rig {
    al::AppLovin& sdk = al::applovin(world);

    // The registry is global while a rig is built anew for each test and each table case, so the
    // type is added only when its name is not found yet.
    AppLovinRig() {
        if (!engine::TypeRegistry::global().find("TrioAppLovinReceiver"))
            engine::TypeRegistry::global().add<Receiver>("TrioAppLovinReceiver");
    }
    Receiver* receiver(const std::string& name = "MainMenu") {
        auto* r = world.create_object(name)->add_component<Receiver>();
        // Each receiver reports into the list of its own rig, so two rigs alive in one test do not
        // mix their messages.
        r->heard = &events;
        return r;
    }
    // The listener name is only stored here; no object of that name has to exist yet.
    void start(const std::string& listener = "MainMenu") {
        sdk.set_sdk_key("key-1");
        sdk.initialise();
        sdk.set_event_listener(listener);
    }
};

TEST(AppLovin, EachKindReportsItsStepsAsTextMessages) {
    struct Case {
        const char* name;
        bool rewarded;
        sdk::ShowResult result;
        Events expected;
    };
    const Case cases[] = {
        {"interstitial",
         false,
         sdk::ShowResult::Finished,
         {"LOADEDINTER", "DISPLAYEDINTER", "HIDDENINTER"}},
        {"rewarded watched",
         true,
         sdk::ShowResult::Finished,
         {"LOADEDREWARDED", "DISPLAYEDREWARDED", "REWARDAPPROVEDINFO", "HIDDENREWARDED"}},
        {"rewarded skipped",
         true,
         sdk::ShowResult::Skipped,
         {"LOADEDREWARDED", "DISPLAYEDREWARDED", "HIDDENREWARDED"}},
    };
    for (const Case& c : cases) {
        // A new rig per case keeps a loaded ad or a forced result from reaching the next case.
        AppLovinRig r;
        r.receiver();
        r.start();
        c.rewarded ? r.sdk.load_rewarded_video() : r.sdk.preload_interstitial();
        EXPECT_TRUE(r.events.empty()) << c.name << ": never inside the call";
        r.world.run_for(1);
        EXPECT_TRUE(c.rewarded ? r.sdk.is_rewarded_video_ready()
                               : r.sdk.has_preloaded_interstitial())
            << c.name;
        r.hub.force_next_show("applovin", c.result);
        c.rewarded ? r.sdk.show_rewarded_video() : r.sdk.show_interstitial();
        r.world.run_for(4);
        // Nothing was taken since the load, so the list spans both waits: for the skipped case
        // LOADEDREWARDED comes from the first second, the other two messages from the four seconds
        // after the show.
        EXPECT_EQ(r.take(), c.expected) << c.name;
        EXPECT_FALSE(c.rewarded ? r.sdk.is_rewarded_video_ready()
                                : r.sdk.has_preloaded_interstitial())
            << c.name;
    }
}

TEST(AppLovin, LoadsBeforeAProperInitialiseFailWithTheirMessage) {
    struct Case {
        const char* name;
        // The setup runs on an SDK that has neither key nor listener, so each case decides alone
        // whether and in which order the key and initialise happen.
        std::function<void(al::AppLovin&)> setup;
        bool fill;
        const char* answer;
    };
    const Case cases[] = {
        {"key then initialise", [](al::AppLovin& s) { s.set_sdk_key("k"), s.initialise(); }, true,
         "LOADEDINTER"},
        {"no fill", [](al::AppLovin& s) { s.set_sdk_key("k"), s.initialise(); }, false,
         "LOADINTERFAILED"},
        {"key after initialise", [](al::AppLovin& s) { s.initialise(), s.set_sdk_key("k"); }, true,
         "LOADINTERFAILED"},
        {"empty key", [](al::AppLovin& s) { s.set_sdk_key(""), s.initialise(); }, true,
         "LOADINTERFAILED"},
        {"never initialised", [](al::AppLovin& s) { s.set_sdk_key("k"); }, true, "LOADINTERFAILED"},
    };
    for (const Case& c : cases) {
        AppLovinRig r;
        r.receiver();
        c.setup(r.sdk);
        r.sdk.set_event_listener("MainMenu");
        // Fill is forced to true in the last three cases, so their LOADINTERFAILED can only come
        // from the setup. The message is the same one that a missing fill gives.
        r.hub.force_next_load("applovin", c.fill);
        r.sdk.preload_interstitial();
        r.sdk.show_interstitial();  // nothing loaded yet: nothing happens
        r.world.run_for(1);
        EXPECT_EQ(r.take(), Events{c.answer}) << c.name;
    }
}

TEST(AppLovin, TheListenerIsLookedUpByNameWhenAMessageIsDelivered) {
    AppLovinRig r;
    // No object called MainMenu exists at this point; the listener is only a name until a message
    // is due.
    r.start();
    r.sdk.preload_interstitial();
    r.receiver();  // exists by the time the message arrives
    r.world.run_for(1);
    EXPECT_EQ(r.take(), Events{"LOADEDINTER"});

    r.sdk.load_rewarded_video();
    // The receiver existed when the load was requested but is destroyed before the answer is due,
    // which shows that the lookup is not done at request time.
    r.world.destroy(r.world.find("MainMenu"));
    r.world.run_for(1);
    EXPECT_TRUE(r.events.empty()) << "no receiver: dropped";

    r.receiver("Other");
    r.sdk.set_event_listener("Other");
    // Only the message was lost, not the ad: the rewarded video did load and can be shown without
    // a new request. With no result forced, the show counts as watched and brings the reward
    // message.
    r.sdk.show_rewarded_video();
    r.world.run_for(4);
    EXPECT_EQ(r.take(), (Events{"DISPLAYEDREWARDED", "REWARDAPPROVEDINFO", "HIDDENREWARDED"}));
}

TEST(AppLovin, OneAdOfEachKindAndTheHiddenMessageMayPreloadTheNext) {
    AppLovinRig r;
    Receiver* rec = r.receiver();
    // Both reactions call back into the SDK while a message is being delivered. The interstitial
    // is renewed once hidden, the rewarded video already at its reward, before its hidden message.
    rec->react = [&r](const std::string& ev) {
        if (ev == al::kHiddenInter) r.sdk.preload_interstitial();
        if (ev == al::kRewardApproved) r.sdk.load_rewarded_video();
    };
    r.start();
    r.sdk.preload_interstitial();
    // A request made while one is pending adds nothing, and neither does the later one made when
    // an ad is ready: three interstitial calls yield a single LOADEDINTER.
    r.sdk.preload_interstitial();
    r.sdk.load_rewarded_video();
    r.world.run_for(1);
    r.sdk.preload_interstitial();
    r.world.run_for(1);
    EXPECT_EQ(r.take(), (Events{"LOADEDINTER", "LOADEDREWARDED"}));

    r.sdk.show_interstitial();
    r.sdk.show_rewarded_video();
    // Five seconds cover both shows and both reloads. LOADEDREWARDED still follows HIDDENREWARDED
    // although its load was requested at the reward, because a load answers later than its call.
    r.world.run_for(5);
    EXPECT_EQ(r.take(),
              (Events{"DISPLAYEDINTER", "DISPLAYEDREWARDED", "HIDDENINTER", "REWARDAPPROVEDINFO",
                      "HIDDENREWARDED", "LOADEDINTER", "LOADEDREWARDED"}));
    EXPECT_TRUE(r.sdk.has_preloaded_interstitial());
    EXPECT_TRUE(r.sdk.is_rewarded_video_ready());
}

TEST(AppLovin, ConsentAndUserNameAreKeptOnceInitialised) {
    AppLovinRig r;
    r.sdk.set_user_consent("true");
    EXPECT_EQ(r.sdk.user_consent(), "") << "before initialise: ignored";
    r.start();
    r.sdk.set_user_consent("true");
    r.sdk.set_rewarded_video_username("demo_user");
    EXPECT_EQ(r.sdk.user_consent(), "true");
    EXPECT_EQ(r.sdk.rewarded_video_username(), "demo_user");
    // The journal counts calls rather than effects: the ignored one before initialise and the
    // accepted one make 2.
    EXPECT_EQ(r.journal().count("applovin", "setUserConsent"), 2u);
}

TEST(AppLovin, OneBannerShownAtItsPositionOnceLoadedUnlessHiddenFirst) {
    AppLovinRig r;
    r.sdk.show_banner(al::kPositionTop, al::kPositionTop);
    r.world.run_for(1);
    EXPECT_FALSE(r.sdk.banner_visible()) << "not initialised";

    r.start();
    r.sdk.show_banner(al::kPositionTop, al::kPositionTop);
    EXPECT_FALSE(r.sdk.banner_visible()) << "still loading";
    r.world.run_for(1);
    EXPECT_TRUE(r.sdk.banner_visible());
    EXPECT_FLOAT_EQ(r.sdk.banner_y(), -40000.0f);
    EXPECT_EQ(r.last_args("applovin", "showBanner"), (Events{"-40000", "-40000"}));

    r.sdk.hide_banner();
    EXPECT_FALSE(r.sdk.banner_visible());
    // Hiding keeps the loaded banner, so no time has to pass before it is visible again. Repeating
    // the call is harmless, and the second argument, 50, becomes the new y.
    r.sdk.show_banner(0, 50);
    r.sdk.show_banner(0, 50);
    EXPECT_TRUE(r.sdk.banner_visible()) << "the loaded banner comes back at once";
    EXPECT_FLOAT_EQ(r.sdk.banner_y(), 50.0f);

    // A second rig is needed because the first already holds a loaded banner, which would appear
    // at once instead of going through loading.
    AppLovinRig late;
    late.start();
    late.sdk.show_banner(0, 0);
    late.sdk.hide_banner();
    late.world.run_for(1);
    EXPECT_FALSE(late.sdk.banner_visible()) << "hidden before it loaded";
}

// There is nothing to expect here: the test passes if the rig can be torn down with an
// interstitial shown, a banner still loading and another preload requested.
TEST(AppLovin, TheWorldMayEndWithMessagesPending) {
    AppLovinRig r;
    r.receiver();
    r.start();
    r.sdk.preload_interstitial();
    r.sdk.load_rewarded_video();
    r.world.run_for(1);
    r.sdk.show_interstitial();
    r.sdk.show_banner(0, 0);
    r.sdk.preload_interstitial();
}

}  // namespace
