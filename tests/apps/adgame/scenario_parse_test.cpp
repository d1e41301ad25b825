// What the scenario parser accepts and how it names what it rejects.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "apps/adgame/scenario.hpp"
#include "apps/adgame/session.hpp"

namespace {

using adgame::Json;

// One step of every built-in kind, as docs/scenario.md shows them.
const char* const kEveryKind = R"({"description": "all kinds", "steps": [
  {"advance_seconds": 2.5}, {"advance_frames": 10}, {"click": "PlayButton"},
  {"hold": "Fire"}, {"release": "Fire"}, {"tap": "Jump"},
  {"axis": {"name": "Horizontal", "value": 0.5}},
  {"set_reachability": "none"}, {"set_platform": "other"},
  {"expect_log": "text"}, {"expect_no_log": "text"},
  {"wait_for_log": {"text": "x", "timeout_seconds": 20}},
  {"expect_scene": "Main Menu"}, {"expect_active": "Player"}, {"expect_inactive": "Pause Menu"},
  {"expect_setting_int": {"key": "k", "value": 3}}, {"expect_setting_string": {"key": "k", "value": "v"}},
  {"set_setting_int": {"key": "k", "value": -3}}, {"set_setting_string": {"key": "k", "value": ""}},
  {"log": "any note"}]})";

// The text above must name exactly the registry's built-in kinds. A new built-in kind fails this
// test until an example of it is added there.
TEST(ScenarioParse, AcceptsOneStepOfEveryBuiltInKind) {
    const auto registry = adgame::StepRegistry::with_builtin_steps();
    auto read = adgame::parse_scenario(Json::parse(kEveryKind), registry);
    ASSERT_TRUE(read.ok()) << read.error();
    const adgame::Scenario& scenario = *read;
    EXPECT_EQ(scenario.description, "all kinds");
    std::set<std::string> parsed;
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
        // Each step keeps its position in the document, the number that error messages show as
        // `steps[i]`.
        EXPECT_EQ(scenario.steps[i].index, i);
        // Parsing already yields the action to run. An empty one would only be noticed when the
        // scenario is played.
        EXPECT_TRUE(scenario.steps[i].run);
        parsed.insert(scenario.steps[i].kind);
    }
    const auto kinds = registry.kinds();
    // Equal sets check both directions: no built-in kind without a step here, and no step of
    // another kind. Kinds such as "autoplay", which the whole-game tests use, are therefore not
    // among the built-in ones.
    EXPECT_EQ(parsed, std::set<std::string>(kinds.begin(), kinds.end()));
}

