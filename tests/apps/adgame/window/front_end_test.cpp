// The window's input and sound through SDL itself: events pushed into SDL's queue go through the
// real pump; sound goes through SDL's disk driver into a file.

#include "apps/adgame/front_end.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "apps/adgame/ad_overlay.hpp"
#include "apps/adgame/session.hpp"
#include "frame_compare.hpp"
#include "game/mission/game_manager.hpp"
#include "platform/engine/camera.hpp"
#include "platform/input/controls.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/scene_components.hpp"
#include "platform/render/skinned_model.hpp"
#include "platform/sdk/journal.hpp"
#include "platform/sdk/screen_ads.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/text.hpp"
#include "platform/window/audio.hpp"
#include "tests/support/scratch.hpp"
#include "tests/support/test_publisher.hpp"

namespace {

class FrontEndTest : public ::testing::Test {
  protected:
    // A session on `content` drawn offscreen at 640x360 with the audio driver named.
    void open(const std::string& content, const char* audio_driver = "none-such") {
        ::setenv("SDL_AUDIODRIVER", audio_driver, 1);
        ::setenv("SDL_DISKAUDIOFILE", (dir / "audio.raw").c_str(), 1);
        adgame::SessionOptions o;
        o.content_dir = content;
        o.assets_dir = testsupport::shared_test_assets();
        o.data_dir = dir.path();
        o.ad_profile = profile;
        session = std::make_unique<adgame::Session>(std::move(o));
        adgame::FrontEndOptions fo;
        fo.width = width;
        fo.height = height;
        fo.offscreen = true;
        fo.touch = touch;
        fo.content_dir = content;
        fo.screenshot_dir = screenshot_dir ? *screenshot_dir : dir.path().string();
        auto opened = adgame::FrontEnd::open(*session, fo);
        ASSERT_TRUE(opened.ok()) << opened.error();
        front = std::move(*opened);
        const auto started = session->start();
        ASSERT_TRUE(started.ok()) << started.error();
        session->advance_frames(2);
    }
    void TearDown() override {
        front.reset();
        session.reset();
        ::unsetenv("SDL_AUDIODRIVER");
    }

