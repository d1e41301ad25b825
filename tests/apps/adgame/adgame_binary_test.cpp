// Runs the built adgame binary the way `make run` and a developer do, and checks its exit
// status, what it prints and what it leaves behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/device/settings_store.hpp"

// Tests pass arguments to a fixture that starts the program as a child process, with its standard
// output and error sent to files in a temporary folder, and returns both texts with the exit
// status. That folder is the state shared within one test: scenarios are written there first, and
// reports, logs and settings left by one run can feed the next. Tests with several runs therefore
// depend on their order. The child receives this process's environment through the pointer
// declared here.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kDemoContent = std::string(ADGAME_SOURCE_DIR) + "/tests/apps/adgame/demo";

// Reads in binary so that bytes compare unchanged. A file that cannot be opened gives an empty
// string, not an error, so a missing output shows up as a failed text search in the caller.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
    // Stays -1 when the child could not be started, a value no exit status or signal number
    // produces in `run`.
    int status = -1;
    std::string out;
    std::string err;
};

class AdgameBinary : public ::testing::Test {
  protected:
    // mkdtemp overwrites the X's inside the buffer, so `pattern` holds the real folder name only
    // after the call. A failed assertion here makes gtest skip the test body.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "adgame-binary-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const char* name, const std::string& text) const {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a child can open it. Writing the same name again replaces the earlier
        // content.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }

    // Runs on the small demo content (a spinner, a ticker and a button) unless the arguments
    // name a content folder: these tests are about the runner, not about the game.
    Outcome run(const std::vector<std::string>& args) const {
        // Owns the argument text that `argv` points into. It must be complete before the pointers
        // are taken, because a later insertion could move the strings.
        std::vector<std::string> store{ADGAME_BINARY};
        store.insert(store.end(), args.begin(), args.end());
        if (std::find(args.begin(), args.end(), "--content") == args.end())
            store.insert(store.end(), {"--content", kDemoContent});
        std::vector<char*> argv;
        for (auto& a : store) argv.push_back(a.data());
        argv.push_back(nullptr);
        const fs::path out = dir_ / ".stdout";
        const fs::path err = dir_ / ".stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input is empty, so a child that reads it gets end of file instead of waiting on
        // the terminal.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Truncation keeps a second run in the same test from seeing the first run's output. Using
        // files rather than pipes means the child cannot block on a full pipe while the parent
        // waits for it.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        Outcome o;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            // Follows the shell convention: an exit with 2 gives 2, while death by signal 11 gives
            // 128 + 11 = 139, so a crash does not pass for one of the statuses expected here.
            o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        // Read only after the wait, when the child has finished writing.
        o.out = read_file(out);
        o.err = read_file(err);
        return o;
    }

    fs::path dir_;
};

// Must stay below `kDemoContent`: globals in one source file are initialised from top to bottom.
const std::string kDemo = kDemoContent + "/demo_scenario.json";

