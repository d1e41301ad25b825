/*
 * Checks the native ad panel over a whole showing: the walk through its three identifiers, the
 * fallback to the AdMob rectangle and stand-by objects, the reveal when media arrives, and the
 * disposal of the ad. Tests force network answers first, then place a panel, which can send its
 * request at once, and move the clock to a chosen point between load, media and impression. What
 * happened is read from the two SDK journals, the log and the panel's flags. Several tests hide
 * and show the same panel, by component or by object, since each showing must start afresh.
 */
#include "native_rig.hpp"

namespace nativetest {
namespace {

using NativePanel = NativeRig;

TEST_F(NativePanel, EachPlacementWalksItsThreeIdentifiersInOrderThenFallsBack) {
    for (const auto& c : kPlacements) {
        SCOPED_TRACE(c.name);
        w.journal().clear();
        log->clear();
        // Three failures use up the chain: NativeMain asks for NativeMain-1, NativeMain-2 and
        // NativeMain-3, and the third failure starts the fallback. No AdMob caller exists in this
        // test, so the stand-by objects have to turn on.
        fail_next_fb_loads(3);
        auto* p = panel(c.place);
        w.run(1);
        const std::string n = c.name;
        EXPECT_EQ(fb_ids("createNativeAd"), (Strings{n + "-1", n + "-2", n + "-3"}));
        // Equal lists mean that each ad created was also loaded, in the same order.
        EXPECT_EQ(fb_ids("loadNativeAd"), fb_ids("createNativeAd"));
        EXPECT_EQ(log->count("nativeadfailedwith-No fill"), 3u);
        EXPECT_TRUE(adicon->active_self());
        EXPECT_TRUE(baner->active_self());
        EXPECT_TRUE(content_hidden(*p));
        remove(p);
        EXPECT_FALSE(adicon->active_self()) << "the panel takes its stand-by objects down with it";
        EXPECT_FALSE(baner->active_self());
    }
}

TEST_F(NativePanel, ASwitchSendsOnlyItsOwnPlacementToTheRectangle) {
    for (const auto& on : kPlacements) {
        SCOPED_TRACE(on.name);
        w.journal().clear();
        // Only one switch is on per round. It is put back below, or the following rounds would
        // send two placements to the rectangle.
        config.*on.to_rectangle = true;
        std::vector<ads::AudienceNativeAds*> panels;
        Strings asked;
        for (const auto& c : kPlacements) {
            panels.push_back(panel(c.place, false));
            // Both loops take references into the same table, so comparing addresses is enough to
            // recognise the placement whose switch is on.
            if (&c != &on) asked.push_back(std::string(c.name) + "-1");
        }
        // The clock has not moved, so no answer has arrived and each remaining placement has asked
        // for its first identifier alone: five entries in table order.
        EXPECT_EQ(fb_ids("createNativeAd"), asked);
        config.*on.to_rectangle = false;
        for (auto* p : panels) remove(p);
    }
}

TEST_F(NativePanel, FallbackShowsAReadyRectangleOrRequestsOneAndTurnsOnTheStandByObjects) {
    // Shows and requests exclude each other. A ready rectangle is shown and covers for the ad,
    // while a missing one is requested and the stand-by objects fill the gap.
    struct Case {
        const char* what;
        bool by_switch;  // else by three failures
        bool rectangle_ready;
        std::size_t shows, requests;
        bool stand_by;
    } cases[] = {
        {"switch, rectangle ready", true, true, 1, 0, false},
        {"switch, no rectangle", true, false, 0, 1, true},
        {"third failure, rectangle ready", false, true, 1, 0, false},
        {"third failure, no rectangle", false, false, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made before the journal is cleared, so that the caller's own first loadBanner does not
        // count among the panel's requests.
        auto* admob = caller(c.rectangle_ready);
        // Assigned in each case, not only set, so the switch goes off again for the two cases that
        // must reach the fallback through failures.
        config.native_pause_enabled = c.by_switch;
        if (!c.by_switch) fail_next_fb_loads(3);
        w.journal().clear();
        auto* p = panel(NativePlacement::Pause);
        w.run(1);
        EXPECT_EQ(fb_count("createNativeAd"), c.by_switch ? 0u : 3u);
        EXPECT_EQ(rectangle("showBanner"), c.shows);
        EXPECT_EQ(rectangle("loadBanner"), c.requests);
        EXPECT_TRUE(admob_of(admob)->rectangle_ready) << "a requested rectangle arrives hidden";
        EXPECT_EQ(adicon->active_self(), c.stand_by);
        EXPECT_EQ(baner->active_self(), c.stand_by);

        // Hiding and then destroying the panel each take the rectangle down.
        const std::size_t hides = rectangle("hideBanner");
        p->set_enabled(false);
        EXPECT_EQ(rectangle("hideBanner"), hides + 1);
        remove(p);
        EXPECT_EQ(rectangle("hideBanner"), hides + 2);
        remove(admob);
    }
}

TEST_F(NativePanel, TheFirstScenesMainPanelLoadsANativeAdWhateverItsSwitchSays) {
    struct Case {
        const char* scene;
        NativePlacement place;
        bool native;
    } cases[] = {
        {"First", NativePlacement::NativeMain, true},
        {"Second", NativePlacement::NativeMain, false},
        {"First", NativePlacement::Loading, false},
    };
    // With all six switches on, a native request can come only from the exception under test. It
    // needs both the scene at position 0 and the NativeMain placement; the other two cases each
    // lack one of these.
    for (const auto& p : kPlacements) config.*p.to_rectangle = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(static_cast<int>(c.place)));
        // Must come before the panel is placed, because it also points screen and adicon at the
        // objects of the new scene.
        open_scene(c.scene);
        w.journal().clear();
        panel(c.place);
        EXPECT_EQ(fb_count("createNativeAd"), c.native ? 1u : 0u);
        EXPECT_EQ(adicon->active_self(), !c.native);
    }
}

TEST_F(NativePanel, ContentShowsOnlyOnceTheMediaHasDownloaded) {
    for (bool media_comes : {true, false}) {
        SCOPED_TRACE(media_comes ? "media comes" : "media never comes");
        w.journal().clear();
        log->clear();
        if (!media_comes) fb_runtime().force_next_media(false);
        auto* p = panel(NativePlacement::NativeMain);
        EXPECT_TRUE(p->was_active);
        EXPECT_TRUE(content_hidden(*p));
        EXPECT_EQ(background_alpha(*p), 0.0f);
        // Four entries exist before the clock moves. The checks below rely on their order: the
        // registration is at index 1 and the list of callbacks at index 2.
        EXPECT_EQ(w.journal().for_network(fb::kNetwork).size(), 4u);
        EXPECT_EQ(fb_ids("registerNativeAd"), Strings{"NativeMain-1"});
        EXPECT_EQ(w.journal().for_network(fb::kNetwork)[1].args.back(), "NativePanel")
            << "registered with the panel";
        EXPECT_EQ(w.journal().for_network(fb::kNetwork)[2].args,
                  (Strings{"NativeMain-1", "loaded", "failed", "impression_logged", "clicked",
                           "media_downloaded"}));

        w.run(0.1);  // loaded; the media follows 0.3 s later
        // Stops the test if there is no loaded ad, because the next line dereferences it.
        ASSERT_TRUE(p->native_ad && p->native_ad->loaded());
        auto& ad = *p->native_ad;
        EXPECT_EQ(p->advertiser_name->text, ad.advertiser_name());
        EXPECT_EQ(p->social_context->text, ad.social_context());
        EXPECT_EQ(p->body->text, ad.body());
        EXPECT_EQ(p->sponsored->text, ad.sponsored_label());
        EXPECT_EQ(ads::native_button_label(p->call_to_action_button.get())->text,
                  ad.call_to_action());
        EXPECT_FALSE(p->advertiser_name->text.empty());
        auto views = ad.interaction_views();
        EXPECT_EQ(views.media_view, p->media_view.get());
        EXPECT_EQ(views.icon_view, p->icon_image.get());
        EXPECT_EQ(views.call_to_action, &p->call_to_action_button->game_object());
        EXPECT_EQ(p->ad_choices->placement_id(), "NativeMain-1");
        EXPECT_TRUE(content_hidden(*p)) << "loaded alone shows nothing";
        EXPECT_EQ(background_alpha(*p), 0.0f);
        // Loading does not make the ad due for disposal; the flag is set only when media arrives,
        // as checked after the next run.
        EXPECT_FALSE(p->dispose_check);

        w.run(1);
        EXPECT_TRUE(media_comes ? content_shown(*p) : content_hidden(*p));
        EXPECT_FLOAT_EQ(background_alpha(*p), media_comes ? kShownAlpha : 0.0f);
        EXPECT_EQ(p->dispose_check, media_comes);
        EXPECT_EQ(log->count("Native ad media downloaded"), media_comes ? 1u : 0u);
        EXPECT_EQ(log->count("impressionlog"), media_comes ? 1u : 0u)
            << "the shown views count an impression";
        EXPECT_EQ(fb_count("disposeNativeAd"), 0u) << "an enabled panel keeps its ad";
        EXPECT_TRUE(p->sponsored->game_object().active_self()) << "filled, never switched";
        // Neither this view nor the sponsored label is in content_of for a panel, so both are on
        // even when the content is hidden.
        EXPECT_TRUE(p->ad_choices->game_object().active_self());
        remove(p);
    }
}

TEST_F(NativePanel, MediaHidesARectangleThatIsUpBeforeTheContentShows) {
    caller(true);
    // The switch sends the Exit panel straight to the rectangle that the caller has ready, which
    // puts it on screen for the second panel to take down.
    config.native_exit_enabled = true;
    panel(NativePlacement::Exit, false);
    EXPECT_EQ(rectangle("showBanner"), 1u);
    w.journal().clear();
    auto* p = panel(NativePlacement::NativeMain, false);
    w.run(0.1);
    EXPECT_EQ(rectangle("hideBanner"), 0u) << "loaded alone leaves the rectangle up";
    // Half a second has now passed in all, which is beyond the media's arrival 0.3 s after the
    // load.
    w.run(0.4);
    EXPECT_EQ(rectangle("hideBanner"), 1u);
    EXPECT_TRUE(content_shown(*p));
}

TEST_F(NativePanel, HidingEndsTheShowingAndTheNextStartsFromTheFirstIdentifier) {
    // One, two and three failures leave the chain at its second identifier, its third and the
    // fallback, so the reset is tried from each later position.
    struct Case {
        int failures;
        bool hide_object;  // else the component alone is disabled
    } cases[] = {{1, false}, {2, true}, {3, false}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.failures) + (c.hide_object ? " object" : " component"));
        fail_next_fb_loads(c.failures);
        auto* p = panel(NativePlacement::Loading);
        // Long enough for three failures in a row, yet shorter than the 0.3 s the media takes, so
        // no content has been shown when the panel is hidden.
        w.run(0.2);
        EXPECT_EQ(adicon->active_self(), c.failures == 3);
        // Switching off the component and switching off its object must end the showing in the
        // same way, so the checks below are shared by both.
        auto show = [&](bool on) {
            if (c.hide_object)
                p->game_object().set_active(on);
            else
                p->set_enabled(on);
        };
        show(false);
        EXPECT_FALSE(p->was_active);
        EXPECT_FALSE(adicon->active_self());
        EXPECT_FALSE(baner->active_self());
        // Drops the first showing's requests, so that Loading-1 below can come only from the
        // second one.
        w.journal().clear();
        show(true);
        EXPECT_EQ(fb_ids("createNativeAd"), Strings{"Loading-1"});
        EXPECT_FALSE(p->first_ids_checked);
        EXPECT_FALSE(p->second_ids_checked);
        EXPECT_TRUE(content_hidden(*p));
        remove(p);
    }
}