TEST(ScenarioParse, EveryBuiltInKindIsDocumented) {
    std::ifstream in(std::string(ADGAME_SOURCE_DIR) + "/docs/scenario.md");
    const std::string doc{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that can't be opened reads as empty text. Stopping here gives one clear failure
    // instead of one for each kind.
    ASSERT_FALSE(doc.empty());
    for (const auto& kind : adgame::StepRegistry::with_builtin_steps().kinds())
        EXPECT_NE(doc.find("{\"" + kind + "\":"), std::string::npos)
            << kind << " has no example in docs/scenario.md";
}

// Forms at the edge of what is valid: no steps at all, a wait without its timeout, counts and
// seconds of 0, alternative spellings of two values, the lowest axis value -1, and the lowest
// 32-bit number.
TEST(ScenarioParse, AcceptsTheLenientForms) {
    const char* const cases[] = {
        R"({"steps": []})",
        R"({"steps": [{"wait_for_log": {"text": "x"}}]})",
        R"({"steps": [{"advance_frames": 0}, {"advance_seconds": 0}]})",
        R"({"steps": [{"set_reachability": "ViaCarrierDataNetwork"}, {"set_platform": "Android"}]})",
        R"({"steps": [{"axis": {"name": "Vertical", "value": -1}}]})",
        R"({"steps": [{"expect_setting_int": {"key": "k", "value": -2147483648}}]})",
    };
    const auto registry = adgame::StepRegistry::with_builtin_steps();
    for (const char* text : cases) {
        auto parsed = adgame::parse_scenario(Json::parse(text), registry);
        EXPECT_TRUE(parsed.ok()) << text << ": " << parsed.error();
    }
}

// Each document is wrong in one way, and its message must say where. Faults in a step's shape give
// only the position, as in "steps[0]", while faults in its kind or value add the kind, as in
// "steps[2] (clik)".
TEST(ScenarioParse, RejectsNamingTheStep) {
    struct Case {
        const char* document;
        const char* message;  // the error starts with this
    };
    // Ordered from the outside in: the document, the shape of a step, then the values of each
    // kind. Limits are tested just outside the valid range, such as 2147483648, one more than 32
    // bits hold.
    const Case cases[] = {
        {R"([])", "a scenario is {\"steps\": [...]}"},
        {R"({"steps": {}})", "\"steps\" expects an array"},
        {R"({"steps": [], "extra": 1})", "unknown top-level key \"extra\""},
        {R"({"description": 3, "steps": []})", "\"description\" expects a non-empty text"},
        {R"({"steps": ["click"]})", "steps[0]: a step is an object with exactly one key"},
        {R"({"steps": [{}]})",
         "steps[0]: a step is an object with exactly one key naming its kind, found none"},
        {R"({"steps": [{"log": "a"}, {"click": "A", "hold": "B"}]})",
         "steps[1]: a step is an object"},
        {R"({"steps": [{"advance_frames": 1}, {"log": "x"}, {"clik": "X"}]})",
         "steps[2] (clik): unknown step kind"},
        {R"({"steps": [{"advance_seconds": "2"}]})",
         "steps[0] (advance_seconds): the value expects a number"},
        {R"({"steps": [{"advance_seconds": -1}]})",
         "steps[0] (advance_seconds): the value expects seconds"},
        {R"({"steps": [{"advance_frames": 1.5}]})",
         "steps[0] (advance_frames): the value expects a whole number"},
        {R"({"steps": [{"advance_frames": -3}]})",
         "steps[0] (advance_frames): the value expects a whole number"},
        {R"({"steps": [{"click": ""}]})", "steps[0] (click): the value expects a non-empty text"},
        {R"({"steps": [{"tap": 3}]})", "steps[0] (tap): the value expects a non-empty text"},
        {R"({"steps": [{"hold": ["Fire"]}]})",
         "steps[0] (hold): the value expects a non-empty text"},
        {R"({"steps": [{"axis": {"name": "H", "value": 0.5, "extra": 1}}]})",
         "steps[0] (axis): unknown key \"extra\""},
        {R"({"steps": [{"axis": {"name": "H"}}]})", "steps[0] (axis): missing key \"value\""},
        {R"({"steps": [{"axis": {"name": "H", "value": 2}}]})",
         "steps[0] (axis): \"value\" expects a number from -1"},
        {R"({"steps": [{"axis": "H"}]})", "steps[0] (axis): expects an object with name, value"},
        {R"({"steps": [{"set_reachability": "wifi"}]})",
         "steps[0] (set_reachability): the value expects \"none\""},
        {R"({"steps": [{"set_platform": "ios"}]})",
         "steps[0] (set_platform): the value expects \"android\""},
        {R"({"steps": [{"wait_for_log": "x"}]})",
         "steps[0] (wait_for_log): expects an object with text"},
        {R"({"steps": [{"wait_for_log": {"text": "x", "timeout_seconds": 0}}]})",
         "steps[0] (wait_for_log): \"timeout_seconds\" expects a number above 0"},
        {R"({"steps": [{"wait_for_log": {"text": "x", "timeout": 5}}]})",
         "steps[0] (wait_for_log): unknown key \"timeout\""},
        {R"({"steps": [{"expect_setting_int": {"key": "k", "value": 3.5}}]})",
         "steps[0] (expect_setting_int): \"value\" expects a whole number"},
        {R"({"steps": [{"expect_setting_int": {"key": "k", "value": 2147483648}}]})",
         "steps[0] (expect_setting_int): \"value\" expects a whole number within 32 bits"},
        {R"({"steps": [{"set_setting_int": {"key": "k", "value": "3"}}]})",
         "steps[0] (set_setting_int): \"value\" expects a whole number"},
        {R"({"steps": [{"set_setting_string": {"key": "k", "value": 3}}]})",
         "steps[0] (set_setting_string): \"value\" expects a text"},
        {R"({"steps": [{"expect_setting_string": {"key": "", "value": "v"}}]})",
         "steps[0] (expect_setting_string): \"key\" expects a non-empty text"},
        {R"({"steps": [{"expect_scene": null}]})",
         "steps[0] (expect_scene): the value expects a non-empty text"},
    };
    const auto registry = adgame::StepRegistry::with_builtin_steps();
    for (const Case& c : cases) {
        // Starts with a marker text and is assigned only from a successful parse, so the marker is
        // still there after each rejected document.
        adgame::Scenario scenario;
        scenario.description = "untouched";
        auto parsed = adgame::parse_scenario(Json::parse(c.document), registry);
        if (parsed) scenario = *parsed;
        EXPECT_FALSE(parsed.ok()) << c.document;
        // Asks for the error only when there is one, so a document accepted by mistake is reported
        // as a failed check and the loop goes on.
        const std::string error = parsed.ok() ? "" : parsed.error();
        // `rfind` with position 0 can match only at the start, so this is a test for a prefix. The
        // message may go on after it, as when the table gives only its opening words.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.document << "\n  gave: " << error;
        EXPECT_EQ(scenario.description, "untouched") << c.document;
    }
}

// The misspelt kind is one letter longer than a real one, the case in which a list of the known
// kinds helps most.
TEST(ScenarioParse, UnknownKindListsTheKnownOnes) {
    auto parsed = adgame::parse_scenario(Json::parse(R"({"steps": [{"expect_logs": "x"}]})"),
                                         adgame::StepRegistry::with_builtin_steps());
    ASSERT_FALSE(parsed.ok());
    const std::string& error = parsed.error();
    EXPECT_NE(error.find("known kinds: "), std::string::npos) << error;
    // The comma matters: "expect_log" alone would also be found in the rejected name
    // "expect_logs", while "expect_log," can only come from the list.
    EXPECT_NE(error.find("expect_log,"), std::string::npos) << error;
}

// The path is part of the message because the file can't be opened at all, so there's no step to
// point at.
TEST(ScenarioParse, FileErrorsNameTheFile) {
    const std::string missing = std::string(RUNNER_TEST_DATA) + "/no-such-scenario.json";
    auto loaded = adgame::load_scenario_file(missing, adgame::default_step_registry());
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find(missing), std::string::npos) << loaded.error();
}