    static void push_mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    static void push_key(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    static void push_finger(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    static void push_window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }
    static void push_motion(int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        SDL_PushEvent(&e);
    }
    static void push_finger(Uint32 type, float x, float y, SDL_FingerID finger) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    // Level 1 open with its objective panel up, typed out.
    void enter_mission() {
        session->device().settings().set_int("LevelIndex", 1);
        session->world().load_scene("Gameplay");
        ASSERT_TRUE(
            session
                ->advance_until([&] { return active("ObjectivePanel"); }, 5, "the objective panel")
                .ok);
        session->advance_seconds(8);
    }
    float yaw() {
        auto* gm = game::GameManager::instance.get();
        return gm ? gm->player_object->transform().euler_angles().y : 0.0f;
    }
    bool active(const char* name) { return session->world().find(name) != nullptr; }
    // The middle of an active object's rectangle as the window lays it out, in pixels.
    std::pair<int, int> centre_of(const char* name) {
        ui::Layout layout;
        layout.update(session->world(), 640, 360);
        const ui::ScreenRect* r = layout.rect_of(session->world().find(name));
        EXPECT_TRUE(r) << name << " is not laid out";
        if (!r) return {-1, -1};
        return {static_cast<int>(r->x + r->width / 2), static_cast<int>(r->y + r->height / 2)};
    }
    void click_at(std::pair<int, int> at) {
        push_mouse(SDL_MOUSEBUTTONDOWN, at.first, at.second);
        push_mouse(SDL_MOUSEBUTTONUP, at.first, at.second);
    }
    input::Controls& controls() { return session->controls(); }

    testsupport::TempDir dir;
    testsupport::LogCapture log;
    bool touch = false;
    std::optional<std::string> screenshot_dir;  // none: the scratch folder
    int width = 640, height = 360;
    std::string profile;  // the ad networks' behaviour; empty: the everyday one
    std::unique_ptr<adgame::Session> session;
    std::unique_ptr<adgame::FrontEnd> front;
};

const std::string kShapes = RUNNER_WINDOW_DATA "/content";

TEST_F(FrontEndTest, AClickHitsTheButtonWhoseRectangleHoldsIt) {
    open(ADGAME_CONTENT_DIR);
    ASSERT_TRUE(active("Play"));
    const auto play = centre_of("Play"), exit = centre_of("Exit");
    // Beside the buttons nothing happens; "Exit" opens the exit dialog.
    click_at({100, play.second});
    session->advance_frames(2);
    EXPECT_FALSE(active("ExitDialog"));
    EXPECT_FALSE(active("LoadingScreen"));

    // A press that slides off the button before the release is no click.
    push_mouse(SDL_MOUSEBUTTONDOWN, play.first, play.second);
    push_mouse(SDL_MOUSEBUTTONUP, 100, play.second);
    session->advance_frames(2);
    EXPECT_FALSE(active("LoadingScreen"));

    click_at(exit);
    session->advance_frames(2);
    ASSERT_TRUE(active("ExitDialog"));
    // The dialog's backdrop now covers "Play": a click there reaches nothing.
    click_at(play);
    session->advance_frames(2);
    EXPECT_FALSE(active("LoadingScreen"));
}

TEST_F(FrontEndTest, AFullScreenAdTakesThePressesUntilItsCloseButtonEndsIt) {
    open(ADGAME_CONTENT_DIR);
    // The start-up interstitial comes up within the first seconds.
    ASSERT_TRUE(session
                    ->advance_until(
                        [&] {
                            std::vector<sdk::ScreenAd> ads;
                            sdk::ads_on_screen(session->world(), ads);
                            return !ads.empty() && ads.front().placement.anchor ==
                                                       sdk::AdSlot::Placement::Anchor::Full;
                        },
                        10, "an interstitial")
                    .ok);
    auto& journal = session->world().service<sdk::Journal>();
    // In its first half second it takes presses and does nothing with them: they were aimed at
    // what was there before it.
    push_mouse(SDL_MOUSEBUTTONDOWN, 320, 150);
    push_mouse(SDL_MOUSEBUTTONUP, 320, 150);
    session->advance_frames(1);
    EXPECT_EQ(journal.count("screen", "click"), 0u) << "a tap in the guard time reached the ad";
    EXPECT_FALSE(active("LoadingScreen"));
    session->advance_seconds(0.6);
    // Before its countdown ends the close corner is part of the creative: a tap, journalled,
    // opening the store link; and the game's "Play" beneath gets nothing.
    push_mouse(SDL_MOUSEBUTTONDOWN, 612, 24);
    push_mouse(SDL_MOUSEBUTTONUP, 612, 24);
    push_mouse(SDL_MOUSEBUTTONDOWN, 320, 150);
    push_mouse(SDL_MOUSEBUTTONUP, 320, 150);
    session->advance_frames(1);
    EXPECT_EQ(journal.count("screen", "click"), 2u);
    ASSERT_FALSE(session->device().opener().opened().empty());
    EXPECT_EQ(session->device().opener().opened().back().rfind("market://details?id=", 0), 0u);
    EXPECT_FALSE(active("LoadingScreen"));

    session->advance_seconds(3.1);
    std::vector<sdk::ScreenAd> ads;
    sdk::ads_on_screen(session->world(), ads);
    ASSERT_FALSE(ads.empty()) << "the ad ended by itself before its close button came";
    push_mouse(SDL_MOUSEBUTTONDOWN, 612, 24);
    push_mouse(SDL_MOUSEBUTTONUP, 612, 24);
    session->advance_frames(3);
    sdk::ads_on_screen(session->world(), ads);
    for (auto& a : ads) EXPECT_NE(a.placement.anchor, sdk::AdSlot::Placement::Anchor::Full);
    EXPECT_EQ(journal.count("screen", "click"), 2u);
}

// The shop's "Watch a video" through the window: the rewarded video's skip asks first; keeping
// on watching to the end pays the reward, confirming the skip loses it.
TEST_F(FrontEndTest, SkippingARewardedVideoWarnsAndOnlyAVideoWatchedToTheEndPays) {
    profile = "instant";  // every load fills at once, every video left to play is finished
    open(ADGAME_CONTENT_DIR);
    auto& world = session->world();
    auto& journal = world.service<sdk::Journal>();
    auto ads_up = [&] {
        std::vector<sdk::ScreenAd> ads;
        sdk::ads_on_screen(world, ads);
        return !ads.empty() && ads.front().placement.anchor == sdk::AdSlot::Placement::Anchor::Full;
    };
    // Runs until no full-screen ad has been up for three seconds: the start-up and level-menu
    // interstitials come and go by themselves.
    auto settle = [&] {
        int quiet = 0;
        return session
            ->advance_until([&] { return (quiet = ads_up() ? 0 : quiet + 1) >= 180; }, 60,
                            "a screen with no full-screen ad")
            .ok;
    };
    // The level menu makes the ad layer (the configuration's addresses are not served here).
    world.load_scene("Level Menu");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(active("AdsCaller"));
    world.load_scene("Gun_Selection");
    ASSERT_TRUE(session->advance_until([&] { return active("FreeCash"); }, 5, "the shop").ok);
    ASSERT_TRUE(settle());
    ui::Layout layout;
    layout.update(world, 640, 360);
    auto centre = [](const ui::ScreenRect& r) {
        return std::pair<int, int>(static_cast<int>(r.x + r.width / 2),
                                   static_cast<int>(r.y + r.height / 2));
    };
    const auto skip = centre(adgame::AdOverlay::close_rect(layout));
    const auto confirm = centre(adgame::AdOverlay::skip_confirm_rect(layout));
    const auto keep = centre(adgame::AdOverlay::keep_watching_rect(layout));
    auto video_up = [&] {
        std::vector<sdk::ScreenAd> ads;
        sdk::ads_on_screen(world, ads);
        return !ads.empty() && ads.front().kind == sdk::AdSlot::Kind::Rewarded;
    };
    auto start_video = [&] {
        // The first request may only get the networks loading; the button asks again.
        for (int i = 0; i < 10 && !video_up(); ++i) {
            click_at(centre_of("FreeCash"));
            session->advance_frames(10);
        }
        return video_up();
    };
    auto paid = [&] { return journal.count("placement", "increasetext"); };
    auto shot = [&](const char* name) {
        const auto written = front->screenshot(name);
        EXPECT_TRUE(written.ok()) << written.error();
        auto read = frametest::read_frame((dir / (std::string(name) + ".png")).string());
        EXPECT_TRUE(read.ok()) << read.error();
        return read.ok() ? std::move(*read) : frametest::Picture{};
    };
    const ui::ScreenRect confirm_rect = adgame::AdOverlay::skip_confirm_rect(layout);
    auto warning_drawn = [&](const frametest::Picture& p) {
        // The warning's "Skip" button is dark red where the creative was.
        return frametest::count_near(p, static_cast<int>(confirm_rect.x),
                                     static_cast<int>(confirm_rect.y),
                                     static_cast<int>(confirm_rect.width),
                                     static_cast<int>(confirm_rect.height), 128, 38, 38, 6) > 500;
    };

    // Skip, then keep watching: the video plays on to its end and pays.
    ASSERT_TRUE(start_video());
    session->advance_seconds(0.6);  // past the guard against taps meant for the shop
    EXPECT_FALSE(warning_drawn(shot("before-skip")));
    click_at(skip);
    session->advance_frames(1);
    EXPECT_TRUE(video_up()) << "the skip ended the video without asking";
    EXPECT_TRUE(warning_drawn(shot("warning")));
    click_at(keep);
    session->advance_frames(1);
    ASSERT_TRUE(video_up());
    EXPECT_FALSE(warning_drawn(shot("kept")));
    EXPECT_EQ(paid(), 0u);
    ASSERT_TRUE(session->advance_until([&] { return !video_up(); }, 10, "the video's end").ok);
    session->advance_frames(2);
    EXPECT_EQ(paid(), 1u);
    EXPECT_EQ(world.find("RewardText")->get_component<ui::Text>()->text, "500");

    // Skip and confirm: the video ends at once and pays nothing.
    ASSERT_TRUE(settle());
    ASSERT_TRUE(start_video());
    session->advance_seconds(0.6);
    click_at(skip);
    session->advance_frames(1);
    ASSERT_TRUE(video_up());
    click_at(confirm);
    session->advance_frames(3);
    EXPECT_FALSE(video_up());
    session->advance_seconds(3);
    EXPECT_EQ(paid(), 1u);
    EXPECT_EQ(world.find("RewardText")->get_component<ui::Text>()->text, "500");
    EXPECT_EQ(journal.count("screen", "click"), 0u)
        << "a press meant for a button hit the creative";
}

// Without a screenshot folder nothing is written, least of all into the folder the run
// started from (a test once left a picture at the top of the source tree that way).
TEST_F(FrontEndTest, WithoutAScreenshotFolderNoScreenshotIsWritten) {
    screenshot_dir = "";
    open(kShapes);
    const auto started_in = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const auto written = front->screenshot("stray");
    std::filesystem::current_path(started_in);
    EXPECT_FALSE(written.ok());
    const std::string error = written.ok() ? "" : written.error();
    EXPECT_NE(error.find("no screenshot folder"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "stray.png"));
}

TEST_F(FrontEndTest, KeysReachTheVirtualButtonsTheGameReads) {
    open(kShapes);
    const std::pair<SDL_Keycode, const char*> keys[] = {
        {SDLK_w, "Forward"},         {SDLK_SPACE, "Jump"},  {SDLK_c, "Crouch"},
        {SDLK_r, "Reload"},          {SDLK_e, "Use"},       {SDLK_g, "Grenade"},
        {SDLK_3, "Select Weapon 3"}, {SDLK_ESCAPE, "Pause"}};
    for (auto [key, name] : keys) {
        SCOPED_TRACE(name);
        push_key(key, true);
        session->advance_frames(1);
        EXPECT_TRUE(controls().get_button_down(name));
        session->advance_frames(1);
        EXPECT_TRUE(controls().get_button(name));
        push_key(key, false);
        session->advance_frames(1);
        EXPECT_FALSE(controls().get_button(name));
    }
}

TEST_F(FrontEndTest, AControllerReachesTheSameButtonsAndAxesByTheGamesTable) {
    open(kShapes);
    auto push_button = [](Uint8 button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = button;
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    };
    auto push_axis = [](Uint8 axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = axis;
        e.caxis.value = value;
        SDL_PushEvent(&e);
    };
    push_button(SDL_CONTROLLER_BUTTON_B, true);
    session->advance_frames(1);
    EXPECT_TRUE(controls().get_button("Crouch"));
    push_button(SDL_CONTROLLER_BUTTON_B, false);
    push_axis(SDL_CONTROLLER_AXIS_RIGHTY, -32767);  // pushed up: looking up is positive
    push_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    session->advance_frames(1);
    EXPECT_FALSE(controls().get_button("Crouch"));
    EXPECT_NEAR(controls().get_axis_raw("Joystick Look Y"), 1.0f, 1e-4f);
    EXPECT_TRUE(controls().get_button("Fire")) << "the trigger past half-way";
    push_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 10000);
    session->advance_frames(1);
    EXPECT_FALSE(controls().get_button("Fire"));
}

TEST_F(FrontEndTest, FingersAndTheTouchMouseDriveTheOnScreenControls) {
    touch = true;
    open(kShapes);
    // FireButton: 160x160 units, 40 in from the bottom-right corner: pixels 540..620, 260..340.
    push_mouse(SDL_MOUSEBUTTONDOWN, 580, 300);
    session->advance_frames(1);
    EXPECT_TRUE(controls().get_button("Fire"));
    push_mouse(SDL_MOUSEBUTTONUP, 580, 300);
    session->advance_frames(1);
    EXPECT_FALSE(controls().get_button("Fire"));

    // MoveStick: 200x200 units from (40, 40) at the bottom left: pixels 20..120, 240..340. A finger
    // at its right edge, half-way up, pushes full right.
    push_finger(SDL_FINGERDOWN, 119.0f / 640, 290.0f / 360);
    session->advance_frames(1);
    EXPECT_NEAR(controls().get_axis_raw("Joystick Move X"), 0.98f, 0.02f);
    EXPECT_NEAR(controls().get_axis_raw("Joystick Move Y"), 0.0f, 0.02f);
    push_finger(SDL_FINGERMOTION, 70.0f / 640, 240.0f / 360);
    session->advance_frames(1);
    EXPECT_NEAR(controls().get_axis_raw("Joystick Move X"), 0.0f, 0.02f);
    EXPECT_NEAR(controls().get_axis_raw("Joystick Move Y"), 1.0f, 0.02f);
    push_finger(SDL_FINGERUP, 70.0f / 640, 240.0f / 360);
    session->advance_frames(1);
    EXPECT_EQ(controls().get_axis_raw("Joystick Move Y"), 0.0f);
}

TEST_F(FrontEndTest, LosingFocusPausesTheGameAndItsSoundUntilFocusReturns) {
    open(kShapes);
    auto& world = session->world();
    const double before = world.time().time;
    push_window(SDL_WINDOWEVENT_FOCUS_LOST);
    session->advance_frames(3);
    EXPECT_EQ(world.time_scale(), 0.0f);
    EXPECT_TRUE(session->device().audio().paused());
    // The pump runs before the frame, so the frame that saw the event is already still.
    EXPECT_EQ(world.time().time, before);
    push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
    session->advance_frames(1);
    EXPECT_EQ(world.time_scale(), 1.0f);
    EXPECT_FALSE(session->device().audio().paused());
    EXPECT_GE(log.index_of("window: focus lost, game paused"), 0);
}

// A second focus-lost before the focus returns must not take the paused state as the one to
// come back to: one focus-gained resumes at the speed and sound from before the first.
TEST_F(FrontEndTest, TwoFocusLossesThenOneReturnResumeTheSpeedFromBefore) {
    open(kShapes);
    auto& world = session->world();
    world.set_time_scale(0.5f);
    push_window(SDL_WINDOWEVENT_FOCUS_LOST);
    session->advance_frames(2);
    push_window(SDL_WINDOWEVENT_FOCUS_LOST);
    session->advance_frames(2);
    EXPECT_EQ(world.time_scale(), 0.0f);
    push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
    session->advance_frames(1);
    EXPECT_EQ(world.time_scale(), 0.5f);
    EXPECT_FALSE(session->device().audio().paused());
}

// In a mission the mouse looks around: moved down (toward the player), the view pitches down.
TEST_F(FrontEndTest, MovingTheMouseDownPitchesTheViewDown) {
    open(ADGAME_CONTENT_DIR);
    session->device().settings().set_int("LevelIndex", 1);
    ASSERT_TRUE(session->world().load_scene_now("Gameplay"));
    session->advance_frames(240);  // the objective has typed itself out
    click_at(centre_of("Ok"));
    session->advance_frames(30);
    ASSERT_GT(session->world().time_scale(), 0.0f) << "the mission is not being played";
    engine::Camera* camera = engine::Camera::main(session->world());
    ASSERT_TRUE(camera);
    const float before = camera->transform().forward().y;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 0;
    e.motion.yrel = 40;  // SDL's y grows downward
    e.motion.x = 320;
    e.motion.y = 200;
    SDL_PushEvent(&e);
    session->advance_frames(2);
    EXPECT_LT(camera->transform().forward().y, before - 0.05f);
}

TEST_F(FrontEndTest, WithNoSoundDeviceTheGamePlaysOnSilentlyAfterOneLine) {
    open(ADGAME_CONTENT_DIR, "none-such");
    session->device().audio().play_sound("click");
    session->advance_frames(10);
    const auto lines = log->lines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.rfind("audio: no sound device", 0) == 0; }),
              1);
    EXPECT_TRUE(active("Play"));
}

