// Scenarios played in-process against the small scenes under data/.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "apps/adgame/player.hpp"
#include "apps/adgame/scenario.hpp"
#include "apps/adgame/session.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "tests/apps/adgame/test_types.hpp"
#include "tests/support/scratch.hpp"

namespace {

using adgame::Json;

// Plays JSON scenarios against a live Session and checks what comes back: the report, the log, the
// device state and the simulated clock. The usual path is start_session, then parse, which turns
// text into steps through a step registry, then adgame::play, which runs them in order and stops
// at the first failure. The component types are registered before the session starts on the test
// scenes. The session outlives the play, so a test can inspect its world afterwards or play a
// second scenario that continues from the same state.
std::unique_ptr<adgame::Session> start_session(double max_seconds = 600) {
    runnertest::register_test_types();
    adgame::SessionOptions options;
    options.content_dir = RUNNER_TEST_DATA;
    options.max_seconds = max_seconds;
    auto session = std::make_unique<adgame::Session>(std::move(options));
    const auto started = session->start();
    EXPECT_TRUE(started.ok()) << started.error();
    return session;
}

// A refused scenario is recorded as a test failure and replaced by an empty one, so the caller
// carries on. EXPECT is used because a gtest ASSERT returns nothing and cannot appear in a
// function with a return value.
adgame::Scenario parse(const std::string& text, const adgame::StepRegistry& registry) {
    auto scenario = adgame::parse_scenario(Json::parse(text), registry);
    EXPECT_TRUE(scenario.ok()) << scenario.error();
    return scenario.ok() ? *scenario : adgame::Scenario{};
}

// For scenarios that need no step kinds beyond the default ones.
adgame::Scenario parse(const std::string& text) {
    return parse(text, adgame::default_step_registry());
}

// One newline-ended string serves both as the message of a failed check and as text to search for
// a phrase.
std::string joined(const adgame::PlayReport& report) {
    std::string out;
    for (const auto& line : report.lines()) out += line + "\n";
    return out;
}

// The frame numbers follow from the steps: three held frames are 1 to 3, so the release shows at
// frame 4, the tap at 5 and 6, and the axis at 7. The second that follows ends near 1.12 s of
// clock time, after tick 2 and before tick 3, which the wait then reaches within its own second.
TEST(ScenarioPlay, ScriptAgainstTheTestSceneHolds) {
    auto session = start_session();
    // Input changes made between frames are latched at the start of the next frame; a tap is
    // down for one frame and up the next.
    const auto scenario = parse(R"({"steps": [
      {"expect_scene": "Start"}, {"expect_active": "GoButton"}, {"expect_inactive": "Secret"},
      {"hold": "Fire"}, {"advance_frames": 3}, {"release": "Fire"}, {"advance_frames": 1},
      {"expect_log": "probe: Fire down at frame 1"}, {"expect_log": "probe: Fire up at frame 4"},
      {"tap": "Jump"}, {"advance_frames": 2},
      {"expect_log": "probe: Jump down at frame 5"}, {"expect_log": "probe: Jump up at frame 6"},
      {"axis": {"name": "Horizontal", "value": -0.5}}, {"advance_frames": 1},
      {"expect_log": "probe: Horizontal -0.50 at frame 7"},
      {"set_reachability": "none"}, {"set_platform": "other"},
      {"set_setting_int": {"key": "coins", "value": 7}}, {"expect_setting_int": {"key": "coins", "value": 7}},
      {"set_setting_string": {"key": "name", "value": "Ann"}},
      {"expect_setting_string": {"key": "name", "value": "Ann"}},
      {"advance_seconds": 1.0}, {"expect_log": "start tick 2"}, {"expect_no_log": "start tick 3"},
      {"wait_for_log": {"text": "start tick 3", "timeout_seconds": 1}},
      {"log": "from the test"}, {"expect_log": "scenario note: from the test"},
      {"click": "GoButton"}, {"expect_scene": "Next"}, {"expect_active": "Arrival"}
    ]})");
    const auto report = adgame::play(scenario, *session);
    EXPECT_TRUE(report.passed) << joined(report);
    // Equality with the number of parsed steps shows that the play went through to the last one.
    EXPECT_EQ(report.steps_run, scenario.steps.size());
    EXPECT_EQ(session->device().reachability(), device::Reachability::NotReachable);
    EXPECT_EQ(session->device().platform(), device::RuntimePlatform::Other);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(report.lines().front().rfind("scenario passed: ", 0), 0u);
}

