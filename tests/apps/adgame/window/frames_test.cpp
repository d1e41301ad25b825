// Frames drawn offscreen at fixed points of a scenario, compared with the reference pictures
// under tests/apps/adgame/window/reference. Set ADGAME_UPDATE_REFERENCES=1 to write new references
// (look at them before committing).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "apps/adgame/front_end.hpp"
#include "apps/adgame/player.hpp"
#include "apps/adgame/scenario.hpp"
#include "apps/adgame/session.hpp"
#include "frame_compare.hpp"
#include "platform/render/renderer.hpp"
#include "tests/support/scratch.hpp"
#include "tests/support/test_publisher.hpp"

namespace {

using frametest::Picture;

constexpr int kTolerance = 2;
constexpr int kMaxOutliers = 48;
const char* const kFrames[] = {"title", "level_menu",   "shop",           "level1",
                               "pause", "interstitial", "level_complete", "shapes"};
// A fight on each of three themes: shots, a grenade's blast, and who it killed.
const char* const kFightFrames[] = {"fight1", "blast1",  "death1",  "fight7", "blast7",
                                    "death7", "fight13", "blast13", "death13"};

std::filesystem::path reference_dir() {
    return std::filesystem::path(ADGAME_SOURCE_DIR) / "tests/apps/adgame/window/reference";
}

bool load(const std::filesystem::path& path, Picture& p, std::string& error) {
    auto read = frametest::read_frame(path.string());
    if (!read) {
        error = read.error();
        return false;
    }
    p = std::move(*read);
    return true;
}

// Plays a scenario against a content folder with the window drawn offscreen at 640x360. Returns
// what went wrong, empty when it played: a failed assertion in the suite's set-up would only
// mark the frame tests skipped, which a test run counts as green.
std::string render_scenario(const std::filesystem::path& root, const std::filesystem::path& assets,
                            const std::string& content, const std::string& scenario_file) {
    adgame::SessionOptions o;
    o.content_dir = content;
    o.assets_dir = assets;
    o.data_dir = root / ("data-" + std::filesystem::path(scenario_file).stem().string());
    std::filesystem::create_directories(o.data_dir);
    adgame::Session session(std::move(o));
    adgame::FrontEndOptions fo;
    fo.width = 640;
    fo.height = 360;
    fo.offscreen = true;
    fo.content_dir = content;
    fo.screenshot_dir = (root / "shots").string();
    auto front = adgame::FrontEnd::open(session, fo);
    if (!front) return scenario_file + ": " + front.error();
    if (auto started = session.start(); !started) return scenario_file + ": " + started.error();
    auto scenario = adgame::load_scenario_file(scenario_file, adgame::default_step_registry());
    if (!scenario) return scenario_file + ": " + scenario.error();
    const auto report = adgame::play(*scenario, session);
    if (report.passed) return {};
    std::string lines = scenario_file + ":\n";
    for (auto& l : report.lines()) lines += l + "\n";
    return lines;
}

class Frames : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // No sound card here: the dummy driver keeps the frames free of device probing.
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir_ = new testsupport::TempDir();
        // The frames show the screens themselves: the publisher has nothing for the loading
        // chain, so no promotion or start-up interstitial covers them, whatever else listens
        // on this machine.
        publisher_ = new testsupport::TestPublisher(dir_->path(),
                                                    testsupport::TestPublisher::Serves::Nothing);
        const auto assets = publisher_->assets_dir();
        setup_error_ = new std::string(render_scenario(dir_->path(), assets, ADGAME_CONTENT_DIR,
                                                       RUNNER_WINDOW_DATA "/frames.json"));
        *setup_error_ += render_scenario(dir_->path(), assets, RUNNER_WINDOW_DATA "/content",
                                         RUNNER_WINDOW_DATA "/shapes.json");
    }
    void SetUp() override { ASSERT_TRUE(setup_error_->empty()) << *setup_error_; }
    static void TearDownTestSuite() {
        delete publisher_;
        publisher_ = nullptr;
        delete dir_;
        dir_ = nullptr;
        delete setup_error_;
        setup_error_ = nullptr;
    }

    static Picture shot(const std::string& name) {
        Picture p;
        std::string error;
        EXPECT_TRUE(load(dir_->path() / "shots" / (name + ".png"), p, error)) << error;
        return p;
    }

    static testsupport::TempDir* dir_;
    static testsupport::TestPublisher* publisher_;
    static std::string* setup_error_;
};

testsupport::TempDir* Frames::dir_ = nullptr;
testsupport::TestPublisher* Frames::publisher_ = nullptr;
std::string* Frames::setup_error_ = nullptr;

