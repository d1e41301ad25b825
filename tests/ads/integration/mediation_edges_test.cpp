// The mediation controller's walk over the real adapters: which networks one request shows,
// asks to load or leaves alone, read from the SDK journal of that call alone.

#include <set>
#include <utility>

#include "integration_world.hpp"

namespace integration {
namespace {

using Entries = std::vector<std::pair<int, std::string>>;  // (position, token)

struct Case {
    const char* name;
    bool rewarded;  // list 3 and show_rewarded_video, else list 0 and show_interstitial
    Entries order;
    std::set<std::string> filling;        // SDK networks that fill; every other one never does
    bool parsed = false;                  // is_parsing_done
    bool house = false;                   // house_ad_first_cached (house ad available when parsed)
    std::vector<std::string> shown;       // full-screen shows of the call, in order
    std::vector<std::string> loads;       // networks asked to load, in the order first asked
    std::set<std::string> untouched;      // networks the call makes no SDK call to at all
    int house_ads = 0;                    // house-ad scenes the call opens
    const char* startapp_mode = nullptr;  // StartApp load mode the call asks for ("1" or "4")
};

// StartApp is never ready unless it fills and has an id; the fixture leaves the id unset for
// the cases where it must stay empty.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"fb then admob, both ready: only the Audience Network shows",
         false,
         {{0, "fb"}, {1, "admob"}},
         {"fb", "admob"},
         false,
         false,
         {"fb"},
         {"fb"},
         {"admob", "startapp"},
         0,
         nullptr},
        {"fb then admob, neither ready: both asked to load, then the fallback",
         false,
         {{0, "fb"}, {1, "admob"}},
         {},
         false,
         false,
         {},
         {"fb", "admob", "startapp"},
         {},
         0,
         "1"},
        {"unknown token unity is skipped and fb is tried next",
         false,
         {{0, "unity"}, {1, "fb"}},
         {"fb", "unityads"},
         false,
         false,
         {"fb"},
         {"fb"},
         {"unityads", "startapp"},
         0,
         nullptr},
        {"positions 0, 1 and 3: the walk stops after 1",
         false,
         {{0, "admob"}, {1, "fb"}, {3, "applovin"}},
         {"applovin"},
         false,
         false,
         {},
         {"admob", "fb", "startapp"},
         {"applovin"},
         0,
         "1"},
        {"parsed, no house ad, StartApp ready: the StartApp interstitial shows",
         false,
         {},
         {"startapp"},
         true,
         false,
         {"startapp"},
         {"startapp"},
         {"admob", "fb"},
         0,
         "1"},
        {"myinster with the house ad available: the house ad opens and nothing falls back",
         false,
         {{0, "admob"}, {1, "myinster"}, {2, "applovin"}},
         {"applovin"},
         true,
         true,
         {},
         {"admob"},
         {"applovin", "startapp"},
         1,
         nullptr},
        {"rewarded cb then unityad: Chartboost asked to load, the vendor video shows",
         true,
         {{0, "cb"}, {1, "unityad"}},
         {"unityads"},
         false,
         false,
         {"unityads"},
         {"cb"},
         {"startapp"},
         0,
         nullptr},
        {"rewarded fb only: nothing shows and StartApp is asked for a rewarded video",
         true,
         {{0, "fb"}},
         {"fb"},
         false,
         false,
         {},
         {"startapp"},
         {"fb"},
         0,
         "4"},
        {"rewarded with an empty list goes straight to the StartApp rewarded load",
         true,
         {},
         {"admob", "cb", "applovin"},
         false,
         false,
         {},
         {"startapp"},
         {"admob", "cb", "applovin"},
         0,
         "4"},
    };
    return all;
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class MediationEdges : public ::testing::TestWithParam<Case> {};

