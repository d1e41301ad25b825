// The house ad in its scene, opened on top of a host scene: the picture it picks and loads,
// the ad and close buttons, the back key, the banner request on close, and the gates that
// make it close itself.

#include "ads/promo/house_ad_controller.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ads/mediation/main_ads_manager_controller.hpp"
#include "ads/register_ads.hpp"
#include "platform/input/controls.hpp"
#include "promo_world.hpp"

namespace promotest {
namespace {

// Each test builds a fresh HouseAd: a promotion world with a banner probe and the host scene
// already loaded. The test fills in the configuration first, because the scene's first frame acts
// on it, then opens the ad additively and plays frames. What the controller did is read from
// outside: the pixels on screen, the publisher's hit counts, the cache folder, the opened
// addresses and the log. Scene loads and unloads take effect only as frames run, so a frame has to
// pass between an action and the check on it.
const std::string kScene = "FullScrenInstertitial";
const std::string kStoreDetails = "market://details?id=";

class HouseAd {
  public:
    PromoWorld w{PROMO_TEST_DATA};
    PictureBook pictures{"full"};
    BannerProbe* banner = nullptr;
    // Weak because the controller goes away with its scene at each close. open() looks it up
    // afresh, and shown() takes an empty one to mean that no picture is on screen.
    engine::Weak<ads::HouseAdController> controller;

    HouseAd() {
        auto* caller = w.world().create_object("AdsCaller");
        // Marked before the host scene is loaded, so that the probe and its count last through the
        // scene changes that follow.
        w.world().keep_alive(caller);
        banner = caller->add_component<BannerProbe>();
        // EXPECT, since gtest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(w.world().load_scene_now("Host")) << w.world().last_error();
    }