// Samples SDL's disk driver wrote from sample `from` on, waiting (bounded) until there are
// `count` of them.
std::vector<std::int16_t> recorded(const std::filesystem::path& file, std::size_t from,
                                   std::size_t count) {
    const auto wanted = (from + count) * 2;
    for (int i = 0;
         i < 500 && (!std::filesystem::exists(file) || std::filesystem::file_size(file) < wanted);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from * 2));
    std::vector<std::int16_t> out(count);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count * 2));
    out.resize(static_cast<std::size_t>(in.gcount()) / 2);
    return out;
}

std::size_t samples_so_far(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<std::size_t>(size) / 2;
}

TEST_F(FrontEndTest, AShotSoundsThroughTheDeviceAtFullLevelAndThePauseSilencesIt) {
    open(kShapes, "disk");
    // Sound under the global pause is never heard...
    session->device().audio().set_paused(true);
    session->device().audio().play_sound("shot_pistol");
    session->device().audio().set_paused(false);
    // ...a shot played now is. The device has been writing silence since it opened; what it
    // wrote from here on holds the shot.
    const std::size_t from = samples_so_far(dir / "audio.raw");
    session->device().audio().play_sound("shot_pistol");
    // Stereo: two samples a frame; half a second of them.
    constexpr int kPerSecond = window::Mixer::kRate * 2;
    const auto samples = recorded(dir / "audio.raw", from, kPerSecond / 2);
    ASSERT_GE(samples.size(), static_cast<std::size_t>(kPerSecond / 2));
    const auto onset =
        std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    ASSERT_NE(onset, samples.end()) << "nothing was played";
    // The shot rises to a loud peak in its first 20 ms and has died away 250 ms in.
    const auto attack_end = std::min(samples.end(), onset + kPerSecond / 50);
    int peak = 0;
    for (auto it = onset; it != attack_end; ++it) peak = std::max(peak, std::abs(int(*it)));
    EXPECT_GT(peak, 12000);
    const auto tail = onset + kPerSecond / 4;
    if (tail < samples.end()) {
        EXPECT_TRUE(std::all_of(tail, samples.end(), [](std::int16_t v) { return v == 0; }));
    }
    EXPECT_EQ(log.index_of("audio: no sound device"), -1);
}

