/*
 * Drives the native banner strip through a simulated ad world and checks what it asks of the
 * Audience Network and what it puts on screen. Each test places a strip, moves the simulated clock
 * with w.run or w.frames, then reads the SDK journal, the log and the strip's own flags. Network
 * answers are forced before the strip is placed, because placing it can already send the first
 * request. Loops reuse one world, so each case removes its strip before the next begins.
 */
#include "native_rig.hpp"

namespace nativetest {
namespace {

using NativeStrip = NativeRig;

TEST_F(NativeStrip, FailuresWalkTheThreeIdentifiersSilentlyAndTheNextShowingStartsAgain) {
    // With two failures strip-1 and strip-2 are used up and strip-3 fills, so three identifiers
    // are asked for and the strip shows. A third failure leaves nothing to ask for and the content
    // stays hidden.
    struct Case {
        int failures;
        Strings asked;
        bool shown;
    } cases[] = {
        {0, {"strip-1"}, true},
        {1, {"strip-1", "strip-2"}, true},
        {2, {"strip-1", "strip-2", "strip-3"}, true},
        {3, {"strip-1", "strip-2", "strip-3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        w.journal().clear();
        log->clear();
        fail_next_fb_loads(c.failures);
        auto* s = strip();
        w.run(2);
        EXPECT_EQ(fb_ids("createNativeBannerAd"), c.asked);
        EXPECT_EQ(fb_ids("loadNativeBannerAd"), c.asked);
        EXPECT_EQ(content_shown(*s), c.shown);
        // The message is streamed only when the expectation fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(log->lines().empty()) << log->lines().front();

        s->set_enabled(false);
        // Cleared between hiding and showing, so that the check below sees only what the second
        // showing asks for.
        w.journal().clear();
        s->set_enabled(true);
        EXPECT_EQ(fb_ids("createNativeBannerAd"), Strings{"strip-1"});
        EXPECT_FALSE(s->first_ids_checked);
        EXPECT_FALSE(s->second_ids_checked);
        remove(s);
    }
}

TEST_F(NativeStrip, ContentShowsOnlyOnceTheMediaHasDownloaded) {
    for (bool media_comes : {true, false}) {
        SCOPED_TRACE(media_comes ? "media comes" : "media never comes");
        if (!media_comes) fb_runtime().force_next_media(false);
        auto* s = strip();
        EXPECT_TRUE(content_hidden(*s));
        EXPECT_EQ(background_alpha(*s), 0.0f);

        w.run(0.1);  // loaded; the media follows 0.3 s later
        // An assertion that stops the test, because the next line dereferences the ad.
        ASSERT_TRUE(s->native_banner_ad && s->native_banner_ad->loaded());
        auto& ad = *s->native_banner_ad;
        EXPECT_EQ(s->advertiser_name->text, ad.advertiser_name());
        EXPECT_EQ(s->sponsored->text, ad.sponsored_label());
        EXPECT_EQ(ads::native_button_label(s->call_to_action_button.get())->text,
                  ad.call_to_action());
        EXPECT_FALSE(s->advertiser_name->text.empty());
        auto views = ad.interaction_views();
        EXPECT_EQ(views.icon_view, s->icon_image.get());
        EXPECT_EQ(views.call_to_action, &s->call_to_action_button->game_object());
        EXPECT_EQ(s->ad_choices->placement_id(), "strip-1");
        EXPECT_TRUE(content_hidden(*s)) << "loaded alone shows nothing";

        w.run(1);
        EXPECT_TRUE(media_comes ? content_shown(*s) : content_hidden(*s));
        EXPECT_FLOAT_EQ(background_alpha(*s), media_comes ? kShownAlpha : 0.0f);
        // The flag follows the media, not the load: an ad that loaded but got no media leaves it
        // false.
        EXPECT_EQ(s->dispose_check, media_comes);
        remove(s);
    }
}

TEST_F(NativeStrip, OnlyAnAdWhoseMediaHasDownloadedIsDisposed) {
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
        auto* s = strip();
        // Long enough for the load and for the media that follows 0.3 s after it.
        w.run(0.6);
        ASSERT_EQ(s->dispose_check, c.media);
        const std::size_t disposed = c.media ? 1u : 0u;
        if (c.destroy) {
            remove(s);
            EXPECT_EQ(log->count("NativeBannerAdTest was destroyed!"), 1u);
            EXPECT_EQ(fb_count("disposeNativeBannerAd"), disposed);
            continue;
        }
        // The dispose comes with the hiding, if it comes at all. Showing again replaces the held
        // ad without another dispose, so an ad without media is dropped with a count of zero.
        s->game_object().set_active(false);
        EXPECT_EQ(fb_count("disposeNativeBannerAd"), disposed);
        s->game_object().set_active(true);
        EXPECT_EQ(fb_count("createNativeBannerAd"), 2u) << "the next showing replaces the held ad";
        EXPECT_EQ(fb_count("disposeNativeBannerAd"), disposed);
        w.run(0.1);  // the replacement loads before the next case forces an outcome
        remove(s);
    }
}

TEST_F(NativeStrip, WithAdsRemovedNothingIsRequested) {
    config.ads_removed_by_purchase = true;
    auto* s = strip();
    w.run(1);
    EXPECT_TRUE(w.journal().for_network(fb::kNetwork).empty());
    EXPECT_TRUE(content_hidden(*s));
    EXPECT_EQ(background_alpha(*s), 0.0f);
}

TEST_F(NativeStrip, AFailureThatArrivesAfterTheStripHidAsksForNothing) {
    // With half a second of latency the failure is still on its way when the strip is disabled.
    // The one-second run then delivers it, and a create count of one shows that strip-2 was not
    // asked for.
    fb_latency(0.5);
    fail_next_fb_loads(1);
    auto* s = strip();
    s->set_enabled(false);
    w.run(1);
    EXPECT_EQ(fb_count("createNativeBannerAd"), 1u);
    EXPECT_FALSE(s->first_ids_checked);
}

TEST_F(NativeStrip, AStripShownBeforeItsDocumentsAreReadAsksOnceTheyAre) {
    config.audience_native_banner_id.clear();
    config.audience_native_banner_id_2.clear();
    config.audience_native_banner_id_3.clear();
    auto* s = strip();
    w.run(1);
    EXPECT_EQ(fb_count("createNativeBannerAd"), 0u) << "no identifier has been read yet";

    config.audience_native_banner_id = "strip-1";
    // One frame is enough, with no hiding and showing in between. The journal was not cleared, so
    // the single entry also proves that nothing was sent earlier.
    w.frames(1);
    EXPECT_EQ(fb_ids("createNativeBannerAd"), Strings{"strip-1"});
    w.run(1);
    EXPECT_TRUE(content_shown(*s));
    remove(s);

    // Once the chain is over an empty identifier is asked for as it stands, so that the run
    // report names it; a chain that stopped on an error counts as over too.
    for (bool by_error : {false, true}) {
        SCOPED_TRACE(by_error ? "chain stopped" : "chain complete");
        w.journal().clear();
        config.audience_native_banner_id.clear();
        // Only one of the two conditions holds in each round, so either must be enough by itself
        // to end the wait.
        config.chain_error = by_error ? "not found: Data.xml" : "";
        config.ads_caller_made = !by_error;
        auto* again = strip();
        w.run(1);
        // The second and third identifiers are still empty from the top of the test, so each
        // failed request leads to another empty one until all three are spent.
        EXPECT_EQ(fb_ids("createNativeBannerAd"), (Strings{"", "", ""}));
        remove(again);
    }
}

}  // namespace
}  // namespace nativetest