// 1e999 is well-formed JSON but larger than a double can hold, about 1.8e308, so it fails while
// the text is read, before any step is parsed. The message still has to lead to the spot.
TEST(ScenarioParse, NumberBeyondAnyRangeIsAnErrorNamingFileStepAndField) {
    // The process id keeps test processes that run at the same time from writing to the same file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("scenario-overflow-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path) << "{\"steps\": [{\"log\": \"x\"},\n {\"advance_seconds\": 1e999}]}";
    auto loaded = adgame::load_scenario_file(path.string(), adgame::default_step_registry());
    // Removed before the checks, as a failing ASSERT would leave the test and the file behind.
    std::filesystem::remove(path);
    ASSERT_FALSE(loaded.ok());
    const std::string& error = loaded.error();
    // Position and spelling come from the file itself: the second step is `steps[1]`, and the
    // number is quoted as written.
    EXPECT_NE(error.find(path.string() +
                         ": number out of range at steps[1].advance_seconds, line 2: 1e999"),
              std::string::npos)
        << error;
}

// A parser runs once, when the scenario is read, and returns the action that runs later. Errors in
// the value therefore appear before any step has played.
TEST(StepRegistry, ModulesAddKindsButCannotTakeOneTwice) {
    auto registry = adgame::StepRegistry::with_builtin_steps();
    auto parser = [](const Json& value) -> base::Result<adgame::StepAction> {
        // The range check is left to the shared reader, so an added kind rejects values in the
        // same words as "advance_frames" does.
        auto n = adgame::read_count(value);
        if (!n) return base::error(n.error());
        // The count is copied into the action, because `value` belongs to the document and the
        // action may run after that is gone.
        return adgame::StepAction([n = *n](adgame::Session& s) { return s.advance_frames(n * 2); });
    };
    EXPECT_TRUE(registry.add("double_frames", parser));
    // A name is taken by its first owner, whether a module or the built-in set, and an empty name
    // is refused. `add` reports this through its result, so a caller has to look at it.
    EXPECT_FALSE(registry.add("double_frames", parser));
    EXPECT_FALSE(registry.add("click", parser));
    EXPECT_FALSE(registry.add("", parser));

    // An added kind and a built-in one in the same document. "click" still parses after the
    // refused attempt to register it again.
    auto parsed = adgame::parse_scenario(
        Json::parse(R"({"steps": [{"double_frames": 4}, {"click": "B"}]})"), registry);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    auto refused =
        adgame::parse_scenario(Json::parse(R"({"steps": [{"double_frames": -4}]})"), registry);
    ASSERT_FALSE(refused.ok());
    // The whole message, put together from two sources: the scenario parser adds the step's
    // position and kind, and the kind's own parser supplies the rest.
    EXPECT_EQ(refused.error(),
              "steps[0] (double_frames): the value expects a whole number, 0 or more");
}

}  // namespace