// The process's resident memory now, in bytes.
long resident_bytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Offscreen nothing paces the frames: unless each one waits for the rasteriser, the driver
// queues every mission frame's commands and data (megabytes each at the runner's frame size)
// and the run grows by gigabytes over three levels.
TEST_F(FrontEndTest, ASteadyOffscreenMissionHoldsItsMemory) {
    width = 1280;
    height = 720;
    open(ADGAME_CONTENT_DIR);
    session->device().settings().set_int("LevelIndex", 20);
    session->device().settings().set_int("MaxPlayed", 20);
    ASSERT_TRUE(session->world().load_scene_now("Gameplay"));
    session->advance_frames(60);  // the level built, textures and buffers made
    const long before = resident_bytes();
    session->advance_frames(120);
    const long grown = resident_bytes() - before;
    EXPECT_LT(grown, 32L << 20) << "grew by " << (grown >> 20) << " MB in 120 frames";
}

// The turn between two yaw readings, in degrees, the short way round.
float turned(float from, float to) {
    float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return std::fabs(d);
}

TEST_F(FrontEndTest, A200PixelMouseFlickTurnsTheViewByTheConfiguredAmount) {
    open(ADGAME_CONTENT_DIR);
    enter_mission();
    click_at(centre_of("Ok"));
    ASSERT_TRUE(session->advance_until([&] { return !active("ObjectivePanel"); }, 2, "OK").ok);
    session->advance_frames(2);  // the look takes the mouse after a frame in play
    const float before = yaw();
    push_motion(200, 0);
    session->advance_frames(2);
    // 0.05 look units a pixel at 3 degrees a unit: 30 degrees, far past the old 3-degree cap.
    EXPECT_NEAR(turned(before, yaw()), 30.0f, 0.5f);

    session->device().settings().set_int("LookSensitivity", 50);
    const float half = yaw();
    push_motion(200, 0);
    session->advance_frames(2);
    EXPECT_NEAR(turned(half, yaw()), 15.0f, 0.5f);
}

