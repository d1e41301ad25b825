/*
 * Checks that button and axis changes queued on a source reach the readers of input::Controls at
 * the start of the next frame. Most tests queue changes on the scripted source, tick the 60 Hz
 * virtual clock, then read; until that tick the readings stay as they were. The fixture turns this
 * cycle into short strings, so a run of frames compares as one list. Reader looks from inside an
 * update instead, and ListSource feeds the same buttons as an added source. The last test builds
 * on-screen controls from JSON scene data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/world.hpp"
#include "platform/input/input.hpp"

namespace {

struct Controls : ::testing::Test {
    engine::World world;  // 60 Hz virtual clock
    // Members are initialised in declaration order, so world must stay above in, and in above
    // script: each is taken from the one before.
    input::Controls& in = world.service<input::Controls>();
    input::ScriptedSource& script = in.scripted();

    // "H" held, "D" down, "U" up, "-" none: the button as seen after one more frame.
    std::string frame(const char* name) {
        // The tick comes first, so a call reports the frame it has just run, and a second call is
        // already one frame later. A fresh press reads "HD", as the button counts as held in the
        // frame it goes down.
        world.tick();
        std::string s;
        if (in.get_button(name)) s += 'H';
        if (in.get_button_down(name)) s += 'D';
        if (in.get_button_up(name)) s += 'U';
        return s.empty() ? "-" : s;
    }
    std::vector<std::string> frames(const char* name, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(frame(name));
        return out;
    }
};

TEST_F(Controls, DownAndUpLastOneFrameWithHeldInBetween) {
    script.press("Fire");
    EXPECT_FALSE(in.get_button("Fire")) << "a press waits for the next frame";
    auto seen = frames("Fire", 3);
    script.release("Fire");
    auto after = frames("Fire", 2);
    seen.insert(seen.end(), after.begin(), after.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"HD", "H", "H", "U", "-"}));
}

TEST_F(Controls, ChangesQueuedTogetherAreNeverLost) {
    struct Case {
        const char* name;
        void (*queue)(input::ScriptedSource&);
        std::vector<std::string> seen;
    };
    // One frame shows at most one flip of a button; later flips wait their turn. Two taps queue
    // press, release, press, release and so take four frames: HD, U, HD, U, then rest. Pressing a
    // held button gives no second down, and releasing an unheld one gives no up.
    const Case cases[] = {
        {"tap", [](input::ScriptedSource& s) { s.tap("Jump"); }, {"HD", "U", "-"}},
        {"two taps",
         [](input::ScriptedSource& s) {
             s.tap("Jump");
             s.tap("Jump");
         },
         {"HD", "U", "HD", "U", "-"}},
        {"press twice",
         [](input::ScriptedSource& s) {
             s.press("Jump");
             s.press("Jump");
         },
         {"HD", "H", "H"}},
        {"release unheld", [](input::ScriptedSource& s) { s.release("Jump"); }, {"-", "-"}},
    };
    for (const auto& c : cases) {
        // Each case needs its own world: "press twice" leaves Jump held, which would spoil the
        // first frame of the next case.
        engine::World w;
        auto& controls = w.service<input::Controls>();
        c.queue(controls.scripted());
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < c.seen.size(); ++i) {
            w.tick();
            std::string s;
            if (controls.get_button("Jump")) s += 'H';
            if (controls.get_button_down("Jump")) s += 'D';
            if (controls.get_button_up("Jump")) s += 'U';
            seen.push_back(s.empty() ? "-" : s);
        }
        EXPECT_EQ(seen, c.seen) << c.name;
    }
}

// Records what it reads in update, to show states are latched before any update runs.
struct Reader : engine::Component {
    void update() override {
        auto& in = world().service<input::Controls>();
        if (in.get_button_down("Fire")) ++downs;
        // In the first frame no press is latched, so downs is 0 and the press is queued;
        // fired_once keeps it to a single press.
        if (!fired_once && downs == 0) {
            in.scripted().press("Fire");  // from inside a frame: seen at the next frame's start
            fired_once = true;
        }
    }
    int downs = 0;
    bool fired_once = false;
};

TEST_F(Controls, UpdatesSeeTheStateLatchedAtTheFrameStart) {
    auto* reader = world.create_object("reader")->add_component<Reader>();
    world.tick();
    EXPECT_EQ(reader->downs, 0);
    EXPECT_FALSE(in.get_button("Fire"));
    world.tick();
    EXPECT_EQ(reader->downs, 1);
    // Fire is not released, so it stays held through these frames; a count still at 1 shows that
    // down belongs to the frame of the press alone.
    world.run_frames(5);
    EXPECT_EQ(reader->downs, 1);
}

TEST_F(Controls, SmoothedAxisApproachesTheRawValueWhichIsImmediate) {
    script.set_axis("Horizontal", 1.0f);
    world.tick();
    EXPECT_EQ(in.get_axis_raw("Horizontal"), 1.0f);
    // Smoothing moves 3 units a second by default, so one frame gives 3 / 60 = 0.05. The next 0.1
    // s adds six frames: 7 * 0.05 = 0.35.
    EXPECT_NEAR(in.get_axis("Horizontal"), 3.0f / 60.0f, 1e-5f);
    world.run_for(0.1);
    EXPECT_NEAR(in.get_axis("Horizontal"), 0.35f, 1e-4f);
    world.run_for(1.0);
    EXPECT_EQ(in.get_axis("Horizontal"), 1.0f) << "it settles exactly on the raw value";

    script.set_axis("Horizontal", -0.5f);
    world.tick();
    EXPECT_EQ(in.get_axis_raw("Horizontal"), -0.5f);
    // The smoothed value stood at 1, so without snap one frame would only bring it to 0.95.
    // Starting again from 0 it takes one step of 0.05 towards -0.5.
    EXPECT_NEAR(in.get_axis("Horizontal"), -0.05f, 1e-5f)
        << "snap drops to 0 on a flip, then moves on";
    script.set_axis("Horizontal", 0.0f);
    world.tick();
    EXPECT_EQ(in.get_axis("Horizontal"), 0.0f);

    in.configure_axis("Throttle", {.sensitivity = 2.0f, .snap = false});
    script.set_axis("Throttle", 1.0f);
    // At 2 units a second Throttle is at 1 after half of this time and rests there. The 0.25 s of
    // return then takes off 0.25 * 2 = 0.5.
    world.run_for(1.0);
    script.set_axis("Throttle", 0.0f);
    world.run_for(0.25);
    EXPECT_NEAR(in.get_axis("Throttle"), 0.5f, 1e-4f) << "without snap it glides back";

    script.set_axis("Vertical", 7.0f);
    world.tick();
    EXPECT_EQ(in.get_axis_raw("Vertical"), 1.0f) << "raw values are clamped to -1..1";
}

TEST_F(Controls, AMovedAxisAddsUpItsAmountsUncappedForOneLatchOnly) {
    script.move_axis("Mouse X", 6.0f);
    script.move_axis("Mouse X", 4.5f);
    script.move_axis("Mouse X", std::nanf(""));  // a broken reading moves nothing
    world.tick();
    // The sum 6 + 4.5 is exact in float, hence the plain equality. Moved amounts keep their size,
    // while positions from set_axis are clamped.
    EXPECT_EQ(in.get_axis_raw("Mouse X"), 10.5f);
    world.tick();
    EXPECT_EQ(in.get_axis_raw("Mouse X"), 0.0f) << "no motion this frame: at rest";
    script.move_axis("Mouse X", -3.0f);
    world.tick();
    EXPECT_EQ(in.get_axis_raw("Mouse X"), -3.0f) << "the earlier amounts are gone";
    // A position set afterwards holds like any stick.
    script.set_axis("Mouse X", 0.5f);
    world.run_frames(3);
    EXPECT_EQ(in.get_axis_raw("Mouse X"), 0.5f);
}

TEST_F(Controls, AxesRespondWhilePaused) {
    world.set_time_scale(0);
    script.set_axis("Horizontal", 1.0f);
    // Smoothing must run on unscaled time: 0.5 s is 30 frames, and 20 frames of 0.05 are enough to
    // reach 1. On scaled time the axis would stay at 0.
    world.run_for(0.5);
    EXPECT_EQ(in.get_axis("Horizontal"), 1.0f);
}

TEST_F(Controls, UnknownNamesReadAsNothing) {
    // A held button and a deflected axis are latched first, so the empty readings below cannot
    // come merely from there being no input.
    script.press("Fire");
    script.set_axis("Horizontal", 1.0f);
    world.tick();
    EXPECT_FALSE(in.get_button("Nope"));
    EXPECT_FALSE(in.get_button_down("Nope"));
    EXPECT_FALSE(in.get_button_up("Nope"));
    EXPECT_EQ(in.get_axis("Nope"), 0.0f);
    EXPECT_EQ(in.get_axis_raw("Nope"), 0.0f);
}

// A stand-in for a device source: a list of changes handed over at the next latch.
struct ListSource : input::InputSource {
    std::vector<input::InputChange> changes;
    void drain(std::vector<input::InputChange>& out) override {
        for (auto& c : changes) out.push_back(c);
        // Without this the same changes would be handed over again at every later latch.
        changes.clear();
    }
};

TEST_F(Controls, FurtherSourcesFeedTheSameButtons) {
    auto source = std::make_shared<ListSource>();
    in.add_source(source);
    source->changes.push_back({input::InputChange::Kind::Press, "Crouch", 0});
    EXPECT_EQ(frame("Crouch"), "HD");
    in.remove_source(source);
    // This release stays in the source's own list, as drain is no longer called. Crouch keeps the
    // held state from the earlier press: removing a source does not let go of its buttons.
    source->changes.push_back({input::InputChange::Kind::Release, "Crouch", 0});
    EXPECT_EQ(frame("Crouch"), "H") << "a removed source is no longer read";
}

TEST(InputTypes, OnScreenControlsComeFromSceneData) {
    input::register_input_types();
    // A repeated registration must be harmless: the type names still have to resolve when the
    // scene below is built.
    input::register_input_types();
    engine::World world;
    auto roots = world.build(engine::Json::parse(R"([{"name": "Overlay", "components": [
        {"type": "VirtualButton", "button_name": "Fire"},
        {"type": "VirtualJoystick"},
        {"type": "VirtualJoystick", "vertical_axis": "Look"}]}])"),
                             "overlay.json");
    ASSERT_EQ(roots.size(), 1u) << world.last_error();
    EXPECT_EQ(roots[0]->get_component<input::VirtualButton>()->button_name, "Fire");
    auto sticks = roots[0]->get_components<input::VirtualJoystick>();
    ASSERT_EQ(sticks.size(), 2u);
    // The first stick names no axes and gets the defaults; the second overrides its vertical axis
    // alone.
    EXPECT_EQ(sticks[0]->horizontal_axis, "Horizontal");
    EXPECT_EQ(sticks[0]->vertical_axis, "Vertical");
    EXPECT_EQ(sticks[1]->vertical_axis, "Look");
}

}  // namespace