// The second advance adds to the first: 3.5 s at 90 degrees a second is 315 degrees. That stays
// below a full turn, so the angle can be compared without wrapping, and the tolerance is wider
// because about 210 frames of float steps have been summed.
TEST(ScenarioPlay, DemoComponentsKeepTheirRates) {
    auto session = start_session();
    ASSERT_TRUE(session->advance_seconds(0.5).ok);
    const auto* top = session->world().find("Top");
    ASSERT_NE(top, nullptr);
    // 90 degrees a second for half a second, on 1/60 s frames.
    EXPECT_NEAR(top->transform().local_euler_angles().y, 45.0f, 0.01f);
    ASSERT_TRUE(session->advance_seconds(3.0).ok);
    EXPECT_NEAR(top->transform().local_euler_angles().y, 315.0f, 0.05f);
    EXPECT_TRUE(session->log().contains("start tick 6"));
    EXPECT_FALSE(session->log().contains("start tick 7"));
}

// Each case puts a passing step first, the failing one second and a log step last. The failure
// therefore has index 1, which is distinct from a first-step failure, and the last step's note
// must be absent from the log.
TEST(ScenarioPlay, FailureNamesTheFirstFailedStep) {
    struct Case {
        const char* steps;  // every case fails at steps[1]
        const char* kind;
        const char* message;
        bool with_log;  // the failure shows the latest log lines
    };
    // Near misses that need different wording are paired: an object that exists but is inactive
    // against one that does not exist, and a setting that is missing, has another value or holds
    // another type. The number 2 does not satisfy an expectation of the text "2".
    const Case cases[] = {
        {R"({"advance_seconds": 1}, {"expect_log": "never logged"})", "expect_log",
         "expected a log line containing \"never logged\"", true},
        {R"({"advance_seconds": 1}, {"expect_no_log": "start tick 1"})", "expect_no_log",
         "expected no log line containing \"start tick 1\"", false},
        {R"({"log": "x"}, {"click": "Locked"})", "click",
         "no active, interactable button named \"Locked\"", false},
        {R"({"log": "x"}, {"click": "Secret"})", "click",
         "no active, interactable button named \"Secret\"", false},
        {R"({"log": "x"}, {"expect_scene": "Next"})", "expect_scene",
         "expected the active scene \"Next\", found \"Start\"", false},
        {R"({"log": "x"}, {"expect_active": "Secret"})", "expect_active",
         "expected an active object named \"Secret\", found only inactive ones", false},
        {R"({"log": "x"}, {"expect_active": "Nobody"})", "expect_active",
         "expected an active object named \"Nobody\", found none", false},
        {R"({"log": "x"}, {"expect_inactive": "GoButton"})", "expect_inactive",
         "expected object \"GoButton\" to be inactive, but it is active", false},
        {R"({"log": "x"}, {"expect_setting_int": {"key": "missing", "value": 1}})",
         "expect_setting_int", "setting \"missing\" is not set; expected 1", false},
        {R"({"set_setting_int": {"key": "k", "value": 2}}, {"expect_setting_int": {"key": "k", "value": 3}})",
         "expect_setting_int", "setting \"k\" is 2; expected 3", false},
        {R"({"set_setting_int": {"key": "k", "value": 2}}, {"expect_setting_string": {"key": "k", "value": "2"}})",
         "expect_setting_string", "setting \"k\" holds the number 2; expected the text \"2\"",
         false},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps log lines and settings, such as the key "k" used by
        // two cases, from carrying over.
        auto session = start_session();
        const std::string text =
            std::string(R"({"steps": [)") + c.steps + R"(, {"log": "after the failure"}]})";
        const auto report = adgame::play(parse(text), *session);
        SCOPED_TRACE(c.steps);
        EXPECT_FALSE(report.passed);
        EXPECT_EQ(report.failed_index, 1u);
        EXPECT_EQ(report.failed_kind, c.kind);
        EXPECT_EQ(report.failure.message, c.message);
        // The failing step counts as run, so failing at index 1 gives 2.
        EXPECT_EQ(report.steps_run, 2u);
        EXPECT_FALSE(session->log().contains("after the failure"))
            << "a step after the failure ran";
        const std::string first = report.lines().front();
        EXPECT_EQ(first.rfind(std::string("scenario failed at steps[1] (") + c.kind + ")", 0), 0u)
            << first;
        if (c.with_log) {
            // This has to be an ASSERT, since calling front() on an empty container is undefined.
            ASSERT_FALSE(report.failure.context.empty());
            EXPECT_EQ(report.failure.context.front(), "latest log lines:");
            // The first step's second of play logs tick 1, so finding it in the printed report
            // shows that the log lines reach the reader along with the message.
            EXPECT_NE(joined(report).find("start tick 1"), std::string::npos) << joined(report);
        }
    }
}

