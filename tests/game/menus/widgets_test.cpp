#include "game/menus/widgets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/tween/tweener.hpp"
#include "platform/ui/ui.hpp"
#include "scene_phone.hpp"
#include "scratch.hpp"

namespace {

using engine::GameObject;
using engine::Json;
using engine::Vec3;

struct Widgets : testsupport::ScenePhone, ::testing::Test {
    testsupport::LogCapture log;

    void SetUp() override {
        game::register_widget_types();
        ui::register_ui_types();
    }
    void build(const std::string& text) { ScenePhone::build(text, "widgets_test.json"); }
    ui::Image* image(const std::string& id) { return comp<ui::Image>(id); }
    float z_angle(const std::string& id) { return obj(id)->transform().local_euler_angles().z; }
};

// Angles compare on the circle: 359.9 and -0.1 are the same heading.
float angle_gap(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

// ---- loading text -----------------------------------------------------------------------------

struct TextCase {
    float fill;
    const char* message;  // nullptr: unchanged
    const char* percent;
};

TEST_F(Widgets, LoadingTextShowsTheMessageAndPercentOfItsFill) {
    const TextCase cases[] = {
        {0.5f, "Loading...", "50%"},
        {0.2f, "Loading", "20%"},
        {0.01f, "Loading", "1%"},
        {0.33f, "Loading", "33%"},
        {0.34f, "Loading...", "34%"},
        {0.67f, "Loading...", "67%"},
        {0.68f, "Please wait...", "68%"},
        {0.999f, "Please wait...", "99%"},
        {0.0f, nullptr, "0%"},
    };
    build(R"([
        {"id": "pct", "components": [{"type": "Text", "text": "-"}]},
        {"id": "msg", "components": [{"type": "Text", "text": "untouched"}]},
        {"id": "bar", "name": "Bar", "components": [{"type": "Image"},
            {"type": "loadingtext", "speed": 0, "text": "pct", "textNormal": "msg"}]}
    ])");
    world.tick();
    EXPECT_FLOAT_EQ(image("bar")->fill_amount(), 0.0f) << "the bar starts empty";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fill);
        comp<ui::Text>("msg")->text = "untouched";
        image("bar")->set_fill_amount(c.fill);
        world.tick();
        EXPECT_EQ(comp<ui::Text>("msg")->text, c.message ? c.message : "untouched");
        EXPECT_EQ(comp<ui::Text>("pct")->text, c.percent);
    }
}

TEST_F(Widgets, LoadingTextFillsAtItsSpeedAndStartsOverOnceFull) {
    build(R"([
        {"id": "pct", "components": [{"type": "Text"}]},
        {"id": "msg", "components": [{"type": "Text", "text": "msg"}]},
        {"id": "bar", "components": [{"type": "Image"},
            {"type": "loadingtext", "speed": 0.6, "text": "pct", "textNormal": "msg"}]}
    ])");
    world.tick();
    world.run_for(1.0);
    EXPECT_NEAR(image("bar")->fill_amount(), 0.6f, 0.02f);
    EXPECT_EQ(comp<ui::Text>("msg")->text, "Loading...");

    world.set_time_scale(0.0f);
    world.run_for(1.0);
    EXPECT_NEAR(image("bar")->fill_amount(), 0.6f, 0.02f) << "game time drives it";
    world.set_time_scale(1.0f);

    int frames = 0;
    while (image("bar")->fill_amount() != 1.0f && frames++ < 200) world.tick();
    ASSERT_EQ(image("bar")->fill_amount(), 1.0f);
    EXPECT_EQ(comp<ui::Text>("pct")->text, "100%");
    EXPECT_EQ(comp<ui::Text>("msg")->text, "Please wait...");
    world.tick();
    EXPECT_EQ(image("bar")->fill_amount(), 0.0f);
    EXPECT_EQ(comp<ui::Text>("pct")->text, "0%");
    EXPECT_EQ(comp<ui::Text>("msg")->text, "Please wait...") << "the full-bar frame only resets";
}

TEST_F(Widgets, LoadingTextWithoutItsLabelsLogsOnceAndKeepsFilling) {
    build(
        R"([{"id": "bar", "name": "Bar", "components": [{"type": "Image"}, {"type": "loadingtext", "speed": 0.5}]}])");
    world.run_for(1.0);
    EXPECT_GT(image("bar")->fill_amount(), 0.3f);
    EXPECT_EQ(log->count("loadingtext on \"Bar\": no text set"), 1u);
    EXPECT_EQ(log->count("loadingtext on \"Bar\": no textNormal set"), 1u);
}