TEST_F(NativePanel, OnlyAnAdWhoseMediaHasDownloadedIsDisposed) {
    struct Case {
        const char* what;
        bool media;
        bool destroy;  // else disabled
    } cases[] = {
        {"hidden after its media", true, false},
        {"hidden before its media", false, false},
        {"destroyed after its media", true, true},
        {"destroyed before its media", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.journal().clear();
        log->clear();
        if (!c.media) fb_runtime().force_next_media(false);
        auto* p = panel(NativePlacement::Success);
        // Covers the load and the media 0.3 s later, so the flag is settled before the panel is
        // hidden or destroyed.
        w.run(0.6);
        ASSERT_EQ(p->dispose_check, c.media);
        // One dispose is expected if the media came and none if it did not, whether the panel is
        // hidden or destroyed.
        const std::size_t disposed = c.media ? 1u : 0u;
        if (c.destroy) {
            remove(p);
            EXPECT_EQ(log->count("NativeAdTest was destroyed!"), 1u);
            EXPECT_EQ(fb_count("disposeNativeAd"), disposed);
            continue;
        }
        p->set_enabled(false);
        // Hiding uses up the flag, so showing the panel again does not dispose of the same ad a
        // second time and the count below stays as it was.
        EXPECT_FALSE(p->dispose_check);
        EXPECT_EQ(fb_count("disposeNativeAd"), disposed);
        p->set_enabled(true);
        EXPECT_EQ(fb_count("createNativeAd"), 2u) << "the next showing replaces the held ad";
        EXPECT_EQ(fb_count("disposeNativeAd"), disposed);
        w.run(0.1);  // the replacement loads before the next case forces an outcome
        remove(p);
    }
}

TEST_F(NativePanel, MediaThatArrivesWhileHiddenIsDisposedAtItsImpressionOrTheNextShowing) {
    // With only the component disabled the views stay on screen, so the late media still brings an
    // impression, and the ad is disposed of then. With the object hidden there is no impression,
    // and the dispose waits for the next showing.
    struct Case {
        bool hide_object;  // the views go off screen with it: no impression
        std::size_t impressions;
        std::size_t disposed_while_hidden;
    } cases[] = {{false, 1, 1}, {true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hide_object ? "object hidden" : "component disabled");
        w.journal().clear();
        log->clear();
        auto* p = panel(NativePlacement::Pause);
        // Stops between the load and the media, so that the media arrives after the panel has been
        // hidden.
        w.run(0.1);
        if (c.hide_object)
            p->game_object().set_active(false);
        else
            p->set_enabled(false);
        w.run(1);
        EXPECT_EQ(log->count("Native ad media downloaded"), 1u);
        EXPECT_EQ(log->count("impressionlog"), c.impressions);
        EXPECT_EQ(fb_count("disposeNativeAd"), c.disposed_while_hidden);
        // The flag stays set exactly while a dispose is still owed.
        EXPECT_EQ(p->dispose_check, c.disposed_while_hidden == 0);
        if (c.hide_object)
            p->game_object().set_active(true);
        else
            p->set_enabled(true);
        // By now both cases have disposed of the first ad once: one did so while hidden, the other
        // on being shown again. The second ad is not yet in the list.
        EXPECT_EQ(fb_ids("disposeNativeAd"), Strings{"Pause-1"});
        EXPECT_EQ(fb_count("createNativeAd"), 2u);
        remove(p);
    }
}

TEST_F(NativePanel, WithAdsRemovedThePanelStaysEmpty) {
    config.ads_removed_by_purchase = true;
    for (bool switch_on : {false, true}) {
        SCOPED_TRACE(switch_on ? "switch on" : "switch off");
        // With the switch on the panel would normally fall back, so the two rounds show that
        // neither the native request nor the fallback happens once ads are removed.
        config.native_fail_enabled = switch_on;
        auto* p = panel(NativePlacement::Fail);
        w.run(1);
        EXPECT_TRUE(w.journal().for_network(fb::kNetwork).empty());
        // The showing still counts as begun, although nothing was requested.
        EXPECT_TRUE(p->was_active);
        EXPECT_TRUE(content_hidden(*p));
        EXPECT_EQ(background_alpha(*p), 0.0f);
        EXPECT_FALSE(adicon->active_self());
        EXPECT_FALSE(baner->active_self());
        remove(p);
    }
}

TEST_F(NativePanel, TheSecondStandByObjectComesOnlyAfterTheFirst) {
    // The last case gives only the second object, and it stays off: without the first one the
    // panel does not get as far as switching it on.
    struct Case {
        bool icon_set, baner_set;
        bool icon_on, baner_on;
    } cases[] = {{true, true, true, true}, {true, false, true, false}, {false, true, false, false}};
    // Sends the panel to the fallback while it is being placed, so the objects can be checked
    // without moving the clock.
    config.native_success_enabled = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.icon_set) + std::to_string(c.baner_set));
        // Called directly because the panel helper can pass only both objects or neither.
        auto* p = ads::AudienceNativeAds::place(world, screen, NativePlacement::Success,
                                                c.icon_set ? adicon : nullptr,
                                                c.baner_set ? baner : nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(adicon->active_self(), c.icon_on);
        EXPECT_EQ(baner->active_self(), c.baner_on);
        remove(p);
    }
}

