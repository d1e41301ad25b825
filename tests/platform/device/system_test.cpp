/*
 * Covers the smaller system pieces: names for two enums, the bounded record of played sounds, the
 * log sink other tests rely on, and the URL opener. The opener cases replace the desktop program
 * with a shell script or a name that does not exist, so the outcome can be read from a file or the
 * log. The script runs as a process of its own, so its output is awaited and sorted before it is
 * compared.
 */
#include "platform/device/system.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/device/log.hpp"
#include "test_support.hpp"

namespace device {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(SystemNames, RoundTripAndRejectUnknown) {
    for (auto r : {Reachability::NotReachable, Reachability::ViaCarrierDataNetwork,
                   Reachability::ViaLocalAreaNetwork})
        EXPECT_EQ(parse_reachability(to_string(r)), r);
    for (auto p : {RuntimePlatform::Android, RuntimePlatform::Other})
        EXPECT_EQ(parse_platform(to_string(p)), p);
    EXPECT_EQ(to_string(Reachability::ViaLocalAreaNetwork), "ViaLocalAreaNetwork");
    EXPECT_EQ(parse_reachability("wifi"), std::nullopt);
    EXPECT_EQ(parse_platform("android"), std::nullopt);  // names are exact
}

// A file that does not exist yet gives an empty list, so this can be polled before the script has
// written anything.
std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(AudioRecord, KeepsTheLatestSoundsInOrderWithoutGrowing) {
    Audio audio;
    // Ten more than fit: "0" to "9" drop out, which leaves "10" at the front and kRecorded + 9 at
    // the back.
    for (std::size_t i = 0; i < Audio::kRecorded + 10; ++i) audio.play_sound(std::to_string(i));
    const auto played = audio.played();
    ASSERT_EQ(played.size(), Audio::kRecorded);
    EXPECT_EQ(played.front(), "10");
    EXPECT_EQ(played.back(), std::to_string(Audio::kRecorded + 9));
    audio.clear_played();
    audio.play_sound("click");
    EXPECT_EQ(audio.played(), std::vector<std::string>{"click"});
}

TEST(LogCapture, RepeatedLinesAreKeptOnceButCountedAndReadBackInFull) {
    CaptureSink sink;
    // A run of three and a later single "Find" must add up to 4, and lines() must put the run back
    // in its place.
    for (const char* line : {"Find", "Find", "Find", "hit", "Find"}) sink.write(line);
    EXPECT_EQ(sink.count("Find"), 4u);
    EXPECT_EQ(sink.count("hit"), 1u);
    // contains() matches part of a line, here the start of "hit".
    EXPECT_TRUE(sink.contains("hi"));
    EXPECT_EQ(sink.lines(), (std::vector<std::string>{"Find", "Find", "Find", "hit", "Find"}));
    sink.clear();
    EXPECT_TRUE(sink.lines().empty());
}

TEST(SystemOpener, RecordsEveryUrlAndHandsOnlyRealUrlsToTheDesktopVerbatim) {
    test::TempDir dir;
    const fs::path script = dir / "opener.sh";
    const fs::path out = dir / "out.txt";
    // The script appends its argument count and first argument, so "1|" before a URL proves that
    // it arrived as one unsplit argument.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << out.string()
                          << "'\n";
    fs::permissions(script, fs::perms::owner_all);

    // If a shell parsed this text, the touch command would create "pwned", which the last check
    // looks for.
    const std::string tricky =
        "https://ads.example/c?a=1&b=$(touch " + (dir / "pwned").string() + ");`id`'\"";
    SystemOpener opener;
    opener.set_desktop_program(script.string());
    EXPECT_FALSE(opener.hand_to_desktop());
    opener.open_url("https://ads.example/while-off");
    opener.set_hand_to_desktop(true);
    test::LogCapture log;
    // A desktop program could take this for an option, so it is recorded and logged but not handed
    // over.
    opener.open_url("--help");
    opener.open_url(tricky);
    opener.open_url("market://details?id=com.other.game");

    EXPECT_EQ(opener.opened(),
              (std::vector<std::string>{"https://ads.example/while-off", "--help", tricky,
                                        "market://details?id=com.other.game"}));
    EXPECT_TRUE(log->contains("not a URL"));
    ASSERT_TRUE(test::wait_until([&] { return lines_of(out).size() >= 2; }));
    auto lines = lines_of(out);
    // The two scripts run independently and may finish in either order.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
              (std::vector<std::string>{"1|" + tricky, "1|market://details?id=com.other.game"}));
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST(SystemOpener, MissingDesktopProgramIsLogged) {
    test::LogCapture log;
    SystemOpener opener;
    opener.set_desktop_program("adgame-no-such-opener-program");
    opener.set_hand_to_desktop(true);
    opener.open_url("https://example.invalid/");
    EXPECT_EQ(opener.opened().size(), 1u);
    // There is no wait here: the failed start must be in the log by the time open_url() returns.
    EXPECT_TRUE(log->contains("opener: could not start adgame-no-such-opener-program"));
}

}  // namespace
}  // namespace device