// ---- loading bars and spinner -----------------------------------------------------------------

TEST_F(Widgets, LoadingBarsFillInGameTimeAndWrapAfterTheFullFrame) {
    for (const char* type : {"loadingbar", "loadingcolorful"}) {
        SCOPED_TRACE(type);
        testsupport::Phone phone;
        auto roots = phone.world.build(
            Json::parse(std::string(R"([{"components": [{"type": "Image"}, {"type": ")") + type +
                        R"(", "speed": 0.5}]}])"),
            "t");
        ASSERT_FALSE(roots.empty()) << phone.world.last_error();
        ui::Image* img = roots[0]->get_component<ui::Image>();
        phone.world.tick();
        phone.world.run_for(1.0);
        EXPECT_NEAR(img->fill_amount(), 0.5f, 0.02f) << "from empty, at half a bar per second";
        phone.world.set_time_scale(0.0f);
        phone.world.run_for(1.0);
        EXPECT_NEAR(img->fill_amount(), 0.5f, 0.02f);
        phone.world.set_time_scale(1.0f);
        int frames = 0;
        while (img->fill_amount() != 1.0f && frames++ < 200) phone.world.tick();
        ASSERT_EQ(img->fill_amount(), 1.0f) << "clamped to exactly full";
        phone.world.tick();
        EXPECT_EQ(img->fill_amount(), 0.0f);
    }
}

TEST_F(Widgets, LoadingSpinnerTurnsAndItsArcBouncesBetweenItsBounds) {
    build(
        R"([{"id": "s", "components": [{"type": "Image"}, {"type": "Loading", "rotateSpeed": 90}]}])");
    ui::Image* img = image("s");
    world.run_for(1.0);
    EXPECT_LT(angle_gap(z_angle("s"), 90.0f), 0.5f);

    world.run_for(5.0);  // past the first fall from a full image
    float lowest = 1, highest = 0;
    int turns = 0;
    bool was_up = comp<game::Loading>("s")->up;
    for (int i = 0; i < 60 * 10; ++i) {
        world.tick();
        lowest = std::min(lowest, img->fill_amount());
        highest = std::max(highest, img->fill_amount());
        turns += comp<game::Loading>("s")->up != was_up;
        was_up = comp<game::Loading>("s")->up;
    }
    EXPECT_NEAR(highest, 0.3f, 0.006f);
    EXPECT_NEAR(lowest, 0.02f, 0.011f);
    EXPECT_GE(turns, 4) << "it keeps opening and closing";
}

// ---- rotations --------------------------------------------------------------------------------

TEST_F(Widgets, SpinnersTurnAboutTheScreenAxisInOppositeDirections) {
    build(R"([
        {"id": "cw", "components": [{"type": "rotatetotate", "rotateSpeed": 90}]},
        {"id": "ccw", "components": [{"type": "SimpleLoading", "rotateSpeed": 90}]}
    ])");
    world.run_for(1.0);
    EXPECT_LT(angle_gap(z_angle("cw"), 90.0f), 0.5f);
    EXPECT_LT(angle_gap(z_angle("ccw"), -90.0f), 0.5f);
    world.set_time_scale(0.0f);
    world.run_for(1.0);
    EXPECT_LT(angle_gap(z_angle("cw"), 90.0f), 0.5f);
}

TEST_F(Widgets, SimpleRotateStepsInFifthsOfATurn) {
    struct Step {
        float value;
        float angle;
    };
    const Step steps[] = {{0.5f, 0},    {1.5f, -72}, {2.9f, -144}, {3.0f, -216},
                          {4.5f, -288}, {5.2f, 0},   {6.5f, -72}};
    build(R"([{"id": "s", "components": [{"type": "simplerotate", "rotateSpeed": 0}]}])");
    auto* spinner = comp<game::StepSpinner>("s");
    for (const auto& s : steps) {
        SCOPED_TRACE(s.value);
        spinner->currentvalue = s.value;
        world.tick();
        EXPECT_LT(angle_gap(z_angle("s"), s.angle), 1e-2f);
    }
}

