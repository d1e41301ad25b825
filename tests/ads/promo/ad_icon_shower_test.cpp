// The icon rotator on its ready-made template: the cycle and its hand-over pipeline, clicks,
// the cross button, the enabling gates, and icons read from the cache or downloaded.

#include "ads/promo/ad_icon_shower.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/sdk/ad_slot.hpp"
#include "promo_world.hpp"

namespace promotest {
namespace {

// Timing checks allow 1.5 frames, or 25 ms, since an event is only seen after the frame in which
// it happens.
constexpr double kFrame = 1.0 / 60.0;
const std::string kDetails = "market://details?id=";

class RotatorTest : public ::testing::Test {
  protected:
    PromoWorld w;
    PictureBook icons{"icons"};
    engine::GameObject* rotator = nullptr;

    // The icon catalogue of the first n promoted apps, all served by the publisher.
    std::vector<std::string> catalogue(std::size_t n, bool cached, bool walked) {
        std::vector<std::string> urls;
        for (std::size_t i = 0; i < n; ++i) {
            urls.push_back(w.url("icons", kIconApps[i]));
            w.serve("icons", kIconApps[i]);
            if (cached) w.cache("icons", kIconApps[i]);
        }
        w.config().icon_catalogue = urls;
        // Set even when nothing is put in the cache: this flag only opens the rotator's gate. With
        // cached false the gate is open but the files are absent, which forces a download; a test
        // that wants the gate shut resets the flag afterwards.
        w.config().icon_first_cached = true;
        // False makes the rotator start on the first entry; true makes it start on a random one.
        w.config().icon_list_walked = walked;
        return urls;
    }
    engine::GameObject* place() {
        // Instantiating also enables the rotator, and a cached icon loads within that enabling, so
        // configuration, cache and server must be set up before this call.
        rotator = w.world().instantiate("AdIconRotator");
        // EXPECT and not ASSERT, because a fatal gtest assertion needs a function that returns
        // void.
        EXPECT_TRUE(rotator) << w.world().last_error();
        return rotator;
    }
    ads::AdIconShower& shower() { return *rotator->get_component<ads::AdIconShower>(); }
    ui::Image* main_image() { return rotator->get_component<ui::Image>(); }
    engine::GameObject* child() { return rotator->child(0); }
    ui::Image* child_image() { return child()->get_component<ui::Image>(); }
    // The package an image shows on screen; "" when it shows nothing.
    std::string shown(ui::Image* image) {
        // An inactive object, a disabled image and an image without pixels all count as showing
        // nothing.
        if (!image->is_active_and_enabled() || !image->pixels()) return "";
        return icons.which(image->pixels().get());
    }
    // Whether the main image was given a picture since the last call. Decoded pictures are
    // shared from the device's cache, so the same icon loaded again is the same object: the
    // image is given a private copy to tell a new load from no load.
    bool main_loaded() {
        const bool loaded = main_image()->pixels() != marker_;
        if (main_image()->pixels())
            marker_ = std::make_shared<const ui::Texture>(*main_image()->pixels());
        else
            marker_ = nullptr;
        // Puts the private copy in place as the new baseline. The copy holds the same picture, so
        // shown() still names it. Tests call main_loaded() once and drop the answer to set this
        // baseline before they start counting.
        main_image()->set_pixels(marker_);
        return loaded;
    }
    // Counts the routines of the whole world, so 0 means that neither a cycle nor a load is left.
    std::size_t running() { return w.world().scheduler().running_count(); }

  private:
    std::shared_ptr<const ui::Texture> marker_;

