/*
 * Follows a banner view from load through show, impression and click to dispose, by comparing an
 * event list and the journal of SDK calls. The fixture's helper makes a view that shows itself
 * from inside its loaded callback, so a test mostly advances the world and reads the outcome. The
 * callbacks write into the rig's shared list, where the answer of the show is recorded as well.
 */
#include "rig.hpp"

namespace audience_test {
namespace {

struct Banner : Rig {
    // Loads a banner view that shows itself at the top when it arrives, as the game does.
    std::unique_ptr<fb::AdView> banner(const std::string& id = "banner-1") {
        auto view = std::make_unique<fb::AdView>(world, id, fb::AdSize::BannerHeight50);
        view->register_game_object(owner);
        auto c = common();
        // The callback holds a raw pointer to a view that the caller owns, so the caller has to
        // keep the returned handle while the load is pending.
        c.loaded = [this, v = view.get()] {
            events.push_back("loaded");
            events.push_back(v->show(fb::AdPosition::Top) ? "shown" : "not shown");
        };
        view->set_callbacks(c);
        view->load();
        return view;
    }
};

TEST_F(Banner, ShowsAtThePositionOnceLoadedWithOneImpression) {
    auto view = banner();
    EXPECT_FALSE(view->visible());
    run_until("loaded");
    // The impression is not part of the show: it is missing here and arrives with the next tick.
    EXPECT_EQ(events, (Events{"loaded", "shown"}));
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(view->position(), fb::AdPosition::Top);
    world.tick();
    EXPECT_EQ(events, (Events{"loaded", "shown", "impression"}));

    // Showing a visible banner again only moves it; the list below gains the click but no second
    // impression.
    EXPECT_TRUE(view->show(fb::AdPosition::Bottom));
    EXPECT_EQ(view->position(), fb::AdPosition::Bottom);
    EXPECT_TRUE(view->simulate_click());
    world.run_for(1);
    EXPECT_EQ(events, (Events{"loaded", "shown", "impression", "clicked"}))
        << "one impression per view";

    EXPECT_TRUE(view->is_valid());
    view->dispose();
    EXPECT_FALSE(view->is_valid());
    EXPECT_FALSE(view->visible());
    EXPECT_FALSE(view->position());
    EXPECT_FALSE(view->show(fb::AdPosition::Top));
    EXPECT_FALSE(view->simulate_click());
    // Refused calls are journaled too: the last entry is the show made after dispose. The
    // simulated clicks leave no entry.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{
                  "createAdView banner-1 banner_height_50", "registerAdView banner-1 ads",
                  "setCallbacksAdView banner-1 loaded failed impression_logged clicked",
                  "loadAdView banner-1", "showAdView banner-1 top", "showAdView banner-1 bottom",
                  "isValidAdView banner-1", "disposeAdView banner-1", "isValidAdView banner-1",
                  "showAdView banner-1 top"}));
}

TEST_F(Banner, NothingShowsBeforeALoadOrAfterAFailure) {
    auto early = std::make_unique<fb::AdView>(world, "banner-1", fb::AdSize::BannerHeight50);
    EXPECT_FALSE(early->show(fb::AdPosition::Top));
    EXPECT_FALSE(early->visible());

    // The outcome has to be forced before banner(), which starts the load itself.
    hub.force_next_load(fb::kNetwork, false);
    auto view = banner();
    world.run_for(1);
    EXPECT_EQ(events, Events{"failed:No fill"});
    EXPECT_TRUE(view->is_valid()) << "a failed view is still held until disposed";
    EXPECT_FALSE(view->show(fb::AdPosition::Top));
    EXPECT_FALSE(view->visible());
}

TEST_F(Banner, ViewDisposedWhileLoadingNeverShows) {
    auto view = banner();
    world.tick();
    // The tick leaves the load under way, so dispose has to cancel its answer. The second dispose
    // checks that repeating it does no harm.
    view->dispose();
    view->dispose();
    world.run_for(1);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(view->visible());
}

TEST_F(Banner, SizesHaveTheNetworksHeights) {
    struct Case {
        fb::AdSize size;
        int height;
    } cases[] = {{fb::AdSize::BannerHeight50, 50},
                 {fb::AdSize::BannerHeight90, 90},
                 {fb::AdSize::RectangleHeight250, 250}};
    for (const Case& c : cases) {
        EXPECT_EQ(fb::height_of(c.size), c.height);
        // Size is known from construction, so the temporary view is never loaded.
        EXPECT_EQ(fb::AdView(world, "b", c.size).size(), c.size);
    }
}

}  // namespace
}  // namespace audience_test