TEST_F(Widgets, SimpleRotateCountsAtItsSpeedInGameTime) {
    build(R"([{"id": "s", "components": [{"type": "simplerotate", "rotateSpeed": 3}]}])");
    world.run_for(1.0);  // currentvalue just under or at 3
    const float v = comp<game::StepSpinner>("s")->currentvalue;
    EXPECT_NEAR(v, 3.0f, 0.06f);
    EXPECT_LT(angle_gap(z_angle("s"), std::floor(v) * -72.0f), 1e-2f);
}

// ---- button swap ------------------------------------------------------------------------------

TEST_F(Widgets, ButtonSwapShowsTheSecondForTenSecondsOfGameTimeThenTheFirst) {
    build(R"([
        {"id": "b1", "name": "B1"},
        {"id": "b2", "name": "B2", "active": false},
        {"id": "swap", "components": [{"type": "buttonon", "button1": "b1", "button2": "b2"}]}
    ])");
    world.tick();
    EXPECT_FALSE(obj("b1")->active_self());
    EXPECT_TRUE(obj("b2")->active_self());
    world.run_for(5.0);
    world.set_time_scale(0.0f);
    world.run_for(20.0);
    EXPECT_FALSE(obj("b1")->active_self()) << "halted game time halts the swap";
    world.set_time_scale(1.0f);
    world.run_for(4.8);
    EXPECT_FALSE(obj("b1")->active_self());
    world.run_for(0.4);
    EXPECT_TRUE(obj("b1")->active_self());
    EXPECT_FALSE(obj("b2")->active_self());
}

TEST_F(Widgets, BombButtonIsSwitchedOnWhenFirstRunAndMissingReferencesAreLogged) {
    build(R"([
        {"id": "bomb", "active": false},
        {"id": "on", "components": [{"type": "buttononn", "bombbutton": "bomb"}]},
        {"id": "empty", "name": "Empty", "components": [{"type": "buttononn"}, {"type": "buttonon"}]}
    ])");
    world.run_for(11.0);
    EXPECT_TRUE(obj("bomb")->active_self());
    EXPECT_EQ(log->count("buttononn on \"Empty\": no bombbutton set"), 1u);
    EXPECT_EQ(log->count("buttonon on \"Empty\": no button1 set"), 1u);
    EXPECT_EQ(log->count("buttonon on \"Empty\": no button2 set"), 1u);
}

// ---- pulsing buttons --------------------------------------------------------------------------

struct PulseCase {
    const char* type;
    float shrink;
    double seconds;
    bool stops_when_disabled;
};

void PrintTo(const PulseCase& c, std::ostream* os) {
    *os << c.type;
}

class Pulses : public Widgets, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(Pulses, PulseBetweenShrunkAndFullScaleInUnscaledTime) {
    const PulseCase& c = GetParam();
    build(std::string(R"([{"id": "b", "scale": [2, 2, 1], "components": [{"type": ")") + c.type +
          R"("}]}])");
    world.set_time_scale(0.0f);  // a pause screen
    engine::Transform& t = obj("b")->transform();
    float lowest = 2, highest = 0;
    int shrinks = 0;
    float previous = 2;
    bool falling = false;
    const int frames = static_cast<int>(std::ceil(c.seconds * 60 * 6)) + 6;
    for (int i = 0; i < frames; ++i) {
        world.tick();
        const float x = t.local_scale().x;
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        if (x < previous && !falling) ++shrinks;
        falling = x < previous;
        previous = x;
        ASSERT_FLOAT_EQ(t.local_scale().x, t.local_scale().y);
    }
    EXPECT_NEAR(lowest, 2 * c.shrink, 1e-3f);
    EXPECT_NEAR(highest, 2.0f, 1e-3f);
    EXPECT_GE(shrinks, 3);
    EXPECT_NEAR(t.local_scale().z, 1.0f, 1e-2f);

    // One shrink takes its length: the pulse is in real time, sixty frames a second.
    auto& tweener = world.service<tween::Tweener>();
    obj("b")->set_active(false);
    EXPECT_EQ(tweener.is_tweening(obj("b")), !c.stops_when_disabled);
    const Vec3 held = t.local_scale();
    world.run_for(c.seconds);
    if (c.stops_when_disabled) {
        EXPECT_EQ(t.local_scale(), held);
    } else {
        EXPECT_NE(t.local_scale(), held);
    }
}

