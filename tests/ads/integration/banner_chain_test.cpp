// The top-banner slot across its four networks: Audience Network, then AdMob, then
// ironSource, then AppLovin, each link that gets a banner on screen hiding the others.

#include <utility>

#include "integration_world.hpp"

namespace integration {
namespace {

struct Fills {
    bool fb, admob, irns, applovin;
};
struct Visible {
    bool fb, admob, irns, applovin;
    bool operator==(const Visible&) const = default;
};
enum class Action { Start, Show, Hide };
using Op = std::pair<const char*, const char*>;  // (network, operation)

struct Round {
    const char* what;
    Fills fills;
    Action action;
    Visible expect;
    std::vector<Op> in_order = {};  // journal entries the round makes, in this order
    std::vector<Op> absent = {};    // journal entries the round must not make
};

std::ostream& operator<<(std::ostream& os, const Visible& v) {
    return os << "{fb " << v.fb << ", admob " << v.admob << ", irns " << v.irns << ", applovin "
              << v.applovin << "}";
}

void play(const std::vector<Round>& rounds) {
    IntegrationWorld w;
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.what);
        w.networks().set_profile("fb", profile(r.fills.fb));
        w.networks().set_profile("admob", profile(r.fills.admob));
        w.networks().set_profile("irns", profile(r.fills.irns));
        w.networks().set_profile("applovin", profile(r.fills.applovin));
        const auto m = w.mark();
        switch (r.action) {
            case Action::Start:
                w.create_ads_caller();
                break;
            case Action::Show:
                w.caller().show_smartbanner();
                break;
            case Action::Hide:
                w.caller().hide_smartbanner();
                break;
        }
        w.settle();
        const Visible got{w.fb_banner_visible(), w.admob_banner_visible(), w.irns_banner_visible(),
                          w.applovin_banner_visible()};
        EXPECT_EQ(got, r.expect);
        const Window win = w.since(m);
        long previous = -1;
        for (auto [net, op] : r.in_order) {
            const long at = win.index_of(net, op);
            EXPECT_GT(at, previous) << net << " " << op;
            previous = at;
        }
        for (auto [net, op] : r.absent) EXPECT_EQ(win.count(net, op), 0u) << net << " " << op;
    }
}

constexpr Fills kNone{false, false, false, true};  // only AppLovin, the last link, fills

TEST(TopBannerChain, EachFailureHandsTheSlotOnAndEachArrivalHidesTheOthers) {
    play({
        {"start: every link before AppLovin fails",
         kNone,
         Action::Start,
         {false, false, false, true}},
        {"Audience Network fails, AdMob fails, ironSource fails, AppLovin shown",
         kNone,
         Action::Show,
         {false, false, false, true},
         {{"fb", "loadAdView"},
          {"admob", "createBannerView"},
          {"admob", "loadBanner"},
          {"irns", "loadBanner"},
          {"applovin", "hideBanner"},
          {"applovin", "showBanner"}}},
        {"an Audience Network banner arrives and hides AppLovin's",
         {true, false, false, true},
         Action::Show,
         {true, false, false, false},
         {{"fb", "loadAdView"}, {"applovin", "hideBanner"}},
         {{"admob", "createBannerView"}, {"irns", "loadBanner"}, {"applovin", "showBanner"}}},
        {"hiding every banner", kNone, Action::Hide, {false, false, false, false}},
        {"the whole chain again down to AppLovin",
         kNone,
         Action::Show,
         {false, false, false, true}},
        {"an AdMob banner arrives and hides AppLovin's and ironSource's",
         {false, true, false, true},
         Action::Show,
         {false, true, false, false},
         {{"admob", "loadBanner"}, {"applovin", "hideBanner"}, {"irns", "hideBanner"}},
         {{"irns", "loadBanner"}, {"applovin", "showBanner"}}},
        {"an Audience Network banner arrives and hides AdMob's",
         {true, true, false, true},
         Action::Show,
         {true, false, false, false},
         {{"fb", "loadAdView"}, {"admob", "hideBanner"}}},
        {"hiding every banner again", kNone, Action::Hide, {false, false, false, false}},
        {"Audience Network fails: the loaded AdMob banner is shown again without a new load",
         kNone,
         Action::Show,
         {false, true, false, false},
         {{"fb", "loadAdView"}, {"applovin", "hideBanner"}, {"admob", "showBanner"}},
         {{"admob", "createBannerView"}, {"admob", "loadBanner"}, {"irns", "loadBanner"}}},
    });
}

TEST(TopBannerChain, IronSourceBannerLoadsHiddenAndShowsAtTheNextAdmobFailure) {
    constexpr Fills irns_fills{false, false, true, true};
    play({
        {"start: the ironSource banner loads and is kept hidden",
         irns_fills,
         Action::Start,
         {false, false, false, false}},
        {"the next AdMob failure displays it, hiding AdMob and AppLovin",
         irns_fills,
         Action::Show,
         {false, false, true, false},
         {{"admob", "loadBanner"}, {"applovin", "hideBanner"}, {"irns", "displayBanner"}},
         {{"irns", "loadBanner"}, {"applovin", "showBanner"}}},
        {"hiding every banner leaves the ironSource banner up",
         irns_fills,
         Action::Hide,
         {false, false, true, false},
         {},
         {{"irns", "hideBanner"}}},
        {"an AdMob banner arrives and hides the ironSource banner",
         {false, true, true, true},
         Action::Show,
         {false, true, false, false},
         {{"admob", "loadBanner"}, {"irns", "hideBanner"}}},
    });
}

