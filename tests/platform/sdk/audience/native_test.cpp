/*
 * Runs native and native banner ads against a small scene of views and checks when loaded, media,
 * impression and click are reported. In the fixture's wiring, loaded registers the views and reads
 * the texts, and media makes the content active; the impression follows on a later frame, once
 * registered views are really showing. Registering views and binding ad choices need a loaded ad,
 * and the binding ends with the ad.
 */
#include "rig.hpp"

namespace audience_test {
namespace {

// A native layout as the game builds one: content hidden until the media has downloaded.
struct Native : Rig {
    // The panel has to be declared first: members are initialised in declaration order, and the
    // objects below take it as their parent.
    engine::GameObject* panel = world.create_object("panel");
    engine::GameObject* media = world.create_object("media", panel);
    engine::GameObject* icon = world.create_object("icon", panel);
    engine::GameObject* cta = world.create_object("cta", panel);
    fb::AdChoices* choices = world.create_object("choices", panel)->add_component<fb::AdChoices>();
    std::map<std::string, std::string> texts;

    void SetUp() override {
        Rig::SetUp();
        show_content(false);
    }
    void show_content(bool on) {
        // The panel and the ad choices stay active; only the three views are switched.
        for (auto* o : {media, icon, cta}) o->set_active(on);
    }