INSTANTIATE_TEST_SUITE_P(Bubbles, Pulses,
                         ::testing::Values(PulseCase{"bubbleEffect", 0.9f, 0.6, false},
                                           PulseCase{"bubbleEffectBig", 0.88f, 0.6, true},
                                           PulseCase{"BubbleFast", 0.98f, 0.2, true}),
                         [](const auto& info) { return std::string(info.param.type); });

TEST_F(Widgets, PulseLengthIsItsTweenTime) {
    build(R"([{"id": "b", "components": [{"type": "BubbleFast"}]}])");
    world.run_for(0.2 + 1.5 / 60);
    EXPECT_NEAR(obj("b")->transform().local_scale().x, 0.98f, 2e-3f);
    world.run_for(0.2);
    EXPECT_NEAR(obj("b")->transform().local_scale().x, 1.0f, 2e-3f);
}

TEST_F(Widgets, BigBubbleStartsAfreshEachTimeItIsEnabled) {
    build(R"([{"id": "b", "components": [{"type": "bubbleEffectBig"}]}])");
    auto* bubble = comp<game::BigBubblePulse>("b");
    auto& tweener = world.service<tween::Tweener>();
    EXPECT_TRUE(tweener.is_running(tween::TweenId{bubble->id1}));
    world.run_for(0.3);
    obj("b")->set_active(false);
    EXPECT_FALSE(tweener.is_running(tween::TweenId{bubble->id1}));
    obj("b")->set_active(true);
    EXPECT_TRUE(tweener.is_running(tween::TweenId{bubble->id1}));
    EXPECT_EQ(tweener.count(), 1u);
}

// ---- scene-data names -------------------------------------------------------------------------

TEST_F(Widgets, EveryWidgetLoadsFromSceneDataUnderItsNames) {
    build(R"([
        {"id": "t", "components": [{"type": "Text"}]},
        {"id": "a"},
        {"components": [{"type": "Image"}, {"type": "Loading", "rotateSpeed": 1, "openSpeed": 0.1,
            "closeSpeed": 0.2, "up": false}]},
        {"components": [{"type": "Image"}, {"type": "loadingbar", "speed": 1}]},
        {"components": [{"type": "Image"}, {"type": "loadingcolorful", "speed": 1}]},
        {"components": [{"type": "Image"}, {"type": "loadingtext", "speed": 1, "text": "t", "textNormal": "t"}]},
        {"components": [{"type": "rotatetotate", "rotateSpeed": 1}]},
        {"components": [{"type": "SimpleLoading", "rotateSpeed": 1}]},
        {"components": [{"type": "simplerotate", "rotateSpeed": 1, "currentvalue": 0}]},
        {"components": [{"type": "buttonon", "button1": "a", "button2": "a"}]},
        {"components": [{"type": "buttononn", "bombbutton": "a"}]},
        {"components": [{"type": "bubbleEffect"}]},
        {"components": [{"type": "bubbleEffectBig"}]},
        {"components": [{"type": "BubbleFast"}]}
    ])");
    EXPECT_TRUE(engine::TypeRegistry::global().find("Loading")->methods.count("changeSize"));
}

TEST_F(Widgets, WidgetDefaults) {
    GameObject* o = world.create_object("W");
    o->set_active(false);
    auto* loading = o->add_component<game::Loading>();
    EXPECT_FLOAT_EQ(loading->degrees_per_second, 200.0f);
    EXPECT_FLOAT_EQ(loading->open_speed, 0.005f);
    EXPECT_FLOAT_EQ(loading->close_speed, 0.01f);
    EXPECT_TRUE(loading->up);
    EXPECT_FLOAT_EQ(o->add_component<game::LoadingText>()->speed, 200.0f);
    EXPECT_FLOAT_EQ(o->add_component<game::AnticlockwiseSpinner>()->degrees_per_second, 200.0f);
    EXPECT_FLOAT_EQ(o->add_component<game::SimpleLoading>()->degrees_per_second, 200.0f);
    EXPECT_FLOAT_EQ(o->add_component<game::StepSpinner>()->degrees_per_second, 200.0f);
}

TEST_F(Widgets, ImageWidgetOnAnObjectWithoutAnImageLogsOnce) {
    build(R"([{"name": "Spin", "components": [{"type": "Loading"}, {"type": "loadingbar"}]}])");
    world.run_for(1.0);
    EXPECT_EQ(log->count("Loading on \"Spin\": no Image on its object"), 1u);
    EXPECT_EQ(log->count("loadingbar on \"Spin\": no Image on its object"), 1u);
}

}  // namespace
