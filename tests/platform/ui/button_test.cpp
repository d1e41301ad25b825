#include <gtest/gtest.h>

#include "ui_test_support.hpp"

using namespace uitest;
using engine::Json;

namespace {

// Targets refer to the object's "id", not its "name". The first call carries an argument and the
// second has none, so both forms pass through the click and dump tests.
const char* const kMenu = R"([
  {"id": "gm", "name": "GameManager", "components": [{"type": "Receiver"}]},
  {"name": "PauseButton", "components": [{"type": "Button", "on_click": [
      {"target": "gm", "component": "Receiver", "method": "menugame", "argument": "Pause"},
      {"target": "gm", "component": "Receiver", "method": "ping"}]}]}
])";

using Buttons = UiFixture;

TEST_F(Buttons, ClickRunsTheWiredCallsInOrderThenTheCodeSubscribers) {
    build(kMenu);
    auto* button = world.find("PauseButton")->get_component<ui::Button>();
    // Code subscribers run after all the wired calls, so this entry must come last in the journal.
    button->on_clicked.add([] { journal().push_back("code"); });

    EXPECT_TRUE(ui::click_by_name(world, "PauseButton"));
    EXPECT_EQ(journal(), (std::vector<std::string>{"menugame:Pause", "ping", "code"}));
}

TEST_F(Buttons, WiringDumpsBackAsItWasWritten) {
    build(kMenu);
    auto* button = world.find("PauseButton")->get_component<ui::Button>();
    // Index 1 is PauseButton, the second object in the menu. The comparison is exact, so the dump
    // must restore the id "gm" for each target and must not add an empty argument to the ping
    // entry.
    Json expected = Json::parse(kMenu)[1]["components"][0]["on_click"];
    EXPECT_EQ(engine::dump_component(*button)["on_click"], expected);
}

TEST_F(Buttons, BadWiringFailsTheLoadNamingTheProblem) {
    struct Case {
        const char* entry;
        const char* message;
    };
    const Case cases[] = {
        {R"({"target": "gm", "component": "Nope", "method": "ping"})",
         "unknown component type \"Nope\""},
        {R"({"target": "gm", "component": "Receiver", "method": "pong"})",
         "declares no method \"pong\""},
        {R"({"target": "ghost", "component": "Receiver", "method": "ping"})",
         "unknown object id \"ghost\""},
        {R"({"target": "gm", "component": "Receiver"})", "needs a text \"method\""},
        {R"({"target": "gm", "component": "Receiver", "method": "ping", "args": "x"})",
         "unknown key \"args\""},
        {R"({"target": "gm", "component": "Receiver", "method": "ping", "argument": 3})",
         "expects a text"},
        {R"("gm.ping")", "expects {"},
    };
    for (const auto& c : cases) {
        // The scene is valid apart from the one entry put in below, so a failure can only come
        // from that entry. Its receiver is present in every case, which leaves "ghost" as the only
        // id that cannot be resolved.
        Json scene = Json::parse(R"([{"id": "gm", "components": [{"type": "Receiver"}]},
                                     {"name": "B", "components": [{"type": "Button"}]}])");
        scene[1]["components"][0]["on_click"] = Json::array({Json::parse(c.entry)});
        // Calls the world directly because the fixture's build would fail the test on an empty
        // result. The error must give both the specific problem and the property it was found in.
        EXPECT_TRUE(world.build(scene, "menu.json").empty()) << c.entry;
        EXPECT_NE(world.last_error().find(c.message), std::string::npos) << world.last_error();
        EXPECT_NE(world.last_error().find("Button.on_click"), std::string::npos)
            << world.last_error();
        // The Button object itself is well formed, so this shows that the whole load is undone,
        // not just the faulty component. The next case reuses the same world.
        EXPECT_EQ(world.find("B"), nullptr) << "a failed load leaves nothing behind";
    }
}

// A call on a component type the build leaves out loads; the click says it found none and runs
// the other calls.
TEST_F(Buttons, ACallOnALeftOutComponentTypeLoadsAndFindsNothing) {
    engine::TypeRegistry::global().add_absent("LeftOutHandler", "ad network \"gone\"");
    build(R"([{"id": "gm", "name": "GameManager", "components": [{"type": "Receiver"}]},
              {"name": "B", "components": [{"type": "Button", "on_click": [
                {"target": "gm", "component": "LeftOutHandler", "method": "anything"},
                {"target": "gm", "component": "Receiver", "method": "ping"}]}]}])");
    EXPECT_TRUE(ui::click_by_name(world, "B"));
    EXPECT_EQ(journal(), (std::vector<std::string>{"ping"}));
    EXPECT_TRUE(log->contains("click: \"B\": object \"GameManager\" has no LeftOutHandler"));
}