TEST_P(MediationEdges, OneRequestAsksExactlyTheseNetworks) {
    const Case& c = GetParam();
    SCOPED_TRACE(c.name);
    IntegrationWorld w;
    for (auto& n : sdk_networks()) w.networks().set_profile(n, profile(c.filling.count(n) > 0));
    if (c.filling.count("startapp")) w.set_startapp_id("sa-app");
    auto& orders = ads::ReaderXMLController::adorderhandler();
    const int list = c.rewarded ? 3 : 0;
    for (auto& [pos, token] : c.order) orders.add_data(list, token, pos);
    w.config().is_parsing_done = c.parsed;
    w.config().house_ad_first_cached = c.house;
    w.config().cross_promotion_enabled =
        true;  // an opened house ad stays open (its catalogue is empty)
    w.create_ads_caller();
    w.settle();

    const auto m = w.mark();
    if (c.rewarded)
        w.mediation().show_rewarded_video();
    else
        w.mediation().show_interstitial(0);
    const Window call = w.since(m);
    w.world().flush();

    EXPECT_EQ(call.shown(), c.shown);
    long previous = -1;
    for (auto& n : c.loads) {
        const long at = call.first_load(n);
        EXPECT_GE(at, 0) << n << " was not asked to load";
        EXPECT_GT(at, previous) << n << " was asked out of order";
        previous = at;
    }
    for (auto& n : sdk_networks()) {
        const bool listed = std::find(c.loads.begin(), c.loads.end(), n) != c.loads.end();
        if (!listed) {
            EXPECT_FALSE(call.asked_to_load(n)) << n << " was asked to load";
        }
    }
    for (auto& n : c.untouched) EXPECT_FALSE(call.touches(n)) << n;
    EXPECT_EQ(w.house_ads_open(), c.house_ads);
    if (c.startapp_mode) {
        EXPECT_EQ(call.count("startapp", "loadAd"), 1u);
        EXPECT_EQ(call.count_with_arg("startapp", "loadAd", c.startapp_mode), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, MediationEdges, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "case" + std::to_string(info.index);
                         });

// Not parsed, StartApp never ready: the fallback makes one StartApp load per exhausted request
// whatever phase the previous request left it in, and never shows anything.
TEST(MediationFallback, UnparsedConfigurationMakesOneStartAppLoadPerExhaustedRequest) {
    IntegrationWorld w;  // no StartApp id: its SDK never starts, so it never fills
    w.set_order(0, "fb");
    w.networks().set_profile("fb", profile(false));
    w.config().house_ad_first_cached = true;  // a cached picture does not matter before parsing
    w.create_ads_caller();
    w.settle();
    ASSERT_FALSE(ads::StartAppHandler::instance->interstitial_available);

    for (int call = 1; call <= 7; ++call) {
        const auto m = w.mark();
        w.mediation().show_interstitial(0);
        const Window win = w.since(m);
        w.world().flush();
        EXPECT_EQ(win.count("startapp", "loadAd"), 1u) << "call " << call;
        EXPECT_EQ(win.count_with_arg("startapp", "loadAd", "1"), 1u) << "call " << call;
        EXPECT_TRUE(win.shown().empty()) << "call " << call;
        EXPECT_EQ(w.house_ads_open(), 0) << "call " << call;
        EXPECT_EQ(w.mediation().fallback_misses, 0) << "each call finishes the sequence";
        w.settle();  // StartApp's own retries fail in between
    }
}

// The rewarded walk pays through the real network once its video is watched to the end.
TEST(MediationRewards, VendorVideoShownByTheWalkPaysOnceWhenFinished) {
    IntegrationWorld w;
    w.networks().set_profile("cb", profile(false));
    w.set_order(3, "cb,unityad");
    w.create_ads_caller();
    w.settle();
    w.mediation().show_rewarded_video();
    w.frames(1);
    EXPECT_EQ(w.rewards, 0);
    ASSERT_TRUE(w.networks().finish_on_screen("unityads"));
    w.frames(2);
    EXPECT_EQ(w.rewards, 1);
}

TEST(MediationRewards, GiveRewardRaisesOncePerCallAndNotAfterRemoveAll) {
    IntegrationWorld w;
    w.create_ads_caller();
    auto& m = w.mediation();
    const std::string line = "Manager Controller Give Reward.";

    struct Step {
        bool remove_all_first;
        int calls;
        int raised_after;  // total raises of the test's subscriber
        std::size_t lines_after;
    };
    const Step steps[] = {
        {false, 2, 2, 2},  // one subscriber, two rewards: called twice
        {true, 1, 2, 3},   // every subscriber removed: only the log line
        {false, 1, 2, 4},
    };
    for (const Step& s : steps) {
        if (s.remove_all_first) m.clear_reward_subscribers();
        for (int i = 0; i < s.calls; ++i) m.give_reward();
        EXPECT_EQ(w.rewards, s.raised_after);
        EXPECT_EQ(w.log->count(line), s.lines_after);
    }
    // A new subscriber after the clear is the only one.
    int fresh = 0;
    ads::MainAdsManagerController::videocomplete().add(
        [&fresh](const void*, const void*) { ++fresh; });
    m.give_reward();
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(w.rewards, 2);
}

}  // namespace
}  // namespace integration