// Whichever limit comes first ends the step and words the message. A 30 s wait under a 2 s cap
// reports the cap, a 3 s wait under 600 s reports its own timeout, and a wait that names no
// timeout gets 10 s. Plain advances obey the cap too: 1000 frames would take about 16.7 s but stop
// at 1.5 s.
TEST(ScenarioPlay, WaitsEndAtTheirTimeoutOrTheCap) {
    struct Case {
        double max_seconds;
        const char* step;
        const char* message;
        double elapsed;  // clock time when the step gave up
    };
    const Case cases[] = {
        {600, R"({"wait_for_log": {"text": "never", "timeout_seconds": 3}})",
         "timed out after 3 s waiting for a log line containing \"never\"", 3},
        {600, R"({"wait_for_log": {"text": "never"}})",
         "timed out after 10 s waiting for a log line containing \"never\"", 10},
        {2, R"({"wait_for_log": {"text": "never", "timeout_seconds": 30}})",
         "the run reached its cap of 2 s of clock time (--max-seconds)", 2},
        {2, R"({"advance_seconds": 5})",
         "the run reached its cap of 2 s of clock time (--max-seconds)", 2},
        {1.5, R"({"advance_frames": 1000})",
         "the run reached its cap of 1.5 s of clock time (--max-seconds)", 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        auto session = start_session(c.max_seconds);
        const auto report =
            adgame::play(parse(std::string(R"({"steps": [)") + c.step + "]}"), *session);
        EXPECT_FALSE(report.passed);
        EXPECT_EQ(report.failed_index, 0u);
        EXPECT_EQ(report.failure.message, c.message);
        // Time moves in whole frames, so a step may give up as much as one frame away from the
        // limit; the tiny extra term absorbs rounding.
        EXPECT_NEAR(session->elapsed_seconds(), c.elapsed, 1.0 / 60 + 1e-9);
    }
}

// The wait has to look at lines already in the log before it advances the clock. A frame count
// still at zero proves that no frame was spent on it.
TEST(ScenarioPlay, WaitForALineAlreadyLoggedEndsAtOnce) {
    auto session = start_session();
    const auto report = adgame::play(
        parse(
            R"({"steps": [{"log": "ready"}, {"wait_for_log": {"text": "scenario note: ready"}}]})"),
        *session);
    EXPECT_TRUE(report.passed) << joined(report);
    EXPECT_EQ(session->world().time().frame_count, 0u);
}

// A registered kind has two stages: the outer function checks the JSON value while the scenario is
// parsed, and the action it returns runs during play. A bad value is thus refused before any step
// has run.
TEST(ScenarioPlay, RegisteredKindsRunLikeBuiltInOnes) {
    auto registry = adgame::default_step_registry();
    ASSERT_TRUE(
        registry.add("expect_frame", [](const Json& value) -> base::Result<adgame::StepAction> {
            auto frame = adgame::read_count(value);
            if (!frame) return base::error(frame.error());
            // The count is copied into the action, because the local result it came from is gone
            // by the time the step runs.
            return adgame::StepAction([frame = *frame](adgame::Session& s) {
                const auto now = s.world().time().frame_count;
                return now == frame ? adgame::StepOutcome::pass()
                                    : adgame::StepOutcome::fail("at frame " + std::to_string(now));
            });
        }));
    // An exception from an action must end as an ordinary failed step carrying its text, not
    // escape from play.
    ASSERT_TRUE(registry.add("throw", [](const Json&) -> base::Result<adgame::StepAction> {
        return adgame::StepAction([](adgame::Session&) -> adgame::StepOutcome {
            throw std::runtime_error("broken step");
        });
    }));
    auto session = start_session();
    const auto report = adgame::play(
        parse(R"({"steps": [{"advance_frames": 4}, {"expect_frame": 4}, {"throw": null}]})",
              registry),
        *session);
    EXPECT_FALSE(report.passed);
    // Index 2 also shows that expect_frame passed at frame 4, since play would otherwise have
    // stopped at index 1.
    EXPECT_EQ(report.failed_index, 2u);
    EXPECT_EQ(report.failure.message, "the step threw: broken step");
}

TEST(ScenarioPlay, FramesDriveTheDeviceServices) {
    // mkdtemp replaces the six trailing X characters in place, so the string must be writable and
    // afterwards holds the real folder name.
    std::string folder = (std::filesystem::temp_directory_path() / "adgame-assets-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // session asks for it.
    std::ofstream(std::filesystem::path(folder) / "hello.txt") << "hi";
    {
        runnertest::register_test_types();
        adgame::SessionOptions options;
        options.content_dir = RUNNER_TEST_DATA;
        options.assets_dir = folder;
        adgame::Session session(std::move(options));
        const auto started = session.start();
        ASSERT_TRUE(started.ok()) << started.error();
        auto request = session.device().fetch().get(folder + "/hello.txt");
        // A fetch does not complete inside get; the next frame finishes it, which is why the same
        // request is checked on both sides of the advance.
        EXPECT_FALSE(request->done());
        ASSERT_TRUE(session.advance_frames(1).ok);
        EXPECT_TRUE(request->ok()) << request->error();
        EXPECT_EQ(request->text(), "hi");
    }
    std::filesystem::remove_all(folder);
}

// Both sessions are alive at once, so differing folders and unshared settings show real
// separation. The path is copied to a variable outside the block because the last check needs it
// after the sessions are destroyed, when the folder must be gone.
TEST(ScenarioPlay, EachSessionGetsAFreshDataFolder) {
    std::filesystem::path first;
    {
        auto a = start_session();
        auto b = start_session();
        first = a->data_dir();
        EXPECT_NE(a->data_dir(), b->data_dir());
        // With no assets_dir option given, the assets folder is the one inside the content folder.
        EXPECT_EQ(a->device().files().assets_dir(),
                  std::filesystem::path(RUNNER_TEST_DATA) / "assets");
        a->device().settings().set_int("k", 1);
        EXPECT_FALSE(b->device().settings().has_key("k"));
    }
    EXPECT_FALSE(std::filesystem::exists(first));
}

// A missing content folder is reported through start's result, and the error must name the file
// that was wanted.
TEST(ScenarioPlay, StartFailsWithoutAFirstScene) {
    adgame::SessionOptions options;
    options.content_dir = std::string(RUNNER_TEST_DATA) + "/no-such-folder";
    adgame::Session session(std::move(options));
    const auto started = session.start();
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error().find("scenes.json"), std::string::npos) << started.error();
}

}  // namespace