TEST_F(Buttons, OnlyALiveInteractableButtonClicks) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*spoil)(engine::GameObject& button_object);
    };
    const Case cases[] = {
        {"not interactable",
         [](engine::GameObject& o) { o.get_component<ui::Button>()->interactable = false; }},
        {"component disabled",
         [](engine::GameObject& o) { o.get_component<ui::Button>()->set_enabled(false); }},
        {"object inactive", [](engine::GameObject& o) { o.set_active(false); }},
        {"parent inactive", [](engine::GameObject& o) { o.parent()->set_active(false); }},
    };
    for (const auto& c : cases) {
        engine::World w;
        auto roots = w.build(Json::parse(R"([{"id": "gm", "components": [{"type": "Receiver"}]},
            {"name": "Panel", "children": [{"name": "Play", "components": [{"type": "Button",
              "on_click": [{"target": "gm", "component": "Receiver", "method": "ping"}]}]}]}])"),
                             "test");
        ASSERT_EQ(roots.size(), 2u) << w.last_error();
        // Panel is the second root and Play its only child, so the parent that the last case
        // switches off is Panel.
        engine::GameObject* play = roots[1]->child(0);
        auto* button = play->get_component<ui::Button>();
        int raised = 0;
        button->on_clicked.add([&] { ++raised; });
        c.spoil(*play);
        // The journal and the log outlive the world made for each case, so both are emptied before
        // the clicks.
        journal().clear();
        log->clear();

        EXPECT_FALSE(button->click()) << c.name;
        EXPECT_FALSE(ui::click_by_name(w, "Play")) << c.name;
        EXPECT_TRUE(journal().empty()) << c.name;
        EXPECT_EQ(raised, 0) << c.name;
        // The count covers both attempts above, so exactly one message means that only the lookup
        // by name reports a missing button; click() just returns false.
        EXPECT_EQ(log->count("click: no active button named \"Play\""), 1u) << c.name;
    }
}

TEST_F(Buttons, ClickByNameFindsTheObjectThatCarriesTheButton) {
    build(R"([{"id": "gm", "components": [{"type": "Receiver"}]},
              {"name": "Play"},
              {"name": "Play", "components": [{"type": "Button",
                "on_click": [{"target": "gm", "component": "Receiver", "method": "menugame", "argument": "Play"}]}]}])");
    // The first object named Play has no Button. The search must go past it, not stop at the first
    // matching name.
    EXPECT_TRUE(ui::click_by_name(world, "Play"));
    EXPECT_EQ(journal(), (std::vector<std::string>{"menugame:Play"}));

    EXPECT_FALSE(ui::click_by_name(world, "Quit"));
    EXPECT_TRUE(log->contains("click: no active button named \"Quit\""));
}

TEST_F(Buttons, ACallWhoseTargetIsGoneIsSkippedAndTheRestStillRun) {
    build(R"([{"id": "gone", "name": "Doomed", "components": [{"type": "Receiver"}]},
              {"id": "gm", "components": [{"type": "Receiver"}]},
              {"name": "B", "components": [{"type": "Button", "on_click": [
                {"target": "gone", "component": "Receiver", "method": "menugame", "argument": "lost"},
                {"target": "gm", "component": "Receiver", "method": "ping"}]}]}])");
    // The target existed when the scene was built, so the wiring was accepted, and it disappears
    // only afterwards. The flush makes sure it is gone before the click.
    world.destroy(world.find("Doomed"));
    world.flush();
    int raised = 0;
    world.find("B")->get_component<ui::Button>()->on_clicked.add([&] { ++raised; });

    // The click still counts as done: the lost call is skipped and logged, the next wired call
    // runs, and so does the code subscriber.
    EXPECT_TRUE(ui::click_by_name(world, "B"));
    EXPECT_EQ(journal(), (std::vector<std::string>{"ping"}));
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(log->contains("is gone"));
}

TEST_F(Buttons, AMethodWithoutArgumentIsCalledWhenTheDataGivesNone) {
    // A text-taking method wired without an argument receives the empty text.
    build(R"([{"id": "gm", "components": [{"type": "Receiver"}]},
              {"name": "B", "components": [{"type": "Button", "on_click": [
                {"target": "gm", "component": "Receiver", "method": "menugame"}]}]}])");
    EXPECT_TRUE(ui::click_by_name(world, "B"));
    EXPECT_EQ(journal(), (std::vector<std::string>{"menugame:"}));
}

}  // namespace
