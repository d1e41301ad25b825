// The run report in a real browser: a short real run (title, level menu, weapon shop, the
// first seconds of level 1, every network filling at once) writes its report; headless
// chromium renders it to a picture and dumps its DOM, whose figures must be the journal's.
// Chromium is a requirement of the test command (scripts/setup.sh installs it): when it is
// missing the test fails and says so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "apps/adgame/player.hpp"
#include "apps/adgame/report/fleet_report.hpp"
#include "apps/adgame/report/run_compare.hpp"
#include "apps/adgame/report/run_recorder.hpp"
#include "apps/adgame/scenario.hpp"
#include "apps/adgame/session.hpp"
#include "platform/engine/world.hpp"
#include "platform/sdk/journal.hpp"
#include "tests/support/scratch.hpp"
#include "tests/support/test_publisher.hpp"

// Plays a scripted session, has a RunRecorder write its report page, and starts Chromium twice on
// that file, once for a picture and once for the DOM. The test then counts the session's journal
// again with its own simple loop and compares the result with the table cells and chart bars read
// from the DOM. That recount deliberately bypasses the report code, so both sides must agree
// independently. At the end the comparison and fleet pages, built from the same recorder, go
// through the browser too.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Reads the file byte for byte. A file that cannot be opened gives an empty string and no error,
// so a missing output shows up in the checks on its text.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ADGAME_CHROMIUM names the browser; otherwise "chromium" on PATH.
std::string find_chromium() {
    // A variable that is set but empty counts as not set. A name given here is used as it is,
    // without the check for an executable made below.
    if (const char* named = std::getenv("ADGAME_CHROMIUM"); named && *named) return named;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    // The first match in PATH order wins. An empty entry yields the relative path "chromium", that
    // is, the current directory.
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir) / "chromium";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// The status stays -1 unless the browser was started and ended by itself, so comparing it with 0
// also catches a failed start and a death by signal.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Offline flags only: the page is a local file and the browser must not reach out anywhere.
Outcome chromium(const std::string& exe, const fs::path& profile, const fs::path& scratch,
                 const std::vector<std::string>& extra) {
    // Logging to stderr is what brings the page's console messages into err, where the test
    // searches for "CONSOLE" and "Uncaught". Without that flag those checks would have nothing to
    // look at.
    std::vector<std::string> args{exe,
                                  "--headless",
                                  "--disable-gpu",
                                  "--disable-quic",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--enable-logging=stderr",
                                  "--user-data-dir=" + profile.string()};
    // Chromium refuses to start as root with its sandbox on, which is the usual case in
    // containers.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.insert(args.end(), extra.begin(), extra.end());
    // The pointers lead into the strings of args, so args must not change from here until the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = scratch / "chromium.out", err = scratch / "chromium.err";
    posix_spawn_file_actions_t actions;
    // Output goes to files and not to pipes, so the parent can simply wait: a full pipe could
    // block the browser forever. Every call truncates the same two files, which is why both are
    // read before returning.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome r;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without a child there is nothing to wait for; the result keeps status -1 and empty texts.
    if (rc != 0) return r;
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

// The figures the page shows, by network (or placement) and field.
std::map<std::string, std::map<std::string, std::string>> dom_cells(const std::string& dom) {
    // The pattern expects the attributes in exactly this order and plain text in the cell, so a
    // change to the table's markup has to be made here too. The raw string needs its own delimiter
    // because the pattern itself contains a parenthesis followed by a quote. If a name and field
    // occur twice, the later cell wins.
    static const std::regex kCell(
        R"re(<td class="n" data-network="([^"]*)" data-field="([^"]*)">([^<]*)</td>)re");
    std::map<std::string, std::map<std::string, std::string>> out;
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), kCell);
         it != std::sregex_iterator(); ++it)
        out[(*it)[1]][(*it)[2]] = (*it)[3];
    return out;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(RunReportBrowser, PageRendersWithChartsAndTheJournalsFigures) {
    const std::string exe = find_chromium();
    ASSERT_FALSE(exe.empty()) << "chromium is not on PATH (scripts/setup.sh installs it; "
                                 "ADGAME_CHROMIUM may name it): the report cannot be checked";

    testsupport::TempDir dir;
    adgame::SessionOptions o;
    o.content_dir = ADGAME_CONTENT_DIR;
    o.assets_dir = testsupport::shared_test_assets();
    o.reachability = device::Reachability::NotReachable;
    o.ad_profile = "instant";
    adgame::Session s(std::move(o));
    // The recorder is tied to the session's world and created before the start, so it must not be
    // used after the session is gone.
    adgame::report::RunRecorder recorder(s.world());
    const auto started = s.start();
    ASSERT_TRUE(started.ok()) << started.error();
    // The expect_scene steps pin down where the run is, so a change in the game's timing fails in
    // the scenario and not later as odd figures. The ads are closed before the second Play click.
    auto scenario = adgame::parse_scenario(adgame::Json::parse(R"({"steps": [
        {"click": "Play"}, {"advance_seconds": 10.2}, {"expect_scene": "Level Menu"},
        {"close_ads": true}, {"click": "Play"}, {"click": "Level1"}, {"advance_seconds": 1.2},
        {"expect_scene": "Gun_Selection"}, {"click": "Next"}, {"expect_scene": "Gameplay"},
        {"advance_seconds": 3}]})"),
                                           adgame::default_step_registry());
    ASSERT_TRUE(scenario.ok()) << scenario.error();
    const adgame::PlayReport played = adgame::play(*scenario, s);
    ASSERT_TRUE(played.passed) << played.lines().back();

    const fs::path page = dir / "report.html";
    const auto written = recorder.write(page);
    ASSERT_TRUE(written.ok()) << written.error();
    const std::string html = read_file(page);
    EXPECT_EQ(html.find("<script"), std::string::npos) << "the page is meant to be static";
    EXPECT_EQ(html.find("http"), html.find("http://"))  // only addresses from the documents
        << "no external resource";

    const std::string url = "file://" + page.string();
    // Each launch gets a profile directory of its own, so the second one does not depend on state
    // or locks left by the first.
    const Outcome shot =
        chromium(exe, dir / "profile-shot", dir.path(),
                 {"--window-size=1280,2000", "--screenshot=" + (dir / "report.png").string(), url});
    ASSERT_EQ(shot.status, 0) << shot.err;
    // An exit status of 0 says nothing about the picture, so its size is checked too. file_size
    // throws if the file was not written.
    EXPECT_GT(fs::file_size(dir / "report.png"), 10000u);
    const Outcome dump = chromium(exe, dir / "profile-dom", dir.path(), {"--dump-dom", url});
    ASSERT_EQ(dump.status, 0) << dump.err;
    for (const Outcome* r : {&shot, &dump}) {
        EXPECT_EQ(r->err.find("Uncaught"), std::string::npos) << r->err;
        EXPECT_EQ(r->err.find("CONSOLE"), std::string::npos) << r->err;
    }
    const std::string& dom = dump.out;

    // The charts are there, one bar per network and series.
    ASSERT_NE(dom.find("<svg id=\"network-chart\""), std::string::npos);
    ASSERT_NE(dom.find("<svg id=\"timeline-chart\""), std::string::npos);

    // Every figure of the network table is the journal's own count.
    const auto& journal = s.world().service<sdk::Journal>().entries();
    // Every slot entry creates its network here, even one that is neither an answer nor an
    // impression. Such a network must then be in the table with zeros.
    std::map<std::string, std::map<std::string, int>> expected;
    int paid = 0, requests = 0;
    for (const auto& e : journal) {
        if (e.network == "slot") {
            auto& n = expected[e.args.at(0)];
            // A request is counted when it is answered, so filled and failed both add one. With 3
            // fills and 2 failures the page must say 5 requests.
            if (e.operation == "filled" || e.operation == "failed") ++n["requests"];
            if (e.operation == "filled") ++n["fills"];
            if (e.operation == "impression") ++n["impressions"];
            // The comparison adds 0 or 1. Its order matters: argument 3 is read only for a closed
            // rewarded slot, as at() would throw on a shorter list.
            n["rewards"] +=
                e.operation == "closed" && e.args.at(1) == "rewarded" && e.args.at(3) == "finished";
        } else if (e.network == "placement") {
            // increasetext is the payment of a reward; any other placement entry opened a request,
            // including one that was switched off.
            if (e.operation == "increasetext")
                ++paid;
            else
                ++requests;
        }
    }
    ASSERT_FALSE(expected.empty()) << "the run asked for no ad";
    EXPECT_GT(requests, 0);
    const auto cells = dom_cells(dom);
    for (const auto& [network, fields] : expected) {
        ASSERT_TRUE(cells.count(network)) << network << " missing from the page";
        for (const char* field : {"requests", "fills", "impressions", "rewards"}) {
            // Fields are created on their first count, so an absent one means zero, and the page
            // has to print that zero.
            const int value = fields.count(field) ? fields.at(field) : 0;
            EXPECT_EQ(cells.at(network).at(field), std::to_string(value))
                << network << " " << field;
            if (std::string(field) == "rewards") continue;  // the chart has three series
            EXPECT_NE(dom.find("data-network=\"" + network + "\" data-field=\"" + field +
                               "\" data-value=\"" + std::to_string(value) + "\""),
                      std::string::npos)
                << "bar of " << network << " " << field;
        }
    }
    EXPECT_NE(dom.find("<span id=\"rewards-paid\">" + std::to_string(paid) + "</span>"),
              std::string::npos);
    // Each request has one table row, so the rows must match the placement entries counted above.
    EXPECT_EQ(count(dom, "<tr class=\"request\">"), static_cast<std::size_t>(requests));

    // The comparison and the fleet pages of the same run render cleanly too.
    const adgame::report::RunReport a = recorder.build();
    adgame::report::RunReport b = a;
    // Reversing list 0 gives the second report a different configuration with the same journal, so
    // the comparison page has a difference to show.
    std::reverse(b.config.orders[0].begin(), b.config.orders[0].end());
    adgame::report::FleetReport fleet;
    adgame::report::add_session(fleet, a, true);
    adgame::report::add_session(fleet, b, true);
    const std::pair<const char*, std::string> pages[] = {
        {"compare.html", adgame::report::render_compare_html(a, b, "a.json", "b.json")},
        {"fleet.html", adgame::report::render_fleet_html(fleet)},
    };
    for (const auto& [name, text] : pages) {
        SCOPED_TRACE(name);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the browser opens it.
        std::ofstream(dir / name, std::ios::binary) << text;
        const Outcome other = chromium(exe, dir / (std::string("profile-") + name), dir.path(),
                                       {"--dump-dom", "file://" + (dir / name).string()});
        ASSERT_EQ(other.status, 0) << other.err;
        EXPECT_EQ(other.err.find("Uncaught"), std::string::npos) << other.err;
        EXPECT_EQ(other.err.find("CONSOLE"), std::string::npos) << other.err;
        EXPECT_NE(other.out.find("</table>"), std::string::npos) << other.out;
    }
    // These cells are read from the file itself and not from a dumped DOM. The fleet holds the
    // same run twice, so 3 impressions of a network must appear as 6.
    const auto fleet_cells = dom_cells(read_file(dir / "fleet.html"));
    for (const auto& [network, fields] : expected) {
        const int value = fields.count("impressions") ? fields.at("impressions") : 0;
        EXPECT_EQ(fleet_cells.at(network).at("impressions"), std::to_string(2 * value))
            << "two sessions of the same run: " << network;
    }
}

}  // namespace