// A banner that answers before its adapter's first run still counts as on, so hiding all removes
// it.
TEST(TopBannerChain, AudienceBannerThatLoadsBeforeTheFirstRunIsRemovedByHideAll) {
    IntegrationWorld w;  // every network answers at once
    w.create_ads_caller();
    w.settle();
    ASSERT_TRUE(w.fb_banner_visible());
    EXPECT_TRUE(ads::AudienceBannerHandler::instance->is_baner_on)
        << "a banner on screen is a banner that is on";
    w.caller().hide_smartbanner();
    EXPECT_FALSE(w.fb_banner_visible());
}

// A link of the chain that answers after a higher link has put its banner up still puts its
// own banner up beside it: the links react only to their own events.
struct LateLink {
    const char* what;
    sdk::NetworkProfile fb, admob, irns, applovin;
    bool fb_fills_on_second_request;  // a second top-banner request is made at 0.3 s
};

void play_late_link(const LateLink& c) {
    SCOPED_TRACE(c.what);
    IntegrationWorld w;
    w.networks().set_profile("fb", c.fb);
    w.networks().set_profile("admob", c.admob);
    w.networks().set_profile("irns", c.irns);
    w.networks().set_profile("applovin", c.applovin);
    w.create_ads_caller();
    w.run(0.3);
    if (c.fb_fills_on_second_request) {
        w.networks().set_profile("fb", profile(true, 1e6, 0.1));
        w.caller().show_smartbanner();
    }
    w.run(0.3);
    ASSERT_TRUE(w.fb_banner_visible()) << "the Audience Network banner is up";
    ASSERT_FALSE(w.admob_banner_visible());
    ASSERT_FALSE(w.applovin_banner_visible()) << "the late link has not answered yet";
    w.run(2);
    EXPECT_TRUE(w.fb_banner_visible());
    EXPECT_FALSE(w.admob_banner_visible());
    EXPECT_FALSE(w.applovin_banner_visible());
}

// A late ironSource failure does not put AppLovin's banner beside an Audience Network banner
// already up.
TEST(TopBannerRace, IronSourceFirstRunFailureAfterTheAudienceBannerArrived) {
    play_late_link({"ironSource's first-run load fails late", profile(true, 1e6, 0.1),
                    profile(true), profile(false, 1e6, 1.0), profile(true), false});
}

// A stale AdMob failure does not walk the chain on past an Audience Network banner that came up
// since.
TEST(TopBannerRace, StaleAdmobFailureWalksOnToAppLovinOverTheAudienceBanner) {
    play_late_link({"a stale AdMob failure walks on to AppLovin", profile(false, 1e6, 0.1),
                    profile(false, 1e6, 1.0), profile(false, 1e6, 0.1), profile(true), true});
}

// A stale AdMob top banner that loads after the Audience Network banner went up stays hidden.
TEST(TopBannerRace, StaleAdmobBannerLoadsBesideTheAudienceBanner) {
    play_late_link({"a stale AdMob load", profile(false, 1e6, 0.1), profile(true, 1e6, 1.0),
                    profile(true), profile(true), true});
}

// A late AdMob failure, answering a request made before the Audience Network banner came up,
// does not bring up the ironSource banner that is loaded and waiting: one banner at a time.
TEST(TopBannerRace, LateAdmobFailureLeavesTheLoadedIronSourceBannerHidden) {
    IntegrationWorld w;
    w.networks().set_profile("fb", profile(false));
    w.networks().set_profile("admob", profile(false));
    w.networks().set_profile("irns", profile(true));
    w.networks().set_profile("applovin", profile(true));
    w.create_ads_caller();
    w.settle();
    ASSERT_FALSE(w.irns_banner_visible()) << "the ironSource banner loads and is kept hidden";

    w.networks().set_profile("fb", profile(false, 1e6, 0.1));
    w.networks().set_profile("admob", profile(false, 1e6, 1.0));
    w.caller().show_smartbanner();
    w.run(0.3);  // Audience Network has failed; AdMob's answer is on its way
    w.networks().set_profile("fb", profile(true, 1e6, 0.1));
    w.caller().show_smartbanner();
    w.run(0.3);
    ASSERT_TRUE(w.fb_banner_visible());
    w.run(2);  // AdMob's failure arrives
    EXPECT_TRUE(w.fb_banner_visible());
    EXPECT_FALSE(w.irns_banner_visible());
    EXPECT_FALSE(w.admob_banner_visible());
    EXPECT_FALSE(w.applovin_banner_visible());
}

}  // namespace
}  // namespace integration