namespace {

TEST(ScenarioPlay, AdStepsDriveTheSimulatedNetworks) {
    auto session = start_session();
    // Declared after the session, the slot is destroyed before the world it refers to.
    sdk::AdSlot slot(session->world(), "admob", sdk::AdSlot::Kind::Rewarded, "unit");
    bool rewarded = false;
    slot.on_rewarded = [&] { rewarded = true; };
    auto scenario = parse(R"({"steps": [
        {"force_load": {"network": "admob", "fill": true}},
        {"advance_seconds": 0.1}]})");
    ASSERT_TRUE(adgame::play(scenario, *session).passed);
    slot.load();
    // This journal entry is made by hand and is the one that expect_journal counts below.
    session->world().service<sdk::AdNetworks>().record("admob", "load", {"unit"});
    auto rest = parse(R"({"steps": [
        {"advance_seconds": 2},
        {"expect_journal": {"network": "admob", "operation": "load", "count": 1}},
        {"skip_ad": "admob"}]})");
    auto report = adgame::play(rest, *session);
    EXPECT_FALSE(report.passed) << "nothing is on screen yet";
    // Play stops at the first failure, so a message from skip_ad also proves that the journal step
    // before it passed.
    EXPECT_NE(joined(report).find("no admob ad is on screen"), std::string::npos) << joined(report);
    ASSERT_TRUE(slot.show());
    // A frame runs between show and finish_ad, and two more run before the reward flag is read.
    auto finish = parse(
        R"({"steps": [{"advance_frames": 1}, {"finish_ad": "admob"}, {"advance_frames": 2}]})");
    EXPECT_TRUE(adgame::play(finish, *session).passed);
    EXPECT_TRUE(rewarded);
}