TEST_F(NativePanel, AnEmptyIdentifierGoesToTheNetworkAndItsFailureMovesTheChainOn) {
    config.audience_native_fail_id.clear();
    auto* p = panel(NativePlacement::Fail);
    w.run(1);
    // The list ends at Fail-2 because that load fills. The empty identifier counts as one failure,
    // which is why only the first of the two flags is set below.
    EXPECT_EQ(fb_ids("createNativeAd"), (Strings{"", "Fail-2"}));
    EXPECT_EQ(log->count(std::string("nativeadfailedwith-") + fb::kEmptyPlacementError), 1u);
    EXPECT_TRUE(p->first_ids_checked);
    EXPECT_FALSE(p->second_ids_checked);
    EXPECT_TRUE(content_shown(*p));
}

TEST_F(NativePanel, AnswersForAnEndedShowingOrAReplacedAdChangeNothing) {
    // Keeps answers on their way for half a second, which gives each part below time to hide, show
    // or destroy the panel before they arrive.
    fb_latency(0.5);

    // Hidden before its failure arrives: the chain does not go on behind the screen.
    fail_next_fb_loads(1);
    auto* hidden = panel(NativePlacement::Exit);
    hidden->set_enabled(false);
    w.run(1);
    // The late failure is still logged; what it must not do is move the chain or turn on the
    // stand-by objects.
    EXPECT_EQ(log->count("nativeadfailedwith-No fill"), 1u);
    EXPECT_EQ(fb_count("createNativeAd"), 1u);
    EXPECT_FALSE(hidden->first_ids_checked);
    EXPECT_FALSE(adicon->active_self());
    remove(hidden);

    // Shown again before the first ad failed: that failure belongs to an ad no longer held.
    w.journal().clear();
    fail_next_fb_loads(1);
    auto* again = panel(NativePlacement::Exit);
    again->set_enabled(false);
    again->set_enabled(true);
    // The forced failure goes to the first ad. The second fills after 0.5 s and its media follows
    // 0.3 s later, so 1.5 s covers both.
    w.run(1.5);
    EXPECT_EQ(fb_ids("createNativeAd"), (Strings{"Exit-1", "Exit-1"}));
    EXPECT_FALSE(again->first_ids_checked);
    EXPECT_TRUE(content_shown(*again));
    remove(again);

    // The panel goes while its object stays: the load carries on and finds nobody.
    w.journal().clear();
    log->clear();
    auto* gone = panel(NativePlacement::Exit);
    // Taken before the destruction, because the panel pointer must not be used afterwards.
    auto* object = &gone->game_object();
    // Destroys the component alone; the remove helper would take the object and its MediaView as
    // well.
    world.destroy(gone);
    world.flush();
    w.run(1.5);
    EXPECT_EQ(log->count("NativeAdTest was destroyed!"), 1u);
    EXPECT_EQ(fb_count("registerViewForInteractionNativeAd"), 0u);
    EXPECT_FALSE(object->find_child("MediaView")->active_self());
}