TEST_F(FrontEndTest, OnATouchScreenTheRightHalfLooksAndOkTakesItsTouchWhileThePanelIsUp) {
    touch = true;
    open(ADGAME_CONTENT_DIR);
    enter_mission();
    // With the panel up no control takes a touch, not even on the Use button itself, so OK's
    // own area is OK's wherever the controls are laid out.
    const auto use = centre_of("UseButton");
    push_finger(SDL_FINGERDOWN, use.first / 640.0f, use.second / 360.0f, 2);
    session->advance_frames(1);
    EXPECT_FALSE(controls().get_button("Use"));
    push_finger(SDL_FINGERUP, use.first / 640.0f, use.second / 360.0f, 2);
    const auto ok = centre_of("Ok");
    push_finger(SDL_FINGERDOWN, ok.first / 640.0f, ok.second / 360.0f, 3);
    session->advance_frames(1);
    EXPECT_FALSE(controls().get_button("Use"));
    push_finger(SDL_FINGERUP, ok.first / 640.0f, ok.second / 360.0f, 3);
    session->advance_frames(2);
    ASSERT_FALSE(active("ObjectivePanel")) << "OK was pressed";
    EXPECT_EQ(session->world().time_scale(), 1.0f);

    // A drag across the upper right of the screen, clear of the buttons, turns the view.
    const float before = yaw();
    push_finger(SDL_FINGERDOWN, 0.62f, 0.4f, 4);
    session->advance_frames(1);
    for (int i = 1; i <= 5; ++i) {
        push_finger(SDL_FINGERMOTION, 0.62f + 0.02f * static_cast<float>(i), 0.4f, 4);
        session->advance_frames(1);
    }
    push_finger(SDL_FINGERUP, 0.72f, 0.4f, 4);
    session->advance_frames(1);
    EXPECT_GT(turned(before, yaw()), 3.0f);
    EXPECT_EQ(controls().get_axis_raw("Joystick Move X"), 0.0f) << "the right half moves nothing";
}