  public:
    int hits(std::size_t app) { return w.server().hits(w.path("icons", kIconApps[app])); }
};

TEST_F(RotatorTest,
       FirstIconHoldsTwoCyclesThenEachDrawReachesTheMainImageVia58SecondCyclesWhilePaused) {
    catalogue(10, true,
              false);  // first icon cached, list not yet walked: starts on the first entry
    // With game time halted, any rotation seen below must be running on unscaled time.
    w.world().set_time_scale(0);
    place();
    const double t0 = w.world().time().unscaled_time;
    ASSERT_EQ(shown(main_image()), package("alpha")) << "a cached icon shows within the enabling";
    EXPECT_FALSE(child()->active_self());

    struct HandOver {
        double at;
        std::string main;
        std::string child_before;
    };
    std::vector<HandOver> handovers;
    double child_appeared = -1;
    main_loaded();
    while (w.world().time().unscaled_time - t0 < 30) {
        // Read before the frame is stepped, because the frame that hands the icon over may also
        // change the child image.
        const std::string child_before = child()->active_in_hierarchy() ? shown(child_image()) : "";
        w.frames(1);
        const double t = w.world().time().unscaled_time - t0;
        if (child_appeared < 0 && child()->active_in_hierarchy()) child_appeared = t;
        if (main_loaded()) {
            handovers.push_back({t, shown(main_image()), child_before});
        }
    }
    EXPECT_NEAR(child_appeared, 3.0, 1.5 * kFrame);
    // The window is 30 s: the fifth hand-over falls at 4.8 + 4 * 5.8 = 28.0 s and a sixth would
    // come at 33.8 s.
    ASSERT_EQ(handovers.size(), 5u);  // 4.8, 10.6, 16.4, 22.2, 28.0
    for (std::size_t k = 0; k < handovers.size(); ++k) {
        EXPECT_NEAR(handovers[k].at, 4.8 + 5.8 * static_cast<double>(k), 1.5 * kFrame)
            << "hand-over " << k;
        // The main image takes over exactly the icon the child image was showing.
        EXPECT_EQ(handovers[k].main, handovers[k].child_before) << "hand-over " << k;
        EXPECT_FALSE(handovers[k].main.empty());
    }
    // The starting icon feeds the hand-overs at 4.8 and 10.6 s. The first draw is made when the
    // first cycle ends at 5.8 s, goes to the child image in the cycle that starts at 11.6 s, and
    // reaches the main image 4.8 s later, at 16.4 s.
    EXPECT_EQ(handovers[0].main, package("alpha"));
    EXPECT_EQ(handovers[1].main, package("alpha"));
    EXPECT_NE(handovers[2].main, package("alpha")) << "the first draw avoids the icon it follows";
    EXPECT_EQ(w.world().time().time, 0.0) << "no game time passed: the rotation ran on real time";
    for (std::size_t i = 0; i < kIconApps.size(); ++i)
        EXPECT_EQ(hits(i), 0) << "every icon was cached";
}

// Clicks all through the rotation, so that the opened page is checked against the main image also
// while the child image is showing a different icon.
TEST_F(RotatorTest, ClickOpensTheStorePageOfTheIconOnTheMainImage) {
    catalogue(10, true, true);
    place();
    std::set<std::string> seen;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        w.frames(1);
        const std::string on_screen = shown(main_image());
        // A cycle of 5.8 s is 348 frames, which leaves 5 when divided by 7, so the clicks fall on
        // different points of each following cycle.
        if (on_screen.empty() || frame % 7 != 0) continue;
        seen.insert(on_screen);
        ASSERT_TRUE(ui::click_by_name(w.world(), "AdIconRotator"));
        ASSERT_EQ(w.opened().back(), kDetails + on_screen) << "at frame " << frame;
    }
    EXPECT_GE(seen.size(), 4u) << "the icons rotated";
}

TEST(RotatorDraws, ARepeatOfThePreviousDrawIsDrawnAgainAtMostFiveTimesInAll) {
    // One entry forces a repeat on every draw, two make repeats common, and ten make them rare.
    for (std::size_t n : {1u, 2u, 10u}) {
        int five_draws = 0;
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            PromoWorld w(ADGAME_CONTENT_DIR, seed);
            std::vector<std::string> list;
            for (std::size_t i = 0; i < n; ++i) {
                list.push_back(w.url("icons", kIconApps[i]));
                w.cache("icons", kIconApps[i]);
            }
            w.config().icon_catalogue = list;
            w.config().icon_first_cached = w.config().icon_list_walked = true;
            auto* rotator = w.world().instantiate("AdIconRotator");
            ASSERT_TRUE(rotator);
            auto& s = *rotator->get_component<ads::AdIconShower>();
            // The enabling has already chosen an icon, and this is the one that the next draw
            // tries to avoid.
            const std::string previous = s.next_child_icon_url;
            // Icon draws come from the ads' own stream, never the game's.
            auto& stream = w.world().service<sdk::AdNetworks>().random();
            // Drawn from a copy, so that looking at the game's next number does not itself advance
            // the game's stream.
            const std::uint64_t game_next = device::Random(w.device().random()).next_u64();
            // A copy taken just before the call under test: it yields the same numbers as the real
            // stream and serves to work out the expected icon.
            device::Random replay = stream;
            s.loadnextimage();
            int draws = 0;
            std::string drawn;
            // Draws until the icon differs from the previous one, but stops after the fifth draw
            // and keeps it even if it is a repeat. For previous alpha and draws alpha, alpha,
            // bravo the result is bravo after three draws. The upper bound of range() is
            // exclusive, so a single entry gives index 0 each time.
            do {
                drawn = list[static_cast<std::size_t>(replay.range(0, static_cast<int>(n)))];
                ++draws;
            } while (drawn == previous && draws < 5);
            EXPECT_EQ(s.next_child_icon_url, drawn) << "n " << n << " seed " << seed;
            // The two streams agree on their next number only if the rotator drew as often as the
            // replay did. This catches a surplus draw even where the chosen icon is right.
            EXPECT_EQ(replay.next_u64(), stream.next_u64())
                << "n " << n << " seed " << seed << ": the rotator drew " << draws << " times";
            EXPECT_EQ(w.device().random().next_u64(), game_next) << "the game's stream untouched";
            if (draws == 5) ++five_draws;
        }
        if (n == 1) {
            EXPECT_EQ(five_draws, 40) << "a one-entry list always takes all five draws";
        }
        // A fifth draw needs four repeats in a row, about 1 in 10,000 for ten entries. The seeds
        // are fixed, so the outcome does not vary between runs.
        if (n == 10) {
            EXPECT_EQ(five_draws, 0);
        }
    }
}