// Compares each named shot under `shots` with its reference, or with ADGAME_UPDATE_REFERENCES
// set writes it as the new reference.
template <std::size_t N>
void match_references(const std::filesystem::path& shots, const char* const (&names)[N]) {
    const bool update = std::getenv("ADGAME_UPDATE_REFERENCES") != nullptr;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto actual_path = shots / (std::string(name) + ".png");
        const auto reference_path = reference_dir() / (std::string(name) + ".png");
        if (update) {
            std::filesystem::create_directories(reference_dir());
            std::filesystem::copy_file(actual_path, reference_path,
                                       std::filesystem::copy_options::overwrite_existing);
            continue;
        }
        Picture actual, reference;
        std::string error;
        ASSERT_TRUE(load(actual_path, actual, error)) << error;
        ASSERT_TRUE(load(reference_path, reference, error)) << error;
        ASSERT_EQ(actual.width, reference.width);
        ASSERT_EQ(actual.height, reference.height);
        const auto d = frametest::compare(actual, reference, kTolerance);
        if (d.outliers > kMaxOutliers) {
            // Keep the frame for a look; the test's folder goes away with it.
            const auto kept = std::filesystem::path(ADGAME_BINARY_DIR) / "frame-failures";
            std::filesystem::create_directories(kept);
            std::filesystem::copy_file(actual_path, kept / (std::string(name) + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        EXPECT_LE(d.outliers, kMaxOutliers)
            << d.outliers << " pixels differ by more than " << kTolerance << " (worst " << d.worst
            << ") inside x " << d.min_x << ".." << d.max_x << ", y " << d.min_y << ".." << d.max_y
            << "; the frame is kept under " << ADGAME_BINARY_DIR << "/frame-failures";
    }
}

TEST_F(Frames, MatchTheReferencePictures) {
    match_references(dir_->path() / "shots", kFrames);
}

// What a person should see, checked region by region so a failure names what is wrong.
TEST_F(Frames, RegionsHoldWhatTheScreenShows) {
    // Menus keep the top band (64 units, 32 pixels here) for the top banner: 320x50 units at the
    // top centre, pixels 240..400 x 0..25.
    auto banner_in_its_place = [](const Picture& p) {
        EXPECT_GT(frametest::count_near(p, 240, 0, 160, 25, 245, 245, 245, 3), 1500)
            << "no banner in the top banner's rectangle";
    };
    // A heading's letters drawn under the banner would be hidden by it; they belong just below.
    auto heading_below_the_banner = [](const Picture& p) {
        EXPECT_GT(frametest::count_near(p, 220, 34, 200, 28, 255, 255, 255, 40), 100)
            << "no heading under the banner's band";
    };
    {
        SCOPED_TRACE("title");
        const Picture p = shot("title");
        // The Play button (240x72 units, 100 above the safe area's middle) is the menu's blue...
        EXPECT_GT(frametest::count_near(p, 265, 100, 20, 25, 51, 102, 230, 3), 400)
            << "the Play button's rectangle is not blue";
        // ...with its white label in the middle, and the title's white letters above.
        EXPECT_GT(frametest::count_near(p, 300, 106, 40, 20, 255, 255, 255, 40), 10)
            << "no label on the Play button";
        heading_below_the_banner(p);
    }
    {
        SCOPED_TRACE("shop");
        const Picture p = shot("shop");
        banner_in_its_place(p);
        heading_below_the_banner(p);
        // The weapon on show stands out from the backdrop between the arrows.
        int weapon = 0;
        for (int y = 110; y < 220; ++y) {
            const auto* backdrop = p.at(230, y);
            for (int x = 250; x < 390; ++x) {
                const auto* q = p.at(x, y);
                int off = 0;
                for (int c = 0; c < 3; ++c) off = std::max(off, std::abs(q[c] - backdrop[c]));
                if (off > 30) ++weapon;
            }
        }
        EXPECT_GT(weapon, 2500) << "no weapon on show";
    }
    {
        SCOPED_TRACE("pause");
        const Picture p = shot("pause");
        banner_in_its_place(p);
        heading_below_the_banner(p);
        // The pause panel is on top of the objective panel: its Resume button is full blue.
        EXPECT_GT(frametest::count_near(p, 265, 96, 110, 30, 51, 102, 230, 3), 2500)
            << "the Resume button is covered";
    }
    {
        SCOPED_TRACE("interstitial");
        const Picture p = shot("interstitial");
        // The start-up interstitial: its network's test creative fills the screen under an "Ad"
        // badge, with the close button's countdown at the top right.
        EXPECT_GT(frametest::count_near(p, 0, 130, 640, 100, 60, 70, 150, 4), 20000)
            << "the interstitial's creative does not cover the screen";
        EXPECT_GT(frametest::count_near(p, 2, 2, 15, 9, 255, 204, 26, 10), 60) << "no Ad badge";
        EXPECT_GT(frametest::count_near(p, 608, 12, 12, 12, 255, 255, 255, 60), 3)
            << "no countdown at the top right";
    }
    {
        SCOPED_TRACE("level_complete");
        const Picture p = shot("level_complete");
        banner_in_its_place(p);
        heading_below_the_banner(p);
        // The native's media is drawn into the panel's media view (its network's creative, fb's
        // blue), and the result's buttons below the panel stay clear.
        EXPECT_GT(frametest::count_near(p, 150, 150, 180, 100, 60, 70, 150, 6), 4000)
            << "no native media in the media view";
        for (int x : {115, 265, 415})
            EXPECT_GT(frametest::count_near(p, x, 322, 110, 30, 51, 102, 230, 3), 2500)
                << "a result button at x " << x << " is covered";
    }
    {
        SCOPED_TRACE("shapes");
        const Picture p = shot("shapes");
        // Sky above the horizon: bluer at the top than near the horizon.
        const auto* top = p.at(320, 2);
        const auto* low = p.at(320, 120);
        EXPECT_GT(top[2] - top[0], low[2] - low[0] + 20) << "the sky has no gradient to blue";
        // The red box is lit: its pixels are red, brighter than its shadowed ground.
        EXPECT_GT(frametest::count_near(p, 150, 200, 60, 60, 200, 50, 50, 60), 50)
            << "no lit red box left of the centre";
        // The lamp glows orange whatever the light.
        EXPECT_GT(frametest::count_near(p, 314, 156, 12, 8, 255, 175, 50, 30), 30)
            << "the emissive cone does not glow";
        // The health bar is filled to 60%: red on the left, the dark backing on the right.
        EXPECT_GT(frametest::count_near(p, 14, 14, 80, 8, 230, 26, 26, 30), 300)
            << "the health bar's filled part is missing";
        EXPECT_EQ(frametest::count_near(p, 110, 14, 40, 8, 230, 26, 26, 30), 0)
            << "the health bar is filled past 60%";
        // The score is right-aligned dark text in its box at the top right.
        EXPECT_GT(frametest::count_near(p, 560, 10, 70, 20, 0, 0, 0, 60), 20)
            << "no dark score text at the top right";
    }
}

// Shots, a grenade's blast and who it killed on three themes, in a session of their own: a
// run of the menus' frames does not pay for them.
class FightFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        testsupport::TestPublisher publisher(dir_.path(),
                                             testsupport::TestPublisher::Serves::Nothing);
        const std::string error =
            render_scenario(dir_.path(), publisher.assets_dir(), ADGAME_CONTENT_DIR,
                            RUNNER_WINDOW_DATA "/fights.json");
        ASSERT_TRUE(error.empty()) << error;
    }
    Picture shot(const std::string& name) const {
        Picture p;
        std::string error;
        EXPECT_TRUE(load(dir_.path() / "shots" / (name + ".png"), p, error)) << error;
        return p;
    }
    testsupport::TempDir dir_;
};