TEST_F(FrontEndTest, AMinuteOfFullFightRecordedByTheDiskDriverNeverReachesFullScale) {
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);  // the driver writes as fast as the mixer fills
    open(kShapes, "disk");
    ::unsetenv("SDL_DISKAUDIODELAY");
    auto& audio = session->device().audio();
    const auto file = dir / "audio.raw";
    constexpr std::size_t kPerSecond = window::Mixer::kRate * 2;
    const std::size_t from = samples_so_far(file);
    // Every tenth of a second of sound: the player's rifle, a volley of enemy rifles from both
    // sides, footsteps; a grenade every two seconds. Far more than any level puts on at once.
    std::size_t tick = 0;
    for (std::size_t now = from; now < from + 60 * kPerSecond; now = samples_so_far(file)) {
        while (from + tick * kPerSecond / 10 <= now) {
            audio.play_sound("shot_rifle", {1, 0, device::kPriorityPlayer});
            for (int e = 0; e < 8; ++e)
                audio.play_sound("enemy_shot", {1, e % 2 ? 0.8f : -0.8f, device::kPriorityWorld});
            audio.play_sound("footstep", {1, 0, device::kPriorityAmbient});
            if (tick % 20 == 0) audio.play_sound("explosion", {1, 0, device::kPriorityWorld});
            ++tick;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto samples = recorded(file, from, 60 * kPerSecond);
    ASSERT_EQ(samples.size(), 60 * kPerSecond);
    int peak = 0;
    std::size_t full = 0;
    for (std::int16_t v : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(v)));
        if (v == 32767 || v == -32768) ++full;
    }
    EXPECT_EQ(full, 0u) << "samples at full scale";
    EXPECT_GT(peak, 20000) << "the fight is loud, only not clipped";
}