TEST_F(RotatorTest, OneEntryListShowsTheSameIconOnBothImagesInEveryCycle) {
    catalogue(1, true, true);
    place();
    int handovers = 0, frames_with_child = 0;
    main_loaded();
    // 40 s of frames: the seventh hand-over falls at 4.8 + 6 * 5.8 = 39.6 s, just inside.
    for (int frame = 0; frame < 40 * 60; ++frame) {
        w.frames(1);
        ASSERT_EQ(shown(main_image()), package("alpha")) << "at frame " << frame;
        if (main_loaded()) ++handovers;
        if (!child()->active_in_hierarchy()) continue;
        ++frames_with_child;
        ASSERT_EQ(shown(child_image()), package("alpha")) << "at frame " << frame;
    }
    EXPECT_EQ(handovers, 7) << "a hand-over every 5.8 s from 4.8 s on";
    EXPECT_GT(frames_with_child, 30 * 60);
}

// The rotator is built by hand here because the template has a child image. Lacking one, it still
// loads an icon at each enabling and still answers clicks, but starts no cycle.
TEST_F(RotatorTest, WithoutAChildOneIconIsShownAndNeverRotates) {
    catalogue(10, true, true);
    auto roots = w.world().build(engine::Json::parse(R"([
        {"id": "solo", "name": "SoloRotator", "components": [
          {"type": "Image"},
          {"type": "Button", "on_click": [{"target": "solo", "component": "AdIcon_Shower", "method": "on_Icon_Click"}]},
          {"type": "AdIcon_Shower"}]}])"),
                                 "inline");
    ASSERT_EQ(roots.size(), 1u) << w.world().last_error();
    rotator = roots[0];
    // Enablings, the third of which forces a cycle, and a long stretch after each.
    for (int enabling = 0; enabling < 4; ++enabling) {
        // The first pass uses the enabling done by build(); only the later passes switch the
        // object off and on.
        if (enabling > 0) {
            rotator->set_active(false);
            rotator->set_active(true);
        }
        const std::string on_screen = shown(main_image());
        ASSERT_FALSE(on_screen.empty()) << "enabling " << enabling;
        main_loaded();
        // 30 s is more than five full cycles, so a rotation would show up as a load.
        w.run(30);
        EXPECT_FALSE(main_loaded()) << "enabling " << enabling;
        ASSERT_TRUE(ui::click_by_name(w.world(), "SoloRotator"));
        EXPECT_EQ(w.opened().back(), kDetails + on_screen);
    }
    EXPECT_FALSE(shower().two_images);
    EXPECT_FALSE(shower().is_childimage);
}