TEST_F(NativePanel, SceneDataWiresAPanelByIdsAndNamesItsPlacement) {
    // The panel starts inactive, so nothing loads while its data is checked. NativeBaner is left
    // out on purpose, to see it dumped as null.
    auto roots = world.build(engine::Json::parse(R"([{"name": "ExitDialog", "children": [
        {"id": "icon", "name": "Icon", "active": false},
        {"id": "panel", "name": "Panel", "active": false, "components": [
            {"type": "Image"}, {"type": "AdsFBNativeADs", "nAd_Place": "Exit", "Adicon": "icon"}]}]}])"),
                             "inline");
    ASSERT_EQ(roots.size(), 1u) << world.last_error();
    auto* object = roots[0]->find_child("Panel");
    auto* p = object->get_component<ads::AudienceNativeAds>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->native_place, NativePlacement::Exit);
    EXPECT_EQ(p->cross_promotion_icon.get(), roots[0]->find_child("Icon"));
    // The dump gives back the placement's name and the icon's id, the same forms the scene data
    // used.
    auto dump = engine::dump_component(*p);
    EXPECT_EQ(dump["nAd_Place"], "Exit");
    EXPECT_EQ(dump["Adicon"], "icon");
    EXPECT_TRUE(dump["NativeBaner"].is_null());

    // A panel without content elements still walks its chain.
    object->set_active(true);
    w.run(1);
    EXPECT_EQ(fb_ids("createNativeAd"), Strings{"Exit-1"});
    EXPECT_EQ(log->count("Native ad media downloaded"), 1u);

    // The stand-by object goes first: the panel no longer reaches it.
    world.destroy(roots[0]->find_child("Icon"));
    world.flush();
    // The reference reads as null once the flush has destroyed the icon, so the hide on the next
    // line runs with no icon left to switch off.
    EXPECT_EQ(p->cross_promotion_icon.get(), nullptr);
    object->set_active(false);

    // An unknown placement name, the number 6 and an id that no object carries each make the whole
    // build fail: no roots are returned, and the error names the component type.
    for (const char* bad :
         {R"("nAd_Place": "Lobby")", R"("nAd_Place": 6)", R"("Adicon": "nowhere")"}) {
        SCOPED_TRACE(bad);
        auto none = world.build(
            engine::Json::parse(
                std::string(R"([{"name": "P", "components": [{"type": "AdsFBNativeADs", )") + bad +
                "}]}]"),
            "inline");
        EXPECT_TRUE(none.empty());
        EXPECT_NE(world.last_error().find("AdsFBNativeADs."), std::string::npos)
            << world.last_error();
    }
}