TEST_F(AdgameBinary, DemoScenarioPassesAndDumpsTheSettings) {
    const Outcome o = run({"--scenario", kDemo, "--dump-settings"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("scenario passed: "), std::string::npos) << o.err;
    // With exceptions off, bad JSON yields a discarded value, so the next check can print the
    // output. Parsing all of standard output also proves that the dump is alone there; the pass
    // message goes to standard error.
    const auto settings = nlohmann::json::parse(o.out, nullptr, false);
    ASSERT_FALSE(settings.is_discarded()) << o.out;
    EXPECT_EQ(settings.value("demo_button_clicks", 0), 2) << o.out;
}

TEST_F(AdgameBinary, ExitStatusSaysWhatWentWrong) {
    struct Case {
        const char* scenario;  // null: no --scenario; "DEMO": the demo scenario
        std::vector<std::string> flags;
        int status;
        const char* stderr_has;
    };
    // Status 2 marks input or options that were refused, 1 a run that could not start or did not
    // succeed, and 0 success. In the first row the 1.5 s advance succeeds and step index 1 fails,
    // hence "steps[1]" and "1.500 s". The run without a scenario covers 2 s in 120 frames, which
    // is 60 frames a second.
    const Case cases[] = {
        {R"({"steps": [{"advance_seconds": 1.5}, {"expect_log": "demo tick 9"}]})",
         {},
         1,
         "scenario failed at steps[1] (expect_log) after 1.500 s: expected a log line containing "
         "\"demo tick 9\""},
        {R"({"steps": [{"advance_seconds": 1}, {"nope": 1}]})",
         {},
         2,
         "steps[1] (nope): unknown step kind"},
        {R"({"steps": [{"click": 5}]})",
         {},
         2,
         "steps[0] (click): the value expects a non-empty text"},
        {"{not json", {}, 2, "malformed JSON"},
        {"DEMO", {"--platform", "ios"}, 2, "--platform"},
        {"DEMO", {"--seed", "-3"}, 2, "--seed: expects a whole number, 0 or more"},
        {"DEMO", {"--log", "/nonexistent-adgame-dir/run.log"}, 2, "cannot open log file"},
        {"DEMO", {"--max-seconds", "nan"}, 2, "--max-seconds expects a number of seconds above 0"},
        {"DEMO", {"--max-seconds", "1"}, 1, "the run reached its cap of 1 s"},
        {"DEMO", {"--content", "/nonexistent-adgame-content"}, 1, "start-up failed"},
        {nullptr, {"--max-seconds", "2"}, 0, "ran 120 frames without a scenario"},
        {R"({"steps": [{"expect_scene": "Demo"}]})",
         {"--reachability", "none", "--seed", "7"},
         0,
         "scenario passed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario ? c.scenario : "(none)");
        std::vector<std::string> args;
        if (c.scenario)
            args = {"--scenario", std::string(c.scenario) == "DEMO"
                                      ? kDemo
                                      : write("case.json", c.scenario).string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const Outcome o = run(args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.stderr_has), std::string::npos) << o.err;
    }
}

TEST_F(AdgameBinary, DataFolderAndLogFileOutliveTheRun) {
    const std::string data = (dir_ / "data").string();
    const std::string log = (dir_ / "run.log").string();
    const auto set = write(
        "set.json", R"({"steps": [{"set_setting_string": {"key": "player", "value": "Ann"}}]})");
    // The log step comes after the expectation, so its note in the log file shows that the stored
    // value was found first.
    const auto check = write(
        "check.json", R"({"steps": [{"expect_setting_string": {"key": "player", "value": "Ann"}},
                                                         {"log": "checked the player"}]})");
    EXPECT_EQ(run({"--scenario", set.string(), "--data-dir", data}).status, 0);
    const Outcome o = run({"--scenario", check.string(), "--data-dir", data, "--log", log});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(read_file(log).find("scenario note: checked the player"), std::string::npos);
    // Without --data-dir each run starts afresh.
    EXPECT_EQ(run({"--scenario", check.string()}).status, 1);
}

TEST_F(AdgameBinary, SettingsDumpSurvivesInvalidText) {
    const fs::path data = dir_ / "data";
    {
        // Bytes that are not UTF-8 can reach the store from code (a name typed on a phone, an
        // older build); JSON scenarios cannot carry them, so put them there directly.
        device::SettingsStore store(data / "settings.db");
        // The length counts two invalid bytes plus the five characters of " name".
        store.set_string("bad", std::string("\xff\xfe name", 7));
        store.set_int("good", 5);
    }
    const auto scenario = write("none.json", R"({"steps": []})");
    const Outcome o =
        run({"--scenario", scenario.string(), "--data-dir", data.string(), "--dump-settings"});
    EXPECT_EQ(o.status, 0) << o.err;
    const auto settings = nlohmann::json::parse(o.out, nullptr, false);
    ASSERT_FALSE(settings.is_discarded()) << o.out;
    EXPECT_EQ(settings.value("good", 0), 5);
    // Each invalid byte is replaced by U+FFFD, three bytes in UTF-8, so two bad bytes become six
    // and the readable rest is kept.
    EXPECT_EQ(settings.value("bad", ""), "\xef\xbf\xbd\xef\xbf\xbd name");
}

}  // namespace