TEST_F(RotatorTest, NothingIsLoadedBeforeTheFirstIconIsCached) {
    catalogue(3, false, false);
    // Overrides the true that catalogue() has just set. This has to be done before place(), since
    // the gate is read at the enabling.
    w.config().icon_first_cached = false;
    place();
    w.run(20);
    EXPECT_TRUE(rotator->active_self()) << "it stays in place";
    EXPECT_FALSE(main_image()->enabled());
    EXPECT_FALSE(main_image()->pixels());
    // No routine waits for the flag to change: the gate is not polled.
    EXPECT_EQ(running(), 0u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(hits(i), 0);
}

TEST(RotatorGates, ANotReadyCatalogueHidesTheRotatorUntilItIsEnabledAgain) {
    struct Case {
        const char* what;
        // spoil breaks one condition of an otherwise valid set-up and mend restores it, so each
        // row tests one gate by itself.
        std::function<void(PromoWorld&)> spoil, mend;
    };
    const std::vector<Case> cases = {
        {"no configuration controller",
         [](PromoWorld&) { ads::ReaderXMLController::instance = nullptr; },
         [](PromoWorld& w) { ads::ReaderXMLController::instance = &w.config(); }},
        {"ads removed", [](PromoWorld& w) { w.config().ads_removed_by_purchase = true; },
         [](PromoWorld& w) { w.config().ads_removed_by_purchase = false; }},
        {"configuration not read", [](PromoWorld& w) { w.config().is_parsing_done = false; },
         [](PromoWorld& w) { w.config().is_parsing_done = true; }},
        {"icons switched off", [](PromoWorld& w) { w.config().cross_promotion_enabled = false; },
         [](PromoWorld& w) { w.config().cross_promotion_enabled = true; }},
        {"empty icon list", [](PromoWorld& w) { w.config().icon_catalogue.clear(); },
         [](PromoWorld& w) { w.config().icon_catalogue = {w.url("icons", "alpha")}; }},
    };
    for (const auto& c : cases) {
        PromoWorld w;
        w.cache("icons", "alpha");
        w.config().icon_catalogue = {w.url("icons", "alpha")};
        w.config().icon_first_cached = true;
        c.spoil(w);
        auto* rotator = w.world().instantiate("AdIconRotator");
        ASSERT_TRUE(rotator) << c.what;
        EXPECT_FALSE(rotator->active_self()) << c.what;
        w.run(10);
        EXPECT_EQ(w.world().scheduler().running_count(), 0u) << c.what;
        c.mend(w);
        EXPECT_FALSE(rotator->active_self()) << c.what << ": it does not check again by itself";
        rotator->set_active(true);
        // The same rotator passes once it is enabled by hand, which shows that the mended
        // condition alone had held it back.
        EXPECT_TRUE(rotator->active_self()) << c.what;
        auto* image = rotator->get_component<ui::Image>();
        EXPECT_TRUE(image->enabled() && image->pixels()) << c.what;
    }
}

TEST_F(RotatorTest, CrossHidesTheRotatorForTenSecondsOfGameTime) {
    const auto list = catalogue(10, true, true);
    place();
    w.run(1);
    std::set<std::string> after_return;
    for (int round = 0; round < 8; ++round) {
        // The time scale is halted before the click, so the whole delay is still to run when the
        // 30 s below have passed.
        w.world().set_time_scale(0);
        ASSERT_TRUE(ui::click_by_name(w.world(), "AdIconCross"));
        EXPECT_FALSE(rotator->active_self()) << "hidden at once";
        EXPECT_EQ(running(), 0u) << "its cycles stop with it";
        w.run(30);
        EXPECT_FALSE(rotator->active_self()) << "the delay counts game time, halted here";
        w.world().set_time_scale(1);
        // 9.9 s and then 10.1 s of game time bracket the ten seconds from both sides.
        w.run(10 - 0.1);
        EXPECT_FALSE(rotator->active_self());
        w.run(0.2);
        ASSERT_TRUE(rotator->active_self());
        const std::string on_screen = shown(main_image());
        ASSERT_FALSE(on_screen.empty()) << "an icon is loaded again";
        // A single return could pick the same icon by chance, so the icons of eight rounds are
        // gathered and more than one is expected.
        after_return.insert(on_screen);
    }
    EXPECT_GT(after_return.size(), 1u)
        << "with the catalogue walked, the icon after a return is drawn at random";
}

TEST_F(RotatorTest, MissingIconIsDownloadedShownAndCachedThenReadFromTheCache) {
    catalogue(3, false, false);
    place();
    ASSERT_TRUE(w.frames_until([&] { return shown(main_image()) == package("alpha"); }));
    const auto cached = w.data_file(package("alpha") + "#icon.png");
    // The icon is on screen before its file exists, because the write happens elsewhere; the test
    // has to wait for it separately.
    ASSERT_TRUE(w.frames_until([&] { return fs::exists(cached); })) << "written off the loop";
    EXPECT_EQ(read_file(cached), read_file(kImages / "icons" / (package("alpha") + ".png")))
        << "the bytes as they came";
    // Waits for the child image's load as well, because that may also reach the server. Counting
    // before it ended could put its request down to the second enabling.
    ASSERT_TRUE(w.frames_until([&] { return shower().is_childimage; }));
    const int downloads = hits(0);
    EXPECT_GE(downloads, 1);

    rotator->set_active(false);
    rotator->set_active(true);
    EXPECT_EQ(shown(main_image()), package("alpha")) << "read from the cache within the enabling";
    EXPECT_TRUE(shower().is_childimage);
    EXPECT_EQ(hits(0), downloads);
}

// Without a main icon there is nothing to show, so the object itself goes inactive. A failed child
// load hides only the child.
TEST_F(RotatorTest, FailedMainDownloadHidesTheWholeRotator) {
    w.config().icon_catalogue = {w.url("icons", "alpha")};  // not served: the publisher answers 404
    w.config().icon_first_cached = true;
    place();
    ASSERT_TRUE(w.frames_until([&] { return !rotator->active_self(); }));
    EXPECT_GE(w.log()->count("icon not find"), 1u);
    EXPECT_FALSE(fs::exists(w.data_file(package("alpha") + "#icon.png")));
    w.run(1);
    EXPECT_EQ(running(), 0u);
}

TEST_F(RotatorTest, FailedChildDownloadHidesTheChildKeepsTheIconAndEndsTheRotation) {
    const auto list = catalogue(2, false, false);
    w.cache("icons", "alpha");                                   // bravo is neither cached
    w.server().set(w.path("icons", "bravo"), {"gone", 404, 0});  // nor to be had
    w.device().random().seed(2);                                 // draws alpha, then bravo
    place();
    // Just past the end of the first cycle at 5.8 s, when the next icon is drawn.
    w.run(5.9);
    // The seed must make the draw land on bravo; if it gave alpha, no download would fail and the
    // checks below would mean nothing.
    ASSERT_EQ(shower().next_child_icon_url, list[1]) << "precondition: the first draw is bravo";
    w.run(5.8);  // the child image starts on bravo at 11.6 s
    ASSERT_TRUE(w.frames_until([&] { return !child()->active_self(); }));
    EXPECT_GE(w.log()->count("icon not find"), 1u);
    EXPECT_TRUE(rotator->active_self());
    EXPECT_EQ(shown(main_image()), package("alpha"));
    // Two further cycles would fit into 12 s, so a rotation that went on would be noticed.
    w.run(12);
    EXPECT_EQ(running(), 0u) << "no cycle follows a failed child load";
    EXPECT_EQ(shown(main_image()), package("alpha"));

    rotator->set_active(false);
    rotator->set_active(true);
    EXPECT_GT(running(), 0u) << "enabling starts the rotation again";
    // The child image appears 3.0 s after an enabling, as in the first cycle after placing.
    w.run(3.1);
    EXPECT_TRUE(child()->active_self()) << "the child image is back with a loaded icon";
}

TEST_F(RotatorTest, ChildDownloadStillUnderWayWhenItsCycleEndsStartsNoFurtherCycle) {
    const auto list = catalogue(2, false, false);
    w.cache("icons", "alpha");
    // The reply is held back long enough for the cycle to end while the download is still open.
    w.server().set(w.path("icons", "bravo"),
                   {read_file(kImages / "icons" / (package("bravo") + ".png")), 200, 2000});
    w.device().random().seed(2);
    place();
    w.run(5.9);
    ASSERT_EQ(shower().next_child_icon_url, list[1]) << "precondition: the first draw is bravo";
    // Brings the clock to 17.5 s, just past the end at 17.4 s of the cycle that began the
    // download. run() steps simulated time without waiting for the wall clock, so the reply is
    // still out.
    w.run(5.8 + 5.8);  // the download of bravo began at 11.6 s and takes far longer in wall time
    EXPECT_FALSE(shower().is_childimage);
    EXPECT_EQ(running(), 1u) << "only the child load is left";
    // frames_until() lets real time pass, so the reply can arrive now.
    ASSERT_TRUE(w.frames_until([&] { return shower().is_childimage; }));
    EXPECT_EQ(shown(child_image()), package("bravo"));
    EXPECT_TRUE(
        w.frames_until([&] { return fs::exists(w.data_file(package("bravo") + "#icon.png")); }));
    main_loaded();
    // More than three cycles long; the late icon stays on the child image and is not handed over.
    w.run(20);
    EXPECT_EQ(running(), 0u);
    EXPECT_FALSE(main_loaded()) << "no hand-over without a cycle";
}

TEST_F(RotatorTest, HidingTheRotatorStopsItsLoadsAndShowingItAgainStartsOverWithItsFields) {
    w.config().icon_catalogue = {w.url("icons", "alpha")};
    w.config().icon_first_cached = true;
    w.server().set(w.path("icons", "alpha"),
                   {read_file(kImages / "icons" / (package("alpha") + ".png")), 200, 600});
    place();
    EXPECT_EQ(shower().loopturn, 1);
    EXPECT_GT(running(), 0u);
    rotator->set_active(false);
    EXPECT_EQ(running(), 0u);
    // The condition is never true, so this just lets 1.2 s of real time pass, in which a download
    // that was still alive would finish and write its file.
    w.frames_until([] { return false; }, std::chrono::milliseconds(1200));
    EXPECT_FALSE(fs::exists(w.data_file(package("alpha") + "#icon.png")))
        << "the download was dropped";
    EXPECT_FALSE(main_image()->pixels());

    rotator->set_active(true);
    // Switching the object off and on keeps the same component, so the count goes on from 1
    // instead of starting again.
    EXPECT_EQ(shower().loopturn, 2) << "the fields carried over";
    ASSERT_TRUE(w.frames_until([&] { return shown(main_image()) == package("alpha"); }));
    EXPECT_TRUE(
        w.frames_until([&] { return fs::exists(w.data_file(package("alpha") + "#icon.png")); }));
}

TEST_F(RotatorTest, AddressWithoutPackageNameCachesUnderTheKeyAloneAndOpensAnEmptyId) {
    // The file name has nothing before its extension, so the package name comes out empty. The
    // cache file is then the bare suffix, and the store address ends right after the equals sign.
    w.server().serve("/.png", read_file(kImages / "icons" / (package("charlie") + ".png")));
    w.config().icon_catalogue = {w.server().url("/.png")};
    w.config().icon_first_cached = true;
    place();
    ASSERT_TRUE(w.frames_until([&] { return shown(main_image()) == package("charlie"); }));
    EXPECT_TRUE(w.frames_until([&] { return fs::exists(w.data_file("#icon.png")); }));
    ASSERT_TRUE(ui::click_by_name(w.world(), "AdIconRotator"));
    EXPECT_EQ(w.opened().back(), kDetails);
}

TEST_F(RotatorTest, IconThatDoesNotDecodeShowsNothingAndIsNotKeptInTheCache) {
    // Cached by an earlier run, broken: no picture on either image, nothing crashes, and the
    // file goes so that a later load fetches a good copy.
    w.cache("icons", "alpha");
    // Replaces the good file just cached with text that is not a picture.
    w.write_data(package("alpha") + "#icon.png", "<html>not an image</html>");
    w.config().icon_catalogue = {w.url("icons", "alpha")};
    w.config().icon_first_cached = true;
    place();
    // Unlike a failed download, a picture that does not decode leaves the rotator active and only
    // its image disabled.
    EXPECT_TRUE(rotator->active_self());
    EXPECT_FALSE(main_image()->enabled());
    EXPECT_FALSE(main_image()->pixels());
    EXPECT_FALSE(shower().is_childimage);
    EXPECT_TRUE(w.log()->contains("promotion picture not decoded: " +
                                  w.data_file(package("alpha") + "#icon.png").string()));
    EXPECT_FALSE(fs::exists(w.data_file(package("alpha") + "#icon.png")))
        << "removed, so the next load fetches it again";
    w.run(20);
    EXPECT_TRUE(w.frames_until([&] { return running() == 0u; })) << "nothing left running";

    // Downloaded broken: shown as nothing, and left out of the cache so a good copy can come.
    w.server().serve(w.path("icons", "bravo"), "<html>not an image</html>");
    // A new address is needed for the second half, and it takes effect when the rotator is next
    // enabled.
    w.config().icon_catalogue = {w.url("icons", "bravo")};
    rotator->set_active(false);
    rotator->set_active(true);
    // The log line marks the end of the attempt; checking for the cache file any earlier would
    // pass merely because nothing had arrived yet.
    ASSERT_TRUE(w.frames_until(
        [&] { return w.log()->contains("not decoded: " + w.url("icons", "bravo")); }));
    EXPECT_TRUE(rotator->active_self());
    EXPECT_FALSE(main_image()->enabled());
    EXPECT_FALSE(fs::exists(w.data_file(package("bravo") + "#icon.png")));
}

}  // namespace
}  // namespace promotest
