/*
 * Runs the configuration chain from end to end: a sealed Data.xml in the assets directory names
 * the addresses of an account and a game document, which a local server delivers. The fixture
 * builds a device and a world in temporary directories, and a test first arranges documents and
 * replies, then loads the scene "Start" and ticks. Results are read from log lines, the controller
 * singleton, stored settings, server hit counts and cached files. A second fixture adds promotion
 * pictures, to check what the image cache stores and where it stops. Documents and special replies
 * must be in place before the scene loads.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ads/config/adscaller_link.hpp"
#include "ads/config/mainplayprefab.hpp"
#include "ads/config/reader_xml_controller.hpp"
#include "ads/config/string_cipher.hpp"
#include "local_server.hpp"
#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/analytics.hpp"
#include "scratch.hpp"

using namespace ads;
using testsupport::LocalServer;

namespace {

// Encrypts a document as the chain expects to receive it. The check is an EXPECT because an ASSERT
// can't be used in a function that returns a value; on failure the test goes on with whatever text
// came back.
std::string seal(const std::string& xml, const std::string& phrase = ADGAME_CONFIG_PASSPHRASE) {
    auto r = StringCipher::encrypt(xml, phrase);
    EXPECT_TRUE(r.ok) << r.error;
    return r.text;
}

// The attributes go in verbatim, so a caller must pass complete name="value" pairs and escape any
// XML special characters itself.
std::string config_doc(const std::string& attrs) {
    return "<Config><ADDIDs " + attrs + "/></Config>";
}

// The i-th of the publisher's icons: a real picture, as the cache only keeps what decodes.
std::string picture(int i) {
    static const char* const names[] = {"alpha", "bravo", "charlie", "delta"};
    const auto file = std::string(ADGAME_CONTENT_DIR) +
                      "/publisher/images/icons/com.adgame.promo." + names[i % 4] + ".png";
    // A file that can't be opened yields an empty string here, not an error, so a wrong content
    // directory shows up later as a picture that doesn't decode.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Records calls in the order they arrive, so that a test can compare the full sequence and notice
// an extra or repeated call as well as a missing one.
struct FakeCaller : AdsCallerLink {
    std::vector<std::string> calls;
    void request_smartbanner() override { calls.push_back("request_smartbanner"); }
    void show_smartbanner() override { calls.push_back("show_smartbanner"); }
    void on_levelselection() override { calls.push_back("on_levelselection"); }
};

struct Chain : ::testing::Test {
    testsupport::TempDir assets, data;
    LocalServer server;
    testsupport::LogCapture log;
    std::unique_ptr<device::Device> dev;
    std::unique_ptr<engine::World> world;
    int startup_calls = 0;

    void SetUp() override {
        register_config_types();
        device::DeviceConfig cfg;
        cfg.assets_dir = assets.path();
        cfg.data_dir = data.path();
        // An Android device with a network is the starting point; tests for other conditions
        // change the platform or reachability after SetUp and before start().
        cfg.platform = device::RuntimePlatform::Android;
        cfg.reachability = device::Reachability::ViaLocalAreaNetwork;
        dev = std::make_unique<device::Device>(cfg);
        world = std::make_unique<engine::World>(
            engine::WorldConfig{CONFIG_TEST_DATA, nullptr, dev.get()});
        // Replaces the start-up interstitial by a counter. It must be set before the scene loads,
        // as the chain calls it during the run.
        world->service<RunState>().startup_interstitial = [this](ReaderXMLController&) {
            ++startup_calls;
        };
    }
    // The world holds a raw pointer to the device, so it has to go first. This matters when a test
    // calls TearDown and SetUp itself: SetUp replaces the device before the world, and an old
    // world still alive would point at a destroyed one.
    void TearDown() override { world.reset(); }

    // AO_UR leads to the account document and GO_UR to the game document. The identifiers start
    // with "p", or are given here alone, so a test can tell a packaged value from one that a later
    // document supplied.
    std::string packaged_attrs(const std::string& extra = "") {
        return "AO_UR=\"" + server.url("/account.txt") + "\" GO_UR=\"" + server.url("/game.txt") +
               "\" StartApp_ID=\"sa-1\" Flurry_ID=\"pk-flurry\" AdmbInter_ID=\"p-inter\" " + extra;
    }
    void packaged(const std::string& attrs) {
        // The stream is a temporary: it closes at the end of this statement, so the file is
        // complete before the scene reads it.
        std::ofstream(assets / "Data.xml") << seal(config_doc(attrs));
    }
    // The documents disagree on purpose. The interstitial identifier is "p-inter" in the package
    // and "g-inter" in the game document, and the start-up order goes from "cb,admob" to "fb", so
    // the final values show which document was applied last.
    void standard_documents() {
        packaged(packaged_attrs());
        server.serve("/account.txt", seal(config_doc(R"(Inster_StartAdOrder="cb,admob")")));
        server.serve(
            "/game.txt",
            seal(config_doc(
                R"(CheckAdmb="true" Flurry_ID="game-flurry" AdmbInter_ID="g-inter" Inster_StartAdOrder="fb")")));
    }
    // A failed ASSERT leaves just this helper, not the test that called it, so the run is skipped
    // but the caller's next lines still execute.
    void start(double seconds = 3) {
        ASSERT_TRUE(world->load_scene_now("Start")) << world->last_error();
        run(seconds);
    }
    void run(double seconds) {
        // Game time is virtual, but fetches and cache writes complete in real time on other
        // threads: a frame with one in flight waits for it (bounded), so the outcome never
        // depends on machine speed.
        for (double t = 0; t < seconds; t += 1.0 / 60.0) {
            world->tick();
            // At most 2000 sleeps of 500 microseconds, so about one second per frame. A transfer
            // that takes longer isn't a failure here; the next frame waits for it again.
            for (int i = 0; i < 2000 && dev->pending() > 0; ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
                dev->poll();
                if (dev->pending() == 0) break;
            }
        }
    }
    // Frames without waiting for transfers, until the condition holds (bounded).
    bool tick_until(const std::function<bool()>& done) {
        // Returning while a transfer is still open lets a test change something in the middle of
        // the chain, which run() would not allow. The 4000 sleeps add up to about two seconds;
        // done() is asked once more at the end, so a condition met by the last tick still counts.
        for (int i = 0; i < 4000 && !done(); ++i) {
            world->tick();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }
    // Dereferences the singleton without a check, so the scene must have created the controller
    // first; some tests assert that before their first use.
    ReaderXMLController& rc() { return *ReaderXMLController::instance; }
    std::size_t count_named(const std::string& n) {
        std::size_t c = 0;
        for (auto* o : world->root_objects())
            if (o->name() == n) ++c;
        return c;
    }
};

TEST_F(Chain, OnlineAppliesThreeDocumentsInOrder) {
    standard_documents();
    start();
    ASSERT_NE(ReaderXMLController::instance, nullptr);
    long local = log.index_of("localcomplete"), account = log.index_of("Accountcomplete");
    long flurry = log.index_of("Flurry_Id-game-flurry"), global = log.index_of("globalcomplete");
    // With the first index at zero or above and each later one strictly greater, a line that is
    // missing, and so has a negative index, fails one of these checks.
    ASSERT_GE(local, 0);
    EXPECT_LT(local, account);
    EXPECT_LT(account, flurry);
    EXPECT_LT(flurry, global);
    EXPECT_TRUE(rc().is_parsing_done);
    EXPECT_EQ(rc().type_xml, XMLType::Global);
    EXPECT_EQ(rc().admob_interstitial_id, "g-inter");
    EXPECT_EQ(order_tokens(ReaderXMLController::adorderhandler(), 0),
              std::vector<std::string>{"fb"});
    // Just the packaged document carries StartApp_ID, so this setting also shows that the later
    // documents didn't wipe what the first one stored.
    EXPECT_EQ(dev->settings().get_string("StartAppID"), "sa-1");
    EXPECT_EQ(count_named("AdsCaller"), 1u);
    EXPECT_TRUE(sdk::flurry(*world).session_started());
    EXPECT_EQ(startup_calls, 1) << "start-up interstitial 1.5 s after the packaged document";
    EXPECT_TRUE(rc().ads_caller_made);
}

TEST_F(Chain, OfflineAppliesThePackagedDocumentAndCreatesTheAdsCaller) {
    dev->settings().set_string("StartAppID", "from-an-earlier-run");
    dev->set_reachability(device::Reachability::NotReachable);
    standard_documents();
    start();
    EXPECT_FALSE(rc().is_parsing_done);
    EXPECT_EQ(rc().type_xml, XMLType::local);
    EXPECT_EQ(rc().admob_interstitial_id, "p-inter");
    EXPECT_EQ(count_named("AdsCaller"), 1u);
    EXPECT_TRUE(sdk::flurry(*world).session_started());
    // The packaged document offers "sa-1", yet the value of the earlier run stays: offline, the
    // chain applies the document without storing this setting.
    EXPECT_EQ(dev->settings().get_string("StartAppID"), "from-an-earlier-run");
    EXPECT_EQ(startup_calls, 0);
    EXPECT_EQ(server.hits("/account.txt"), 0);
}

TEST_F(Chain, PackagedDocumentIsReadAsAFileOffAndernAndroid) {
    dev->set_platform(device::RuntimePlatform::Other);
    standard_documents();
    start();
    EXPECT_TRUE(rc().is_parsing_done);
    EXPECT_EQ(startup_calls, 0) << "the start-up interstitial is for phones only";
}

// One way to break the chain. The arrange function runs before the scene loads; stalled_in is the
// document type the controller had reached when it stopped, which is already Acount when the
// account address turns out to be empty.
struct StallCase {
    const char* label;
    std::function<void(Chain&)> arrange;
    const char* log_line;
    XMLType stalled_in;
};

// Chain already derives from testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class Stalls : public Chain, public ::testing::WithParamInterface<StallCase> {};

TEST_P(Stalls, StopTheChainWithALogLineAndNoAdsCaller) {
    GetParam().arrange(*this);
    start(4);
    ASSERT_NE(ReaderXMLController::instance, nullptr);
    EXPECT_TRUE(log->contains(GetParam().log_line)) << GetParam().label;
    EXPECT_FALSE(rc().is_parsing_done);
    EXPECT_EQ(count_named("AdsCaller"), 0u);
    EXPECT_EQ(rc().type_xml, GetParam().stalled_in);
    EXPECT_FALSE(log->contains("globalcomplete"));
}

INSTANTIATE_TEST_SUITE_P(
    Config, Stalls,
    ::testing::Values(
        StallCase{"empty account address",
                  [](Chain& c) { c.packaged(R"(AO_UR="" StartApp_ID="x")"); }, "xml path is null",
                  XMLType::Acount},
        StallCase{"account fetch 404", [](Chain& c) { c.packaged(c.packaged_attrs()); },
                  "filenotfound", XMLType::Acount},
        StallCase{"game document sealed with another phrase",
                  [](Chain& c) {
                      // The standard documents come first because the next call replaces one of
                      // them; the account document stays good, so the chain gets as far as Global
                      // before it stops.
                      c.standard_documents();
                      c.server.serve("/game.txt",
                                     seal(config_doc(R"(CheckAdmb="true")"), "OtherPhrase2026"));
                  },
                  "configuration document rejected (Global)", XMLType::Global},
        StallCase{"malformed XML",
                  [](Chain& c) {
                      c.standard_documents();
                      // Sealed with the right phrase, so decryption succeeds and it is the XML
                      // parser that refuses the unclosed element. That is why the expected log
                      // line differs from the cases where the document itself is rejected.
                      c.server.serve("/account.txt", seal("<Config><ADDIDs></Config>"));
                  },
                  "malformed XML", XMLType::Acount},
        StallCase{"truncated Base64",
                  [](Chain& c) {
                      c.standard_documents();
                      std::string s = seal(config_doc("AO_N=\"x\""));
                      // The length of padded Base64 is a multiple of four; cutting seven
                      // characters leaves a remainder of one, which no valid Base64 text can have.
                      c.server.serve("/account.txt", s.substr(0, s.size() - 7));
                  },
                  "configuration document rejected (Acount)", XMLType::Acount},
        StallCase{"packaged document of random bytes",
                  [](Chain& c) {
                      // Written without seal(), so the chain fails on its first document, before
                      // it knows any server address.
                      std::ofstream(c.assets / "Data.xml")
                          << std::string("\x01\xff garbage \x7f", 12);
                  },
                  "configuration document rejected (local)", XMLType::local}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them
        // unique: "malformed XML" becomes "malformed_XML". Two labels that differ just in
        // punctuation would collide.
        std::string n = info.param.label;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(Chain, StalledChainKeepsThePackagedStartupInterstitial) {
    packaged(R"(AO_UR="" StartApp_ID="x")");
    // Two seconds cover the 1.5 s delay of the interstitial, although the chain has by then
    // stopped at the empty account address.
    start(2);
    EXPECT_EQ(startup_calls, 1);
}

TEST_F(Chain, NetworkLostWhileTheAccountDocumentLoadsEndsInRowFive) {
    standard_documents();
    server.set("/account.txt", {seal(config_doc(R"(Inster_StartAdOrder="cb")")), 200, 300});
    ASSERT_TRUE(world->load_scene_now("Start"));
    // Stops ticking once the packaged document is applied, with the account reply held back, so
    // the network goes away during that transfer. The reply still arrives and is applied; it is
    // the step to the game document that is not taken, hence zero hits below.
    ASSERT_TRUE(tick_until([&] { return log->contains("localcomplete"); }));
    dev->set_reachability(device::Reachability::NotReachable);
    run(3);
    EXPECT_EQ(order_tokens(ReaderXMLController::adorderhandler(), 0),
              std::vector<std::string>{"cb"})
        << "account applied";
    EXPECT_FALSE(rc().is_parsing_done);
    EXPECT_EQ(server.hits("/game.txt"), 0);
    EXPECT_EQ(count_named("AdsCaller"), 0u);
}

TEST_F(Chain, AdsCallerCreatedEarlierIsNotCreatedAgain) {
    standard_documents();
    server.set("/game.txt",
               {seal(config_doc(R"(CheckAdmb="true" Flurry_ID="game-flurry")")), 200, 300});
    ASSERT_TRUE(world->load_scene_now("Start"));
    ASSERT_TRUE(tick_until([&] { return log->contains("Accountcomplete"); }));
    // What the level-selection placement does when it finds no ads caller yet.
    rc().ads_caller_made = true;
    // Done between the account and the game document. With the flag set, the last step still logs
    // its completion but neither creates a second caller nor starts the Flurry session.
    rc().start_adscallerobj();
    run(3);
    EXPECT_TRUE(log->contains("globalcomplete"));
    EXPECT_FALSE(log->contains("Flurry_Id-"));
    EXPECT_FALSE(sdk::flurry(*world).session_started());
    EXPECT_EQ(count_named("AdsCaller"), 1u);
}

TEST_F(Chain, ReturningToTheFirstSceneCreatesNoSecondControllerAndRunsThePlacement) {
    standard_documents();
    FakeCaller caller;
    AdsCallerLink::instance() = &caller;
    start();
    // Kept as a raw pointer to compare identity after two scene changes: an equal name or count
    // alone would not show that the same controller survived.
    auto* first = ReaderXMLController::instance.get();
    EXPECT_EQ(caller.calls, std::vector<std::string>{"request_smartbanner"});
    world->load_scene("Other");
    run(0.1);
    world->load_scene("Start");
    run(0.1);
    EXPECT_EQ(ReaderXMLController::instance, first);
    EXPECT_EQ(count_named("ReaderXML"), 1u);
    EXPECT_EQ(caller.calls, (std::vector<std::string>{"request_smartbanner", "show_smartbanner",
                                                      "on_levelselection"}));
}

// ---- catalogue and image cache -------------------------------------------------------------

struct Cache : Chain {
    // Icon i gets the key Pakge plus a capital letter and the package com.promo. plus a small one:
    // for i = 1, PakgeB and com.promo.b. The game document repeats the entries because its
    // CheckAdIcon rebuilds the list from its own attributes. Call this before setting a faulty
    // reply for an icon, as it serves a good picture at each address.
    void catalogue(int icons, const std::string& extra_game = "") {
        packaged(packaged_attrs());
        std::string entries;
        for (int i = 0; i < icons; ++i) {
            std::string name = std::string("com.promo.") + static_cast<char>('a' + i);
            std::string path = "/icons/" + name + ".png";
            entries += std::string("Pakge") + static_cast<char>('A' + i) + "=\"" +
                       server.url(path) + "\" ";
            server.serve(path, picture(i));
        }
        server.serve("/account.txt", seal(config_doc(entries + R"(CheckAdIcon="true")")));
        server.serve("/game.txt", seal(config_doc(entries + "CheckAdIcon=\"true\" " + extra_game)));
    }
    std::string icon_file(const std::string& pkg) { return (data / (pkg + "#icon.png")).string(); }
};

TEST_F(Cache, FillerCachesEveryIconOnceAndReportsProgress) {
    catalogue(3);
    start(5);
    EXPECT_TRUE(rc().icon_first_cached);
    EXPECT_TRUE(rc().icon_list_walked);
    // The index counts finished icons, so it equals the catalogue's size after a full walk; when
    // the filler stops early it stays on the icon that failed.
    EXPECT_EQ(rc().icon_next_index, 3);
    auto bytes = dev->files().read_text(icon_file("com.promo.b"));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, picture(1));
}

TEST_F(Cache, AnswerThatIsNoPictureIsNotCachedAndStopsTheFiller) {
    catalogue(3);
    server.serve("/icons/com.promo.b.png", "<html>busy, try later</html>");
    start(6);
    EXPECT_TRUE(log->contains("Icon not find."));
    EXPECT_TRUE(
        log->contains("promotion picture not decoded: " + server.url("/icons/com.promo.b.png")));
    EXPECT_TRUE(dev->files().exists(icon_file("com.promo.a")));
    EXPECT_FALSE(dev->files().exists(icon_file("com.promo.b")));
    EXPECT_TRUE(rc().icon_first_cached);
    EXPECT_FALSE(rc().icon_list_walked);
    EXPECT_EQ(rc().icon_next_index, 1);
}

// On a disk down to its last few megabytes the filler caches nothing and stops, as on a
// failed fetch, so the player's progress keeps the room.
TEST_F(Cache, OnANearlyFullDiskTheFillerCachesNothing) {
    catalogue(3);
    // Reports free space exactly equal to the reserve. Writing anything would go below it, so the
    // boundary value itself must already be refused.
    dev->files().set_free_space_query([](const std::filesystem::path&) {
        return std::optional<std::uintmax_t>(device::FileSystem::kCacheReserveBytes);
    });
    start(6);
    EXPECT_TRUE(log->contains("promotion picture not cached: " + icon_file("com.promo.a") +
                              ": the disk is nearly full"));
    EXPECT_FALSE(dev->files().exists(icon_file("com.promo.a")));
    EXPECT_FALSE(rc().icon_first_cached);
    EXPECT_EQ(rc().icon_next_index, 0);
    EXPECT_EQ(server.hits("/icons/com.promo.b.png"), 0);
}

TEST_F(Cache, FailedThirdIconStopsTheFillerWithTheFirstLoadReported) {
    catalogue(4);
    server.set("/icons/com.promo.c.png", {"", 404, 0});
    start(6);
    EXPECT_TRUE(log->contains("Icon not find."));
    EXPECT_TRUE(rc().icon_first_cached);
    EXPECT_FALSE(rc().icon_list_walked);
    EXPECT_EQ(rc().icon_next_index, 2);
    EXPECT_EQ(server.hits("/icons/com.promo.d.png"), 0);
}

TEST_F(Cache, AlreadyCachedFirstIconNeedsNoFetch) {
    catalogue(1);
    // Text that is no picture, to show that an existing file is enough: it is neither fetched
    // again nor decoded and replaced.
    dev->files().write_text(icon_file("com.promo.a"), "from an earlier run");
    start(5);
    EXPECT_TRUE(rc().icon_first_cached);
    EXPECT_EQ(server.hits("/icons/com.promo.a.png"), 0);
    EXPECT_EQ(*dev->files().read_text(icon_file("com.promo.a")), "from an earlier run");
}

TEST_F(Cache, InstalledAppsAreLeftOutAndCatalogueOffDownloadsNothing) {
    dev->packages().set_list("com.promo.a");
    catalogue(2);
    start(5);
    EXPECT_EQ(rc().icon_catalogue.size(), 1u);
    EXPECT_EQ(server.hits("/icons/com.promo.a.png"), 0);

    // Starts a fresh device and world inside one test. The server, both directories and their
    // files carry over, so the checks that follow look at the new controller's flags and not at
    // files or hit counts.
    TearDown();
    SetUp();
    catalogue(2, "");
    // The account document still switches the catalogue on and the game document switches it off.
    // With the flags all false, the filler has not worked on the account document's list in
    // between.
    server.serve("/game.txt", seal(config_doc(R"(CheckAdIcon="no")")));
    start(5);
    EXPECT_FALSE(rc().cross_promotion_enabled);
    EXPECT_FALSE(rc().icon_first_cached || rc().icon_list_walked || rc().house_ad_first_cached ||
                 rc().house_ad_list_walked);
}

TEST_F(Cache, OnePackageAsIconAndPictureGivesTwoFiles) {
    packaged(packaged_attrs());
    server.serve("/p/com.promo.z.png", picture(0));
    // The same address serves as icon and as full-screen picture. The two uses differ only in the
    // suffix of the cached file, which keeps one from overwriting the other.
    std::string entries = "PakgeA=\"" + server.url("/p/com.promo.z.png") + "\" FULAdA=\"" +
                          server.url("/p/com.promo.z.png") + "\" ";
    server.serve("/account.txt", seal(config_doc(entries + R"(CheckAdIcon="true")")));
    server.serve("/game.txt", seal(config_doc(entries + R"(CheckAdIcon="true")")));
    start(6);
    EXPECT_TRUE(dev->files().exists(data / "com.promo.z#icon.png"));
    EXPECT_TRUE(dev->files().exists(data / "com.promo.z%fulladd.png"));
    EXPECT_TRUE(rc().house_ad_list_walked);
}

TEST_F(Chain, StoreLinks) {
    standard_documents();
    // Replaces the standard game document, since the publisher name in the search link comes from
    // AO_N. The space in the name is expected in the link as it stands.
    server.serve("/game.txt", seal(config_doc(R"(AO_N="Studio X")")));
    start();
    rc().open_more_apps_link();
    rc().open_rate_us_link();
    EXPECT_EQ(dev->opener().opened(),
              (std::vector<std::string>{"market://search?q=pub:Studio X",
                                        "market://details?id=" + dev->package_id()}));
}

}  // namespace