TEST_F(FrontEndTest, WhatTheCameraHoldsIsDrawnOverAWallRightInFrontOfIt) {
    open(kShapes);
    auto& world = session->world();
    engine::GameObject* cam = world.find("Main Camera");
    ASSERT_TRUE(cam);
    // A gun 0.5 m ahead of the eye and a wall 0.3 m ahead, as when the player stands at one.
    auto* gun = world.create_object("Gun", cam);
    gun->transform().set_local_position({0, 0, 0.5f});
    gun->transform().set_local_scale({0.1f, 0.1f, 0.1f});
    auto* gun_mesh = gun->add_component<render::MeshRenderer>();
    gun_mesh->color = {0, 0, 1, 1};
    gun_mesh->emission = {0, 0, 1, 1};
    auto* wall = world.create_object("Wall");
    wall->transform().set_position(cam->transform().position() + cam->transform().forward() * 0.3f);
    wall->transform().set_rotation(cam->transform().rotation());
    wall->transform().set_local_scale({4, 4, 0.01f});
    auto* wall_mesh = wall->add_component<render::MeshRenderer>();
    wall_mesh->color = {1, 0, 0, 1};
    wall_mesh->emission = {1, 0, 0, 1};
    session->advance_frames(1);
    const auto written = front->screenshot("held");
    ASSERT_TRUE(written.ok()) << written.error();
    auto read = frametest::read_frame((dir / "held.png").string());
    ASSERT_TRUE(read.ok()) << read.error();
    frametest::Picture p = std::move(*read);
    auto at = [&](int x, int y) {
        return &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                        static_cast<std::size_t>(x)) *
                       4];
    };
    const std::uint8_t* centre = at(320, 180);
    EXPECT_GT(centre[2], 200) << "the gun, in front of the wall";
    EXPECT_LT(centre[0], 60);
    const std::uint8_t* edge = at(40, 40);
    EXPECT_GT(edge[0], 200) << "the wall everywhere else";

    // A skinned model in hand (the weapon models, the arms) too: a rifle seen from the side.
    gun->set_active(false);
    auto* rifle = world.create_object("Rifle", cam);
    rifle->transform().set_local_position({0.2f, 0, 0.5f});
    rifle->transform().set_local_rotation(engine::Quat::euler(0, 90, 0));
    auto* rifle_model = rifle->add_component<render::SkinnedModel>();
    // The shapes content has no models: the game's own rifle, named from the shapes folder.
    rifle_model->model =
        std::filesystem::relative(std::filesystem::path(ADGAME_CONTENT_DIR) / "models/rifle.glb",
                                  std::filesystem::path(kShapes))
            .string();
    rifle_model->awake();
    ASSERT_NE(rifle_model->data(), nullptr);
    session->advance_frames(1);
    const auto held_skinned = front->screenshot("held_skinned");
    ASSERT_TRUE(held_skinned.ok()) << held_skinned.error();
    auto read_skinned = frametest::read_frame((dir / "held_skinned.png").string());
    ASSERT_TRUE(read_skinned.ok()) << read_skinned.error();
    p = std::move(*read_skinned);
    const std::uint8_t* stock = at(320, 180);
    EXPECT_LT(stock[0], 150) << "the rifle, in front of the wall";
    EXPECT_GT(at(40, 40)[0], 200) << "the wall everywhere else";
}

}  // namespace
