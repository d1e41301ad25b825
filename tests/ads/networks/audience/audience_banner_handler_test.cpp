/*
 * Checks how the Audience Network banner adapter shares the top banner slot with AdMob and
 * AppLovin. A request loads a view; when it loads, the adapter hides the other two banners and
 * shows its own, and when it fails, or no placement is configured, the request passes on to AdMob.
 * Most cases swap the other holders for recorders, so that the order of the steps can be read from
 * text, while the last one runs against the real AdMob caller. The adapter holds one view at a
 * time, and a new request disposes the previous one.
 */
#include "ads/networks/audience/audience_banner_handler.hpp"

#include "admob_of.hpp"
#include "ads/mediation/adscaller.hpp"
#include "audience_fixture.hpp"

namespace audience_adapter_test {
namespace {

using ads::AudienceBannerHandler;
namespace fb = sdk::audience;

// Compared with the log character for character, so the spelling has to stay the same as the
// adapter's output.
constexpr const char* kFailureLine = "Ad viewbaver failed to load with error: No fill";

// The banner adapter with the other top-banner holders replaced by recorders that also note
// what the screen looked like when they were asked.
struct Banner : AudienceWorld {
    // Member initialisers run after the base constructor, so the types are registered and the
    // placement is set by the time this adds the adapter.
    AudienceBannerHandler* banner = add<AudienceBannerHandler>();
    Texts peer_calls;