    // The picture catalogue of the first n promoted apps, all served by the publisher.
    std::vector<std::string> catalogue(std::size_t n, bool cached, bool firstload, bool walked) {
        // n may be at most the six entries of kFullApps, which is indexed without a check.
        // Pictures are served even when they are cached too, so a hit count of 0 shows that the
        // cache was preferred, not that the publisher had nothing to give.
        std::vector<std::string> urls;
        for (std::size_t i = 0; i < n; ++i) {
            urls.push_back(w.url("full", kFullApps[i]));
            w.serve("full", kFullApps[i]);
            // For "alpha" this writes com.adgame.promo.alpha%fulladd.png into the data folder, the
            // name under which the controller looks for it.
            if (cached) w.cache("full", kFullApps[i]);
        }
        w.config().house_ad_catalogue = urls;
        w.config().house_ad_first_cached = firstload;
        w.config().house_ad_list_walked = walked;
        return urls;
    }
    // Loads the house ad on top of the host scene, as the mediation controller does.
    void open() {
        // The load is only requested here; the frame after it brings the scene in and lets the
        // controller act on the configuration.
        w.world().load_scene(kScene, engine::LoadMode::Additive);
        w.frames(1);
        find();
    }
    void find() {
        // A fatal failure returns from find() only, not from open() or from the test that called
        // it.
        ASSERT_TRUE(is_open()) << w.world().last_error();
        engine::GameObject* ad = nullptr;
        // The roots of the host scene are searched as well; the first match wins.
        for (auto* root : w.world().root_objects())
            if (!ad) ad = root->find_descendant("FullScreenAd");
        ASSERT_TRUE(ad);
        controller = ad->get_component<ads::HouseAdController>();
    }
    bool is_open() { return w.world().is_scene_loaded(kScene); }
    // The package of the picture on screen; "" when none is shown.
    std::string shown() {
        auto* c = controller.get();
        if (!c) return "";
        auto* image = c->game_object().get_component<ui::Image>();
        // A hidden image may still hold pixels and a visible one may have none, so both are asked.
        if (!image->is_active_and_enabled() || !image->pixels()) return "";
        // Naming the app by its pixels keeps the answer independent of the package the controller
        // believes it is showing.
        return pictures.which(image->pixels().get());
    }
    bool close() { return ui::click_by_name(w.world(), "FullScreenAdClose"); }
    int hits(std::size_t app) { return w.server().hits(w.path("full", kFullApps[app])); }
};

// Random choice is checked by counting. Over 300 showings of 3 pictures each should come about 100
// times, with a standard deviation of about 8.2, so the bounds of 60 and 140 lie nearly five
// deviations away.
TEST(HouseAdTest, WithTheWholeListCachedEachShowingDrawsAnyPictureAnew) {
    HouseAd h;
    h.catalogue(3, true, true, true);
    std::map<std::string, int> counts;
    int repeats = 0;
    std::string previous;
    constexpr int kShowings = 300;
    for (int i = 0; i < kShowings; ++i) {
        h.open();
        const std::string on_screen = h.shown();
        ASSERT_FALSE(on_screen.empty()) << "a cached picture shows as the scene opens";
        ++counts[on_screen];
        // previous starts empty and on_screen never is, so the first showing cannot count as a
        // repeat.
        if (on_screen == previous) ++repeats;
        previous = on_screen;
        ASSERT_TRUE(h.close());
        h.w.frames(1);
        ASSERT_FALSE(h.is_open());
    }
    ASSERT_EQ(counts.size(), 3u);
    for (auto& [pkg, n] : counts) {
        EXPECT_GT(n, 60) << pkg;  // 100 expected; these bounds are more than four deviations out
        EXPECT_LT(n, 140) << pkg;
    }
    // Independent draws match the one before in a third of 299 cases, about 100. A rule against
    // repeats would give 0.
    EXPECT_GT(repeats, 50) << "the previous showing does not stop a picture from coming again";
    EXPECT_EQ(h.banner->banner_requests, kShowings);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(h.hits(i), 0);
}

TEST(HouseAdTest, UntilTheListIsWalkedTheFirstPictureIsShownAndBeforeItsCacheNone) {
    struct Case {
        bool firstload, walked;
        std::string expected;
    };
    // The fourth combination, both flags true, is the random draw tested above.
    const std::vector<Case> cases = {
        {true, false, package("alpha")},
        {false, false, ""},
        {false, true, ""},
    };
    for (const auto& c : cases) {
        // A new world for each case, so that neither configuration nor cached files carry over.
        HouseAd h;
        h.catalogue(4, true, c.firstload, c.walked);
        // Were the picture drawn at random from the four, alpha would come up twelve times running
        // only once in about 16.8 million tries.
        for (int i = 0; i < 12; ++i) {
            h.open();
            // Two virtual seconds leave room for a late picture or a self-closing scene to show
            // up.
            h.w.run(2);
            EXPECT_EQ(h.shown(), c.expected)
                << "firstload " << c.firstload << " walked " << c.walked;
            EXPECT_TRUE(h.is_open()) << "only closing removes it";
            ASSERT_TRUE(h.close());
            h.w.frames(1);
            ASSERT_FALSE(h.is_open());
        }
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(h.hits(i), 0);
    }
}

TEST(HouseAdTest, BackKeyClosesExactlyLikeTheCloseButton) {
    struct Case {
        const char* what;
        std::function<void(HouseAd&)> act;
        int frames;  // until the unload has been applied
    };
    // The second click lands while the unload is still pending. It must neither ask for another
    // banner nor unload the scene again, which the count and the log line below check.
    const std::vector<Case> cases = {
        {"close button", [](HouseAd& h) { EXPECT_TRUE(h.close()); }, 1},
        {"close button twice",
         [](HouseAd& h) {
             EXPECT_TRUE(h.close());
             EXPECT_TRUE(h.close());
         },
         1},
        // Down in the next frame's latch, up in the one after: the release is what counts.
        {"back key",
         [](HouseAd& h) { h.w.world().service<input::Controls>().scripted().tap("Escape"); }, 2},
    };
    for (const auto& c : cases) {
        HouseAd h;
        h.catalogue(2, true, true, false);
        h.open();
        const int requests = h.banner->banner_requests;
        c.act(h);
        // Stops one frame short of the unload: none for the buttons, one for the back key. The
        // next frame must then be the one that removes the scene.
        if (c.frames > 1) h.w.frames(c.frames - 1);
        EXPECT_TRUE(h.is_open()) << c.what << ": the unload is asynchronous";
        h.w.frames(1);
        EXPECT_FALSE(h.is_open()) << c.what;
        EXPECT_EQ(h.banner->banner_requests, requests + 1) << c.what;
        EXPECT_TRUE(h.w.world().is_scene_loaded("Host")) << c.what;
        EXPECT_EQ(h.w.log()->count("scene unload: \"" + kScene + "\" is not loaded"), 0u) << c.what;
    }
}

TEST(HouseAdTest, TapOpensTheStorePageOfThePictureAndLeavesTheAdOpen) {
    HouseAd h;
    h.catalogue(6, true, true, true);
    // Neither 0 nor 1, so that pausing the game and resetting it to normal speed would both be
    // noticed.
    h.w.world().set_time_scale(0.5f);
    for (int i = 0; i < 5; ++i) {
        h.open();
        const std::string on_screen = h.shown();
        ASSERT_FALSE(on_screen.empty());
        ASSERT_TRUE(ui::click_by_name(h.w.world(), "FullScreenAd"));
        EXPECT_EQ(h.w.opened().back(), kStoreDetails + on_screen);
        EXPECT_EQ(h.controller->temp_addpackage, on_screen);
        h.w.run(5);
        EXPECT_TRUE(h.is_open());
        EXPECT_EQ(h.w.world().time_scale(), 0.5f) << "the house ad leaves the game's time alone";
        ASSERT_TRUE(h.close());
        h.w.frames(1);
    }
    // One address per tap; showing and closing the ad open none.
    EXPECT_EQ(h.w.opened().size(), 5u);
}

TEST(HouseAdTest, NotReadyOrAdsRemovedTheSceneUnloadsItselfAndTheBannerStaysHidden) {
    struct Case {
        const char* what;
        std::function<void(PromoWorld&)> spoil;
    };
    const std::vector<Case> cases = {
        {"ads removed", [](PromoWorld& w) { w.config().ads_removed_by_purchase = true; }},
        {"configuration not read", [](PromoWorld& w) { w.config().is_parsing_done = false; }},
        {"cross-promotion switched off",
         [](PromoWorld& w) { w.config().cross_promotion_enabled = false; }},
        {"no configuration controller",
         [](PromoWorld&) { ads::ReaderXMLController::instance = nullptr; }},
    };
    for (const auto& c : cases) {
        HouseAd h;
        h.catalogue(2, true, true, true);
        // Spoiled last, so the catalogue and cache are in order and the one gate alone explains
        // the result.
        c.spoil(h.w);
        h.open();
        EXPECT_EQ(h.shown(), "") << c.what;
        // open() has already found the scene loaded after its first frame; the unload asked for in
        // that frame is applied in this one.
        h.w.frames(1);
        EXPECT_FALSE(h.is_open()) << c.what;
        EXPECT_EQ(h.banner->banner_requests, 0) << c.what;
        EXPECT_TRUE(h.w.world().is_scene_loaded("Host")) << c.what;
    }
}

TEST(HouseAdTest, AfterAFailedDownloadTheCloseButtonStillClosesIt) {
    HouseAd h;
    h.w.config().house_ad_catalogue = {
        h.w.url("full", "alpha")};  // not served: the publisher answers 404
    h.w.config().house_ad_first_cached = true;
    h.open();
    // The download runs in real time, hence frames paced to the wall clock. A failed one makes the
    // controller switch off its own object, while the scene stays loaded.
    ASSERT_TRUE(h.w.frames_until([&] { return !h.controller->game_object().active_self(); }));
    EXPECT_GE(h.w.log()->count("icon not find"), 1u);
    EXPECT_TRUE(h.is_open()) << "the scene stays";
    EXPECT_FALSE(fs::exists(h.w.data_file(package("alpha") + "%fulladd.png")));

    // The back-key check went with the controller's object; the close button did not.
    h.w.world().service<input::Controls>().scripted().tap("Escape");
    // More than the two frames in which the back key closes a working ad.
    h.w.frames(5);
    EXPECT_TRUE(h.is_open());
    ASSERT_TRUE(h.close());
    h.w.frames(1);
    EXPECT_FALSE(h.is_open());
    EXPECT_EQ(h.banner->banner_requests, 1);
}

TEST(HouseAdTest, DownloadedPictureIsShownCachedAsItCameAndReadFromTheCacheNextTime) {
    HouseAd h;
    h.catalogue(2, false, true, false);
    h.open();
    EXPECT_EQ(h.shown(), "") << "hidden while it downloads";
    ASSERT_TRUE(h.w.frames_until([&] { return h.shown() == package("alpha"); }));
    const auto cached = h.w.data_file(package("alpha") + "%fulladd.png");
    // Waited for separately, because the picture can be on screen before its file has been
    // written.
    ASSERT_TRUE(h.w.frames_until([&] { return fs::exists(cached); })) << "written off the loop";
    // Equal byte for byte: the cache holds the download itself, not a re-encoded picture.
    EXPECT_EQ(read_file(cached), read_file(kImages / "full" / (package("alpha") + ".png")));
    EXPECT_EQ(h.hits(0), 1);
    ASSERT_TRUE(h.close());
    h.w.frames(1);

    h.open();
    EXPECT_EQ(h.shown(), package("alpha")) << "from the cache as the scene opens";
    // Still the single hit of the first showing, so the second one made no request.
    EXPECT_EQ(h.hits(0), 1);
}

TEST(HouseAdTest, PictureThatDoesNotDecodeShowsNothingAndTheAdStillCloses) {
    struct Case {
        const char* what;
        std::function<void(HouseAd&)> arrange;
    };
    // The first case has a bad file in the cache and nothing on the publisher; the second has an
    // empty cache and a successful answer that is no picture.
    const std::vector<Case> cases = {
        {"cached broken",
         [](HouseAd& h) { h.w.write_data(package("alpha") + "%fulladd.png", "GIF89a"); }},
        {"downloaded broken",
         [](HouseAd& h) { h.w.server().serve(h.w.path("full", "alpha"), "<html></html>"); }},
    };
    for (const auto& c : cases) {
        HouseAd h;
        h.w.config().house_ad_catalogue = {h.w.url("full", "alpha")};
        h.w.config().house_ad_first_cached = true;
        c.arrange(h);
        h.open();
        ASSERT_TRUE(h.w.frames_until([&] {
            return h.w.log()->contains("promotion picture not decoded: ");
        })) << c.what;
        EXPECT_EQ(h.shown(), "") << c.what;
        // Unlike after a failed download, the object stays active and only the picture is missing.
        EXPECT_TRUE(h.controller->game_object().active_self()) << c.what;
        // Neither kept nor cached: the next load fetches the picture again.
        EXPECT_FALSE(fs::exists(h.w.data_file(package("alpha") + "%fulladd.png"))) << c.what;
        ASSERT_TRUE(h.close()) << c.what;
        h.w.frames(1);
        EXPECT_FALSE(h.is_open()) << c.what;
    }
}

// The package name is what precedes ".png" in the address, here nothing. The cache file is then
// named by the key and extension alone, and the store address ends right after "id=".
TEST(HouseAdTest, AddressWithoutPackageNameCachesUnderTheKeyAloneAndOpensAnEmptyId) {
    HouseAd h;
    h.w.server().serve("/.png", read_file(kImages / "full" / (package("delta") + ".png")));
    h.w.config().house_ad_catalogue = {h.w.server().url("/.png")};
    h.w.config().house_ad_first_cached = true;
    h.open();
    ASSERT_TRUE(h.w.frames_until([&] { return h.shown() == package("delta"); }));
    EXPECT_TRUE(h.w.frames_until([&] { return fs::exists(h.w.data_file("%fulladd.png")); }));
    ASSERT_TRUE(ui::click_by_name(h.w.world(), "FullScreenAd"));
    EXPECT_EQ(h.w.opened().back(), kStoreDetails);
}

TEST(HouseAdTest, TheMediationControllerOpensItOnTopOfTheScreen) {
    // PromoWorld registers only the configuration and promotion types, and the mediation
    // controller needs more.
    ads::register_ads_types();
    HouseAd h;
    h.catalogue(3, true, true, false);
    auto* holder = h.w.world().create_object("MainAdsManager");
    auto* manager = holder->add_component<ads::MainAdsManagerController>();
    h.w.frames(1);
    ASSERT_TRUE(manager->show_interstitial_on("myinster"));
    h.w.frames(1);
    ASSERT_TRUE(h.is_open());
    EXPECT_TRUE(h.w.world().is_scene_loaded("Host"));
    EXPECT_TRUE(h.w.world().find("MenuCanvas")) << "the screen underneath stays";
    // The manager loaded the scene, so open() was not used and the controller still has to be
    // looked up.
    h.find();
    // The list is not walked yet, so the first picture is certain and no draw is involved.
    EXPECT_EQ(h.shown(), package("alpha"));
    ASSERT_TRUE(h.close());
    h.w.frames(1);
    EXPECT_FALSE(h.is_open());
    EXPECT_TRUE(h.w.world().is_scene_loaded("Host"));
}

}  // namespace
}  // namespace promotest
