// A writer process is killed with SIGKILL at random moments while it updates the store as
// fast as it can. After every kill the store must open cleanly and every key must hold a
// value that was really written: nothing older than what the writer had confirmed, nothing
// newer than the step it was in, and the two writes of one step (a key and the step counter)
// together or not at all.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/device/settings_store.hpp"
#include "test_support.hpp"

namespace device {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kKeys = 8;
constexpr int32_t kNoInt = std::numeric_limits<int32_t>::min();
constexpr const char* kNoText = "\x01(none)";

// Step i writes key k<i % 8>: an integer in some rounds of eight, a text of varying length
// in the others, so keys change kind and rows change size as the run goes on.
bool int_step(int32_t i) {
    return (i / kKeys) % 2 == 0;
}
std::string key_of(int32_t i) {
    return "k" + std::to_string(i % kKeys);
}
std::string text_of(int32_t i) {
    return std::to_string(i) + ":" + std::string(static_cast<std::size_t>(i % 300), 'p');
}

[[noreturn]] void run_writer(const fs::path& file, int confirm_fd) {
    SettingsStore s(file);
    for (int32_t i = s.get_int("seq", -1) + 1;; ++i) {
        if (int_step(i))
            s.set_int(key_of(i), i);
        else
            s.set_string(key_of(i), text_of(i));
        s.set_int("seq", i);
        s.commit();  // what the frame loop does at the end of each frame
        if (::write(confirm_fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(2);
    }
}

// The step whose value a key holds, or nothing when it holds no value of either kind.
std::optional<int32_t> step_held(const SettingsStore& s, int32_t key) {
    const std::string k = "k" + std::to_string(key);
    const int32_t n = s.get_int(k, kNoInt);
    const std::string t = s.get_string(k, kNoText);
    if (n != kNoInt) {
        EXPECT_EQ(t, kNoText) << k << " reads as both kinds";
        if (!int_step(n)) ADD_FAILURE() << k << " holds int " << n << ", never written as int";
        return n;
    }
    if (t == kNoText) return std::nullopt;
    const int32_t step = std::stoi(t);
    EXPECT_FALSE(int_step(step)) << k << " holds text for an int step";
    EXPECT_EQ(t, text_of(step)) << k << " holds a text that was never written";
    return step;
}

void expect_consistent(const fs::path& file, int32_t confirmed, int32_t& seq_out) {
    test::LogCapture log;
    SettingsStore s(file);
    EXPECT_TRUE(s.persistent());
    EXPECT_TRUE(log->lines().empty()) << log->lines().front();
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt"));

    const int32_t seq = s.get_int("seq", -1);
    // The writer may have committed the step after the last one it confirmed.
    ASSERT_TRUE(seq == confirmed || seq == confirmed + 1)
        << "seq " << seq << " after confirmed " << confirmed;
    for (int32_t key = 0; key < kKeys; ++key) {
        // A step's key and "seq" are one commit: each key holds its newest step <= seq.
        const int32_t newest = seq - ((seq - key) % kKeys + kKeys) % kKeys;
        const std::optional<int32_t> expected = newest >= 0 ? std::optional(newest) : std::nullopt;
        const auto held = step_held(s, key);
        EXPECT_EQ(held, expected) << "k" << key << " holds step "
                                  << (held ? std::to_string(*held) : "none") << " with seq " << seq;
    }
    seq_out = seq;
}

TEST(SettingsDurability, EveryKeyKeepsItsOldOrNewValueWhenTheWriterIsKilled) {
    test::TempDir dir;
    const fs::path file = dir / "settings.db";
    const auto seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay_us(0, 20'000);

    int32_t seq = -1;
    // At least 80 kills, and more on a busy machine until the writer has got far enough.
    for (int round = 0;
         (round < 80 || seq < 4 * kKeys) && round < 400 && !testing::Test::HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            run_writer(file, fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);

        int32_t confirmed = seq, value = 0;
        while (::read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            confirmed = value;
        ::close(fds[0]);
        expect_consistent(file, confirmed, seq);
    }
    // Enough progress that every key was written, and changed kind, several times over.
    EXPECT_GE(seq, 4 * kKeys);
}

}  // namespace
}  // namespace device