    Banner() {
        // The recorder looks at the log at the moment it is called. A plain "admob request"
        // therefore proves that the fallback ran before the failure line was written.
        banner->peers.pass_on = [this](engine::World&) {
            peer_calls.push_back(std::string("admob request") +
                                 (logged(kFailureLine) ? " after failure line" : ""));
        };
        banner->peers.hide_admob = [this](engine::World&) {
            peer_calls.push_back("admob hide" + screen());
        };
        banner->peers.hide_applovin = [this](engine::World&) {
            peer_calls.push_back("applovin hide" + screen());
        };
        frames(1);
    }
    // The view pointer is null before the first load, so it is tested before the view is asked
    // whether it is visible.
    std::string screen() {
        return banner->banner_view && banner->banner_view->visible() ? " while fb visible" : "";
    }
    bool fb_visible() { return banner->banner_view && banner->banner_view->visible(); }
    // The prefix with its space catches both the loaded and the failure line but not "AdViewTest
    // was destroyed!".
    Texts fb_banner_lines() {
        Texts out;
        for (auto& l : log->lines())
            if (l.rfind("Ad view", 0) == 0) out.push_back(l);
        return out;
    }
};

TEST(AudienceBannerHandler, WithoutAPlacementEveryRequestGoesStraightToTheAdMobBanner) {
    Banner w;
    // Cleared after the adapter's first frame and still respected, because the placement is looked
    // up per request.
    w.config().audience_banner_id.clear();
    w.banner->load_banner();
    w.banner->load_banner();
    w.run(1);
    EXPECT_EQ(w.peer_calls, (Texts{"admob request", "admob request"}));
    EXPECT_TRUE(w.journal().for_network(kFb).empty()) << "no Audience Network request";
    EXPECT_TRUE(w.fb_banner_lines().empty());
    EXPECT_FALSE(w.banner->is_baner_on);
}

TEST(AudienceBannerHandler, ALoadedBannerHidesTheOtherBannersThenShowsAtTheTop) {
    Banner w;
    w.banner->load_banner();
    EXPECT_FALSE(w.banner->is_baner_on) << "only once it has loaded";
    w.run(0.5);
    // Neither entry carries the " while fb visible" suffix, so both hides came before the show.
    EXPECT_EQ(w.peer_calls, (Texts{"admob hide", "applovin hide"}))
        << "both hidden before it shows";
    EXPECT_TRUE(w.banner->is_baner_on);
    ASSERT_TRUE(w.fb_visible());
    EXPECT_EQ(w.banner->banner_view->position(), fb::AdPosition::Top);
    EXPECT_EQ(fb::height_of(w.banner->banner_view->size()), 50);
    EXPECT_EQ(w.placements("showAdView"), Texts{"banner-1"});
    EXPECT_EQ(w.fb_banner_lines(), Texts{"Ad viewbaner loaded."});
}

TEST(AudienceBannerHandler, AFailedLoadHandsTheSlotToAdMobBeforeLoggingAndDoesNotRetry) {
    Banner w;
    w.force_loads({false});
    w.banner->load_banner();
    // Two seconds leave room for a retry, which would appear as a second loadAdView.
    w.run(2);
    EXPECT_EQ(w.peer_calls, Texts{"admob request"}) << "the fallback comes before the failure line";
    EXPECT_EQ(w.fb_banner_lines(), Texts{kFailureLine});
    EXPECT_EQ(w.placements("loadAdView").size(), 1u);
    EXPECT_FALSE(w.banner->is_baner_on);

    w.banner->load_banner();  // the AdMob caller's next request tries this network first again
    w.run(0.5);
    EXPECT_TRUE(w.banner->is_baner_on);
}

TEST(AudienceBannerHandler, RemovingTheBannerDisposesOnlyABannerThatIsOn) {
    enum class State { On, Loading, Failed };
    struct Case {
        State state;
        bool disposed;
        bool on_afterwards;  // once any load under way has ended
    } cases[] = {
        {State::On, true, false},
        {State::Loading, false, true},  // the view stays and shows when it loads
        {State::Failed, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        Banner w;
        // The 0.5 second latency keeps the Loading case in flight while destroy_banner is called.
        w.networks().set_profile(kFb, {1.0, 0.5, 1.0, 1.0});
        if (c.state == State::Failed) w.force_loads({false});
        w.banner->load_banner();
        if (c.state != State::Loading) w.run(1);

        w.banner->destroy_banner();
        EXPECT_FALSE(w.banner->is_baner_on);
        EXPECT_EQ(w.placements("disposeAdView").size(), c.disposed ? 1u : 0u);
        EXPECT_EQ(w.log->count("AdViewTest was destroyed!"), 1u) << "logged in every state";

        w.run(1);
        // By now a load under way has ended. In the Loading case destroy_banner disposed nothing,
        // so the view still comes up.
        EXPECT_EQ(w.banner->is_baner_on, c.on_afterwards);
        EXPECT_EQ(w.fb_visible(), c.on_afterwards);
    }
}

TEST(AudienceBannerHandler, ANewRequestDisposesTheHeldViewSoOnlyTheNewOneReports) {
    Banner w;
    w.networks().set_profile(kFb, {1.0, 0.5, 1.0, 1.0});
    w.banner->load_banner();
    // Only 0.2 of the 0.5 seconds have passed, so the first view is still loading when the second
    // request replaces it.
    w.run(0.2);
    w.banner->load_banner();
    EXPECT_EQ(w.placements("disposeAdView").size(), 1u);
    w.run(1);
    EXPECT_EQ(w.fb_banner_lines(), Texts{"Ad viewbaner loaded."});
    EXPECT_EQ(w.placements("showAdView").size(), 1u);
    EXPECT_TRUE(w.fb_visible());

    w.world().destroy(w.banner);
    w.frames(1);
    EXPECT_EQ(AudienceBannerHandler::instance, nullptr);
    // One disposal is the replaced view and the other is the view held when the adapter was
    // destroyed.
    EXPECT_EQ(w.placements("disposeAdView").size(), 2u) << "no banner outlives its adapter";
}

TEST(AudienceBannerHandler, WithTheLiveAdMobCallerTheSlotGoesToAdMobOnFailureAndComesBackOnLoad) {
    AudienceWorld w;
    w.config().admob_rectangle_id = "rec-1";
    auto* caller = w.add<ads::Adscaller>();
    auto* banner = w.add<AudienceBannerHandler>();
    w.frames(1);

    // Fails only the next Audience Network load; AdMob's own load is not forced and can fill the
    // slot.
    w.force_loads({false});
    caller->show_smartbanner();
    w.run(1);
    EXPECT_FALSE(banner->is_baner_on);
    ASSERT_TRUE(admob_of(caller)->top_banner);
    EXPECT_TRUE(admob_of(caller)->top_banner->visible()) << "AdMob holds the slot";

    // The caller tries the Audience Network first again, although AdMob holds the slot. This load
    // fills, and the adapter hides the AdMob banner.
    caller->show_smartbanner();
    w.run(1);
    EXPECT_TRUE(banner->is_baner_on);
    EXPECT_TRUE(banner->banner_view->visible());
    EXPECT_FALSE(admob_of(caller)->top_banner->visible()) << "one banner on screen";
}

}  // namespace
}  // namespace audience_adapter_test