namespace {

// One run writes its report as data and as a page; two data files compare into a page, and a
// file that is no run report is refused with its name before anything is written.
TEST_F(AdgameBinary, ReportAsDataAndComparedRuns) {
    const std::string data = (dir_ / "run.json").string();
    const std::string page = (dir_ / "run.html").string();
    const Outcome o =
        run({"--scenario", kDemo, "--seed", "42", "--report", data, "--report", page});
    EXPECT_EQ(o.status, 0) << o.err;
    const auto j = nlohmann::json::parse(read_file(data), nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["format"], "adgame-run-report");
    EXPECT_EQ(j["metadata"]["seed"], 42);
    EXPECT_EQ(j["metadata"]["scenario"], kDemo);
    EXPECT_TRUE(j["journal"].is_array());
    EXPECT_NE(read_file(page).find("<h1>Run report</h1>"), std::string::npos);

    const std::string diff = (dir_ / "diff.html").string();
    const Outcome same = run({"--compare", data, data, "--report", diff});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_NE(read_file(diff).find("The two runs agree in every row."), std::string::npos);

    // Well-formed JSON with a different format value, so the refusal has to come from the format
    // check and not from the parser.
    const auto junk = write("junk.json", R"({"format": "other"})");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* err;
    };
    const Case cases[] = {
        {"MissingFile",
         {"--compare", data, (dir_ / "none.json").string(), "--report", diff},
         "cannot open"},
        {"NotARunReport", {"--compare", data, junk.string(), "--report", diff}, "not a run report"},
        {"NoPageToWrite", {"--compare", data, data}, "needs one --report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The successful comparison above left a page under this name. Without the removal, the
        // check that nothing was written would find that old file.
        fs::remove(diff);
        const Outcome bad = run(c.args);
        EXPECT_EQ(bad.status, 2);
        EXPECT_NE(bad.err.find(c.err), std::string::npos) << bad.err;
        EXPECT_FALSE(fs::exists(diff));
    }
}

}  // namespace

namespace {

// Sessions in processes of their own: one line per seed, and the page summed from those lines
// is the page --aggregate makes from the same lines.
TEST_F(AdgameBinary, FleetWritesALinePerSessionAndOnePage) {
    const std::string page = (dir_ / "fleet.html").string();
    const Outcome o = run(
        {"--scenario", kDemo, "--seed", "10", "--sessions", "5", "--jobs", "3", "--report", page});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("5/5 sessions"), std::string::npos) << o.err;
    std::vector<std::uint64_t> seeds;
    // The session lines land beside the page, under its name with the extension jsonl.
    std::ifstream lines(dir_ / "fleet.jsonl");
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        EXPECT_TRUE(j["passed"].get<bool>());
        seeds.push_back(j["metadata"]["seed"]);
    }
    // Three jobs run side by side, so the lines may arrive in any order. Sorting leaves just the
    // claim that five sessions starting at seed 10 used 10 to 14 once each.
    std::sort(seeds.begin(), seeds.end());
    EXPECT_EQ(seeds, (std::vector<std::uint64_t>{10, 11, 12, 13, 14}));
    const std::string fleet_page = read_file(page);
    EXPECT_NE(fleet_page.find("<span data-field=\"sessions\">5</span> sessions, seeds 10 to 14"),
              std::string::npos);

    const std::string again = (dir_ / "again.html").string();
    const Outcome merged = run({"--aggregate", (dir_ / "fleet.jsonl").string(), "--report", again});
    EXPECT_EQ(merged.status, 0) << merged.err;
    // Compares whole pages byte for byte, so anything in the page that the lines do not determine,
    // such as a time of writing, would break it.
    EXPECT_EQ(read_file(again), fleet_page);

    // These three are refused with status 2: several sessions without a report, several sessions
    // with a data file as the report, and a lines file that does not exist.
    EXPECT_EQ(run({"--scenario", kDemo, "--sessions", "2"}).status, 2) << "no page to write";
    EXPECT_EQ(run({"--sessions", "2", "--report", (dir_ / "x.json").string()}).status, 2);
    EXPECT_EQ(run({"--aggregate", (dir_ / "none.jsonl").string(), "--report", again}).status, 2);
}

}  // namespace