TEST_F(FightFrames, MatchTheReferencesAndTheBlastReadsAsFire) {
    match_references(dir_.path() / "shots", kFightFrames);
    // Around the crosshair, where the grenade went off: fire is red-orange to yellow, and
    // burnt-out white would mean the blast's light is added up past what the tone curve keeps.
    auto count = [](const Picture& p, auto&& is) {
        int n = 0;
        for (int y = 120; y < 260; ++y)
            for (int x = 220; x < 420; ++x)
                if (is(p.at(x, y))) ++n;
        return n;
    };
    auto fire = [](const std::uint8_t* q) {
        return q[0] > 200 && q[1] > 90 && q[1] < 200 && q[2] < 110;
    };
    auto white = [](const std::uint8_t* q) { return q[0] > 240 && q[1] > 240 && q[2] > 240; };
    for (const char* theme : {"1", "7", "13"}) {
        SCOPED_TRACE(theme);
        const Picture blast = shot(std::string("blast") + theme);
        const int flames = count(blast, fire);
        EXPECT_GT(flames, 100) << "no fireball where the grenade went off";
        EXPECT_LT(count(blast, white) * 10, flames) << "the fireball burns out to white";
        // Under a second later the fire is out and smoke stands where it was.
        EXPECT_LT(count(shot(std::string("death") + theme), fire), flames / 5);
    }
}

}  // namespace