    // Wires the ad the way the game's panel does: views, ad choices and texts on loaded,
    // content on media downloaded.
    std::unique_ptr<fb::NativeAd> native_ad(const std::string& id = "native-1") {
        auto ad = std::make_unique<fb::NativeAd>(world, id);
        ad->register_game_object(panel);
        // Starts from the common callbacks and replaces two of them below, so failure, impression
        // and click are still recorded in the usual way.
        fb::NativeAdCallbacks c = native(common(), "");
        // The raw pointer avoids a callback that owns its own ad; the caller keeps the handle for
        // as long as loaded may still come.
        c.loaded = [this, a = ad.get()] {
            events.push_back("loaded");
            EXPECT_TRUE(a->register_view_for_interaction(media, icon, cta));
            EXPECT_TRUE(a->bind_ad_choices(choices));
            texts = {{"advertiser", a->advertiser_name()},
                     {"social", a->social_context()},
                     {"body", a->body()},
                     {"sponsored", a->sponsored_label()},
                     {"cta", a->call_to_action()}};
        };
        c.media_downloaded = [this] {
            events.push_back("media");
            show_content(true);
        };
        ad->set_callbacks(c);
        ad->load();
        return ad;
    }
};

TEST_F(Native, LoadedThenMediaThenImpressionOnceItsViewsShow) {
    // The delay is set before the ad is made, so that its media comes 0.3 seconds after loaded.
    // The check below allows 0.02 either way, as time moves in frames.
    runtime().set_media_seconds(0.3);
    auto ad = native_ad();
    run_until("loaded");
    const double loaded_at = hub.now();
    EXPECT_EQ(events, Events{"loaded"});
    EXPECT_FALSE(media->active_self()) << "content stays hidden on loaded alone";
    run_until("media");
    EXPECT_NEAR(hub.now() - loaded_at, 0.3, 0.02);
    EXPECT_EQ(events, (Events{"loaded", "media"}));
    world.tick();
    EXPECT_EQ(events, (Events{"loaded", "media", "impression"}))
        << "on the frame after the views show";
    world.run_for(2);
    EXPECT_EQ(events.size(), 3u) << "one impression";

    EXPECT_TRUE(choices->bound());
    EXPECT_EQ(choices->placement_id(), "native-1");
    for (auto& [field, text] : texts) EXPECT_FALSE(text.empty()) << field;
    EXPECT_EQ(texts["sponsored"], "Sponsored");
    EXPECT_EQ(ad->interaction_views().media_view, media);

    EXPECT_TRUE(ad->simulate_click());
    world.tick();
    EXPECT_EQ(events.back(), "clicked");
    // Dispose also releases the ad choices: the component is unbound and its placement id is empty
    // again.
    ad->dispose();
    EXPECT_FALSE(choices->bound());
    EXPECT_EQ(choices->placement_id(), "");
}

TEST_F(Native, HiddenViewsLogNoImpressionUnlessTheNetworkCountsOne) {
    auto ad = native_ad();
    // Replaces the fixture's callbacks after load was called but before its answer. The new loaded
    // handler registers the views without recording an event, and the media handler records
    // without showing the content, so media is the only event.
    ad->set_callbacks([&] {
        fb::NativeAdCallbacks c = native(common(), "");
        c.loaded = [&] { ad->register_view_for_interaction(media, icon, cta); };
        return c;
    }());
    world.run_for(3);
    EXPECT_EQ(events, Events{"media"}) << "the panel never showed its content";
    panel->set_active(false);
    // The views are now active themselves, but their parent is not, and that is enough to hold the
    // impression back.
    show_content(true);
    world.run_for(1);
    EXPECT_EQ(events, Events{"media"}) << "views under an inactive panel are not on screen";
    // The network's own count ignores whether the views are visible; its event still waits for the
    // next tick.
    EXPECT_TRUE(ad->simulate_impression());
    world.tick();
    EXPECT_EQ(events, (Events{"media", "impression"}));
}

TEST_F(Native, WithheldMediaOrADisposedAdNeverShows) {
    struct Case {
        bool media_comes;
        bool dispose_after_load;
        Events events;
    } cases[] = {
        {false, false, {"loaded"}},
        {true, true, {"loaded"}},
        {true, false, {"loaded", "media", "impression"}},
    };
    for (const Case& c : cases) {
        events.clear();
        show_content(false);
        // The withheld result does not carry over: the third case expects media without anything
        // being reset.
        if (!c.media_comes) runtime().force_next_media(false);
        auto ad = native_ad();
        world.run_for(0.6);
        // At 0.6 seconds loaded has been reported and media has not, so disposing here cuts the
        // sequence between the two.
        if (c.dispose_after_load) ad->dispose();
        world.run_for(2);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(Native, InteractionAndAdChoicesNeedALoadedAd) {
    auto ad = std::make_unique<fb::NativeAd>(world, "native-1");
    ad->register_game_object(panel);
    // Before the load, actions answer false, while texts and views read as empty or null.
    EXPECT_FALSE(ad->register_view_for_interaction(media, icon, cta));
    EXPECT_FALSE(ad->bind_ad_choices(choices));
    EXPECT_FALSE(ad->simulate_click());
    EXPECT_FALSE(ad->simulate_impression());
    EXPECT_EQ(ad->advertiser_name(), "");
    EXPECT_EQ(ad->interaction_views().icon_view, nullptr);
    EXPECT_FALSE(choices->bound());
    ad->load();
    world.run_for(0.6);
    EXPECT_TRUE(ad->bind_ad_choices(choices));
    EXPECT_FALSE(ad->bind_ad_choices(nullptr));
    EXPECT_FALSE(ad->simulate_click()) << "no views registered to tap";
    // One view is enough to register; the other two may be null.
    EXPECT_TRUE(ad->register_view_for_interaction(nullptr, icon, nullptr));
    world.destroy(icon);
    world.flush();
    EXPECT_EQ(ad->interaction_views().icon_view, nullptr) << "destroyed views read as null";
}

TEST_F(Native, NativeBannerRegistersIconAndButtonOnly) {
    auto ad = std::make_unique<fb::NativeBannerAd>(world, "strip-1");
    ad->register_game_object(panel);
    ad->set_callbacks(native(common(), ""));
    ad->load();
    world.run_for(0.6);
    // This kind takes no media view, yet it still reports media once its assets are there.
    EXPECT_TRUE(ad->register_view_for_interaction(icon, cta));
    EXPECT_TRUE(ad->bind_ad_choices(choices));
    for (const std::string& text :
         {ad->advertiser_name(), ad->sponsored_label(), ad->call_to_action()})
        EXPECT_FALSE(text.empty());
    // These callbacks only record events, so the test has to activate the views itself before an
    // impression can follow.
    show_content(true);
    world.run_for(1);
    EXPECT_EQ(events, (Events{"loaded", "media", "impression"}));
    // The panel it was registered with still exists, but registration does not keep an ad that is
    // neither loading nor on screen.
    ad.reset();
    EXPECT_FALSE(choices->bound()) << "the ad is gone with its handle";
    auto c = calls();
    EXPECT_EQ(c.front(), "createNativeBannerAd strip-1");
    EXPECT_NE(
        std::find(c.begin(), c.end(), "registerViewForInteractionNativeBannerAd strip-1 icon cta"),
        c.end());
    EXPECT_NE(std::find(c.begin(), c.end(), "bindAdChoicesNativeBannerAd strip-1 choices"),
              c.end());
    EXPECT_NE(std::find(c.begin(), c.end(), "readNativeBannerAd strip-1 sponsored_label"), c.end());
}

TEST_F(Native, AdChoicesIsASceneComponent) {
    fb::register_audience_types();
    // The second call checks that registering the types again is accepted.
    fb::register_audience_types();
    auto roots =
        world.build(engine::Json::parse(
                        R"([{"name": "choices2", "components": [{"type": "AudienceAdChoices"}]}])"),
                    "inline");
    // Stops the test here if the build failed, since the next line indexes the first root.
    ASSERT_EQ(roots.size(), 1u) << world.last_error();
    EXPECT_NE(roots[0]->get_component<fb::AdChoices>(), nullptr);
}

}  // namespace
}  // namespace audience_test