TEST_F(NativePanel, TheTemplatesComeWiredAndWaitToBePlaced) {
    // Instantiated directly, not through place(), so that the object is seen as the template
    // leaves it: inactive and without a request.
    auto* root = world.instantiate(ads::AudienceNativeAds::kPrefab, screen);
    ASSERT_NE(root, nullptr) << world.last_error();
    EXPECT_FALSE(root->active_self()) << "nothing loads before a screen sets the placement";
    auto* p = root->get_component<ads::AudienceNativeAds>();
    ASSERT_NE(p, nullptr);
    // Having this root as parent proves that the references point into this copy of the template.
    for (auto* o : content_of(*p)) EXPECT_EQ(o->parent(), root);
    EXPECT_NE(p->sponsored.get(), nullptr);
    EXPECT_NE(p->ad_choices.get(), nullptr);
    EXPECT_NE(ads::native_button_label(p->call_to_action_button.get()), nullptr);
    EXPECT_NE(root->get_component<ui::Image>(), nullptr);

    auto* strip_root = world.instantiate(ads::AudienceNativeBanner::kPrefab, screen);
    ASSERT_NE(strip_root, nullptr) << world.last_error();
    EXPECT_FALSE(strip_root->active_self());
    auto* s = strip_root->get_component<ads::AudienceNativeBanner>();
    ASSERT_NE(s, nullptr);
    for (auto* o : content_of(*s)) EXPECT_EQ(o->parent(), strip_root);
    EXPECT_NE(s->ad_choices.get(), nullptr);
    EXPECT_NE(ads::native_button_label(s->call_to_action_button.get()), nullptr);
    EXPECT_NE(strip_root->get_component<ui::Image>(), nullptr);
    // Checked last, so it covers both templates: creating them must not reach the network.
    EXPECT_TRUE(w.journal().for_network(fb::kNetwork).empty());
}

}  // namespace
}  // namespace nativetest