// The refused values are a missing fill, a number where fill needs true or false, a number where a
// network name belongs, and a journal check without its operation. The error must give the step's
// position, steps[0].
TEST(ScenarioParse, AdStepsRejectBadValues) {
    auto registry = adgame::default_step_registry();
    for (const char* bad : {R"({"force_load": {"network": "admob"}})",
                            R"({"force_load": {"network": "admob", "fill": 1}})",
                            R"({"finish_ad": 3})", R"({"expect_journal": {"network": "x"}})"}) {
        auto refused = adgame::parse_scenario(
            Json::parse(std::string(R"({"steps": [)") + bad + "]}"), registry);
        EXPECT_FALSE(refused.ok()) << bad;
        // error() is read only when parsing was refused, so an unexpected success shows up as a
        // failed check with empty text.
        const std::string error = refused.ok() ? "" : refused.error();
        EXPECT_NE(error.find("steps[0]"), std::string::npos) << error;
    }
}

}  // namespace

namespace {

// The profile's eCPM table is the report's alone: the networks read the rest as before, and a
// table they could misread is refused at start with its place named.
TEST(ScenarioPlay, ProfileEcpmTableIsReadForTheReport) {
    runnertest::register_test_types();
    testsupport::TempDir dir;
    // The default fill rate of 1 differs from admob's 0.5, so reading 0.5 later shows that the
    // network's own entry was applied.
    const std::string base =
        R"("default": {"fill_rate": 1, "latency_seconds": 0}, "networks": {"admob": {"fill_rate": 0.5}})";
    struct Case {
        const char* name;
        std::string ecpm;
        const char* error;  // "" when the session starts
    };
    // The last case pairs a valid, empty table with a stray key, to show that accepting "ecpm"
    // does not loosen the check on other top-level keys.
    const Case cases[] = {
        {"Table", R"(, "ecpm": {"admob": {"interstitial": 6, "rewarded": 12.5}})", ""},
        {"NoTable", "", ""},
        {"UnknownKind", R"(, "ecpm": {"admob": {"video": 6}})", "unknown ad kind \"video\""},
        {"Negative", R"(, "ecpm": {"fb": {"banner": -1}})", "\"banner\" expects a number"},
        {"NotAnObject", R"(, "ecpm": [1])", "\"ecpm\" expects"},
        {"NetworksStillChecked", R"(, "ecpm": {}, "extra": 1)", "unknown key \"extra\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the file name, so names must stay unique and valid in a path.
        const auto path = dir / (std::string(c.name) + ".json");
        std::ofstream(path) << "{" << base << c.ecpm << "}";
        adgame::SessionOptions options;
        options.content_dir = RUNNER_TEST_DATA;
        options.ad_profile = path.string();
        adgame::Session session(std::move(options));
        const auto started = session.start();
        // The first character is zero for the empty string, which marks the cases that must start.
        if (*c.error) {
            EXPECT_FALSE(started.ok());
            const std::string error = started.ok() ? "" : started.error();
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(started.ok()) << started.error();
        // The view compares characters; comparing the two pointers would not be reliable.
        if (std::string_view(c.name) == "Table") {
            EXPECT_EQ(session.ad_ecpm().at("admob").at("rewarded"), 12.5);
            EXPECT_EQ(session.world().service<sdk::AdNetworks>().profile("admob").fill_rate, 0.5);
        } else {
            EXPECT_TRUE(session.ad_ecpm().empty());
        }
    }
}

}  // namespace
