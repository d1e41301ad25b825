/*
 * Runs FileSystem against real folders under a temporary root, one for packaged assets and one for
 * data. Direct and background writes, reads, refusals and a write that fails part-way are judged
 * by the returned result, the captured log and what is then on disk. Two tests change state of the
 * whole process, the file size limit and the environment variables, and put the old values back
 * before they end.
 */
#include "platform/device/files.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <fstream>
#include <numeric>

#include "test_support.hpp"

namespace device {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::TempDir;

// Creates only the assets folder. The data folder is left for the first write to create, so a test
// that plants its own entries there has to make the folder itself.
class FilesTest : public ::testing::Test {
  protected:
    FilesTest() : files(root / "assets", root / "data") {
        fs::create_directories(root / "assets/levels");
        std::ofstream(root / "assets/levels/one.json") << R"({"enemies":3})";
    }

    // Everything in the data folder, temporary files included.
    std::vector<std::string> data_entries() const {
        std::vector<std::string> names;
        // Throws when the data folder does not exist, so call this only after something was
        // written.
        for (const auto& e : fs::recursive_directory_iterator(root / "data"))
            names.push_back(fs::relative(e.path(), root / "data").string());
        // Directory iteration has no fixed order; sorting lets callers compare with a literal
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must stay declared before files: members are initialised in declaration order, and the
    // constructor builds files from paths under root.
    TempDir root;
    FileSystem files;
};

TEST_F(FilesTest, WritesAndReadsBackTextAndBytes) {
    // Filled by a uint8_t counter that wraps from 255 to 0, so the pattern repeats every 256 bytes
    // and the last byte, at index 69,999, is 111.
    std::vector<uint8_t> blob(70'000);
    std::iota(blob.begin(), blob.end(), uint8_t{0});  // includes zero bytes
    EXPECT_FALSE(fs::exists(root / "data"));          // created with the first write
    ASSERT_TRUE(files.write_bytes("saves/slot1.bin", blob));
    // Written through data_path() and read back below by its bare name; both forms must reach the
    // same file.
    ASSERT_TRUE(files.write_text(files.data_path("progress.json"), "{\"level\":4}"));

    EXPECT_EQ(files.read_bytes(root / "data/saves/slot1.bin"), blob);
    EXPECT_EQ(files.read_text("progress.json"), "{\"level\":4}");
    EXPECT_TRUE(files.exists("saves/slot1.bin"));

    ASSERT_TRUE(files.write_text("progress.json", "{}"));  // replaces, does not append
    EXPECT_EQ(files.read_text("progress.json"), "{}");
    EXPECT_EQ(data_entries(),
              (std::vector<std::string>{"progress.json", "saves", "saves/slot1.bin"}));

    EXPECT_TRUE(files.remove("progress.json"));
    EXPECT_FALSE(files.exists("progress.json"));
}

// Background writes: the result shows only in poll(), on the caller's thread, in queue order;
// failures and refusals are results too, logged when handed over.
TEST_F(FilesTest, BackgroundWritesReportOnPollAndAreNotLostAtShutdown) {
    fs::create_directories(root / "data");
    // A regular file where the second write needs a folder, which makes that write fail in the
    // background.
    std::ofstream(root / "data/plain") << "x";
    LogCapture log;
    auto first = files.write_bytes_async("icons/a#icon.png", {1, 2, 3});
    auto broken = files.write_bytes_async("plain/b#icon.png", {4});  // no folder inside a file
    auto second = files.write_bytes_async("icons/a#icon.png", {5, 6});
    auto refused = files.write_bytes_async(root / "assets/levels/one.json", {7});
    // A refusal is settled at the call itself, before any poll(), so it is not among the three
    // writes counted as pending below.
    EXPECT_TRUE(refused->done());
    EXPECT_FALSE(refused->ok());

    files.wait_for_writes();
    EXPECT_FALSE(first->done()) << "handed over only by poll()";
    // The count covers results not yet handed over, so it stays at three although the disk work
    // has ended.
    EXPECT_EQ(files.writes_pending(), 3u);
    EXPECT_FALSE(log->contains("plain/b#icon.png")) << "logged when handed over, on the loop";
    files.poll();
    EXPECT_EQ(files.writes_pending(), 0u);
    EXPECT_TRUE(first->ok());
    EXPECT_TRUE(second->ok());
    ASSERT_TRUE(broken->done());
    EXPECT_FALSE(broken->ok());
    EXPECT_NE(broken->error(), "");
    EXPECT_TRUE(log->contains("files: could not create " + (root / "data/plain").string()));
    // Both writes to this path succeeded, and queue order makes the later bytes win.
    EXPECT_EQ(files.read_bytes("icons/a#icon.png"), (std::vector<uint8_t>{5, 6}));
    EXPECT_EQ(files.read_text(root / "assets/levels/one.json"), R"({"enemies":3})");

    // Queued writes are finished, not dropped, when the file system goes away.
    {
        // Nobody waits or polls on this object, so whatever is still queued at the closing brace
        // is left to its destructor.
        FileSystem leaving(root / "assets", root / "data");
        for (int i = 0; i < 20; ++i)
            leaving.write_bytes_async("late/" + std::to_string(i), {static_cast<uint8_t>(i)});
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(files.read_bytes("late/" + std::to_string(i)),
                  (std::vector<uint8_t>{static_cast<uint8_t>(i)}));
    for (const auto& name : data_entries())
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "temporary file left: " << name;
}

TEST_F(FilesTest, ReadsPackagedAssets) {
    EXPECT_EQ(files.read_text(files.asset_path("levels/one.json")), R"({"enemies":3})");
    EXPECT_TRUE(files.exists(files.asset_path("levels/one.json")));
    EXPECT_TRUE(files.inside_assets(files.asset_path("levels/one.json")));
}

TEST_F(FilesTest, MissingFilesReadAsNothingWithoutNoise) {
    LogCapture log;
    EXPECT_FALSE(files.read_text("nope.txt"));
    EXPECT_FALSE(files.read_bytes(root / "assets/none/deeper.bin"));
    EXPECT_FALSE(files.exists("nope.txt"));
    EXPECT_TRUE(log->lines().empty());

    // Unlike a missing file, a folder is logged, because the path exists but cannot be read as a
    // file.
    EXPECT_FALSE(files.read_text(root / "assets/levels"));  // a folder is not a file
    EXPECT_TRUE(log->contains("not a regular file"));
}

TEST_F(FilesTest, RefusesWritesIntoThePackagedAssets) {
    fs::create_directories(root / "data");
    // Gives the assets a second name inside the data folder. A check on the path text alone would
    // let the last target through, so links have to be resolved first.
    fs::create_directory_symlink(root / "assets/levels", root / "data/linked-levels");
    // Covers an existing file, a new one, a path that climbs out of the data folder with "..", a
    // relative path that does the same, and the link.
    const fs::path targets[] = {
        root / "assets/levels/one.json",     root / "assets/new.json",
        root / "data/../assets/sneaky.json", "../assets/relative.json",
        "linked-levels/through-link.json",
    };
    for (const auto& target : targets) {
        SCOPED_TRACE(target.string());
        LogCapture log;
        EXPECT_FALSE(files.write_text(target, "overwritten"));
        EXPECT_TRUE(log->contains("the packaged assets folder is read-only"));
        EXPECT_FALSE(files.remove(target));
    }
    EXPECT_EQ(files.read_text(root / "assets/levels/one.json"), R"({"enemies":3})");
    EXPECT_FALSE(fs::exists(root / "assets/new.json"));
    EXPECT_FALSE(fs::exists(root / "assets/sneaky.json"));
    EXPECT_FALSE(fs::exists(root / "assets/levels/through-link.json"));

    // A sibling folder whose name merely starts the same way is not inside.
    EXPECT_TRUE(files.write_text(root / "assets-other/x.txt", "fine"));
}

// Limits the process's file size so the next write fails part-way, as on a full disk.
class FileSizeLimit {
  public:
    // Lives on the stack around the one write that should fail. The limit and the signal handler
    // belong to the whole process, so other file output in that scope is limited too.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // The default action of SIGXFSZ ends the process; with the signal ignored, the write call
        // returns an error instead.
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, old_handler_);
    }

  private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(FilesTest, FailedWriteLeavesTheOldFileWholeAndNoLeftovers) {
    ASSERT_TRUE(files.write_text("save.json", "old and complete"));
    // 1,048,576 bytes against a limit of 65,536, so the write gets some data out before it fails.
    const std::string big(1 << 20, 'n');
    bool written;
    LogCapture log;
    {
        // The inner scope restores the limit before the checks below run.
        FileSizeLimit limit(64 * 1024);
        written = files.write_text("save.json", big);
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(log->contains("could not write"));
    EXPECT_EQ(files.read_text("save.json"), "old and complete");
    // The exact list also proves that no partly written temporary file stayed behind.
    EXPECT_EQ(data_entries(), std::vector<std::string>{"save.json"});
}

TEST(DefaultDataDir, FollowsTheDesktopConventions) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        fs::path expected;
    };
    const Case cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data/adgame"},
        {nullptr, "/home/u", "/home/u/.local/share/adgame"},
        {"", "/home/u", "/home/u/.local/share/adgame"},
        {"relative/data", "/home/u", "/home/u/.local/share/adgame"},  // must be absolute
    };
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    const char* old_home = std::getenv("HOME");
    // Copied because setenv() and unsetenv() may invalidate the pointers from getenv(). From here
    // on the old pointers only tell whether a variable was set.
    const std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        if (c.xdg)
            ::setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(default_data_dir(), c.expected);
        // Without a data folder argument, FileSystem must settle on the same default.
        EXPECT_EQ(FileSystem("/assets").data_dir(), c.expected);
    }
    if (old_xdg)
        ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    if (old_home)
        ::setenv("HOME", saved_home.c_str(), 1);
    else
        ::unsetenv("HOME");
}

}  // namespace
}  // namespace device
