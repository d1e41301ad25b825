#include "platform/device/settings_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <map>

#include "test_support.hpp"

namespace device {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::TempDir;

TEST(SettingsStore, EachKeyHoldsOneKindAndTheOtherKindReadsAsTheDefault) {
    SettingsStore s;
    s.set_int("n", 42);
    // The text looks like a number on purpose: get_int("t") must still give the default -1, so
    // nothing converts between the kinds.
    s.set_string("t", "42");
    EXPECT_EQ(s.get_int("n", -1), 42);
    EXPECT_EQ(s.get_string("n", "def"), "def");
    EXPECT_EQ(s.get_string("t", "def"), "42");
    EXPECT_EQ(s.get_int("t", -1), -1);

    // Writing the other kind replaces the value rather than adding a second one.
    s.set_string("n", "now text");
    // An integer left behind by the earlier write would show up here as 42.
    EXPECT_EQ(s.get_int("n", -1), -1);
    EXPECT_EQ(s.get_string("n"), "now text");
    s.set_int("t", 7);
    EXPECT_EQ(s.get_string("t", "def"), "def");
    EXPECT_EQ(s.get_int("t"), 7);

    EXPECT_EQ(s.get_int("absent", 5), 5);
    EXPECT_EQ(s.get_string("absent", "x"), "x");
}

TEST(SettingsStore, ValuesRoundTripExactly) {
    // The two extremes would expose lost bits or a lost sign in the stored form.
    const int32_t ints[] = {0, -1, 1, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max()};
    // The length 10 keeps the NUL inside the text (3 + 1 + 6 characters); without it the string
    // would end at "nul". The last entry must come back as plain data, so its quote may not end an
    // SQL literal.
    const std::string texts[] = {"",
                                 "plain",
                                 "ünïcødé ✓",
                                 std::string("nul\0inside", 10),
                                 std::string(100'000, 'z'),
                                 "'; DROP TABLE settings; --"};
    SettingsStore s;
    for (int32_t v : ints) {
        s.set_int("int", v);
        // The default 12345 is not among the tested values, so a failed read cannot pass for a
        // match. "default" plays the same part for the texts below.
        EXPECT_EQ(s.get_int("int", 12345), v);
    }
    for (const auto& t : texts) {
        s.set_string("text", t);
        EXPECT_EQ(s.get_string("text", "default"), t);
    }
    // The empty string is a key like the others, not a sign for "no key".
    s.set_string("", "empty key");
    EXPECT_EQ(s.get_string(""), "empty key");
}

TEST(SettingsStore, DeleteKeyAndDeleteAll) {
    SettingsStore s;
    s.set_int("a", 1);
    s.set_string("b", "two");
    s.set_int("c", 3);
    EXPECT_TRUE(s.has_key("a"));
    EXPECT_TRUE(s.has_key("b"));
    EXPECT_FALSE(s.has_key("z"));

    s.delete_key("a");
    s.delete_key("z");  // deleting what is not there is harmless
    EXPECT_FALSE(s.has_key("a"));
    EXPECT_EQ(s.get_int("a", -1), -1);
    EXPECT_TRUE(s.has_key("c"));

    s.delete_all();
    EXPECT_FALSE(s.has_key("b"));
    EXPECT_FALSE(s.has_key("c"));
    // An empty store dumps as {}. A default-constructed json value is null and would not compare
    // equal to that.
    EXPECT_EQ(s.dump(), nlohmann::json::object());
}

TEST(SettingsStore, DumpWritesIntsAsNumbersAndTextsAsStrings) {
    SettingsStore s;
    s.set_int("coins", 250);
    s.set_string("name", "Ace");
    // Guessing the kind from the content would turn this into the number 7 and lose the zeros.
    s.set_string("digits", "007");
    s.set_int("negative", -3);
    // Comparing parsed values leaves the order of members out of it but still tells the number 250
    // from the string "250".
    EXPECT_EQ(s.dump(),
              nlohmann::json::parse(R"({"coins":250,"name":"Ace","digits":"007","negative":-3})"));
}

TEST(SettingsStore, FileStorePersistsAcrossReopenAndCreatesItsFolder) {
    TempDir dir;
    // Neither "nested" nor "deeper" exists yet. SQLite does not create folders, so the store has
    // to do it before opening the file.
    const fs::path file = dir / "nested/deeper/settings.db";
    {
        SettingsStore s(file);
        EXPECT_TRUE(s.persistent());
        s.set_int("level", 12);
        s.set_string("player", "Kim");
        // Set and deleted before the store closes: no row may be left to turn up after the reopen.
        s.set_int("gone", 1);
        s.delete_key("gone");
        // No commit(): the store commits what is left when it closes.
    }
    // The first store is gone by now, so these values can come only from the file.
    SettingsStore s(file);
    EXPECT_EQ(s.get_int("level"), 12);
    EXPECT_EQ(s.get_string("player"), "Kim");
    EXPECT_FALSE(s.has_key("gone"));
    s.save();
    EXPECT_EQ(s.get_int("level"), 12);
}

// Returns the bytes of a real store file. The inner scope destroys the store before the file is
// read, because closing is what commits the remaining rows. 200 values of 50 bytes make 10,000
// bytes, more than two pages of 4096, so callers have a second page to damage.
std::string valid_store_bytes(const fs::path& scratch) {
    {
        SettingsStore s(scratch);
        for (int i = 0; i < 200; ++i) s.set_string("key" + std::to_string(i), std::string(50, 'v'));
    }
    std::ifstream in(scratch, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SettingsStore, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    TempDir dir;
    const std::string good = valid_store_bytes(dir / "scratch.db");
    // The fill below writes to bytes 4096 to 8191. Stopping here if the file is shorter keeps it
    // inside the string.
    ASSERT_GT(good.size(), 4096u * 2);
    std::string damaged = good;
    // Overwrite the second page, where the table's rows start.
    std::fill(damaged.begin() + 4096, damaged.begin() + 8192, '\xA5');

    struct Case {
        const char* name;
        std::string content;
        bool moved_aside;
    };
    const Case cases[] = {
        {"text file", "this is not a database at all, just some words\n", true},
        {"random header", std::string(4096, '\x7f'), true},
        {"damaged page", damaged, true},
        {"empty file", "", false},  // an empty file is simply a new database
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A name per case keeps the ".corrupt" copies apart, so a copy from an earlier case cannot
        // satisfy the check below.
        const fs::path file = dir / (std::string(c.name) + ".db");
        // The temporary stream is destroyed at the end of this statement, which flushes the bytes
        // before the store opens the file.
        std::ofstream(file, std::ios::binary) << c.content;
        LogCapture log;
        {
            SettingsStore s(file);
            // Still persistent: the bad file is replaced by a new database on disk, not by the
            // in-memory fallback.
            EXPECT_TRUE(s.persistent());
            EXPECT_EQ(s.dump(), nlohmann::json::object());
            s.set_int("fresh", 1);
        }
        const fs::path aside = file.string() + ".corrupt";
        EXPECT_EQ(fs::exists(aside), c.moved_aside);
        // Compared with the flag rather than just expected, so the empty file must also leave no
        // such line in the log.
        EXPECT_EQ(log->contains("moved it to " + aside.string()), c.moved_aside);
        if (c.moved_aside) {
            std::ifstream in(aside, std::ios::binary);
            // The copy has to match byte for byte; moving the file aside must not alter what might
            // still be recovered from it.
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content);
        }
        // Reopening shows that the replacement at the original path is a working database that
        // kept the value.
        EXPECT_EQ(SettingsStore(file).get_int("fresh"), 1);
    }
}

TEST(SettingsStore, DatabaseOfAnotherShapeIsMovedAside) {
    TempDir dir;
    const fs::path file = dir / "foreign.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The file is valid SQLite and the table has the expected name, but its columns differ. A
    // check of the file's integrity alone would accept it.
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE settings(name TEXT, data BLOB)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    LogCapture log;
    SettingsStore s(file);
    EXPECT_TRUE(log->contains("moved it to " + file.string() + ".corrupt"));
    s.set_int("z", 3);
    EXPECT_EQ(s.get_int("z"), 3);
}

TEST(SettingsStore, UnopenablePathFallsBackToMemoryAndSaysSo) {
    TempDir dir;
    std::ofstream(dir / "plain-file") << "x";
    LogCapture log;
    // The parent is a regular file, so creating the folder fails even for root, which a permission
    // bit would not achieve.
    SettingsStore s(dir / "plain-file" / "settings.db");  // a folder that cannot exist
    EXPECT_FALSE(s.persistent());
    EXPECT_TRUE(log->contains("keeping settings in memory only"));
    s.set_int("still", 9);
    EXPECT_EQ(s.get_int("still"), 9);
}

// What the file itself holds, read with a connection of its own.
std::map<std::string, std::string> on_disk(const fs::path& file) {
    // A separate connection sees committed rows, not what the store still holds back. If opening
    // or preparing fails the map stays empty. Finalize and close both accept null, so they need no
    // check, and close also frees the handle that a failed open can leave. Integers come back as
    // text, 100 as "100".
    std::map<std::string, std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

TEST(SettingsStore, AFramesWritesAreReadAtOnceAndReachTheFileInOneCommit) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    SettingsStore s(file);
    s.set_int("Total_Cash", 100);
    s.set_int("gone", 1);
    // Sets the baseline on disk that the uncommitted changes below are compared with.
    s.commit();
    EXPECT_FALSE(s.unsaved());

    s.set_int("Total_Cash", 600);
    s.set_int("MaxPlayed", 2);
    s.delete_key("gone");
    EXPECT_EQ(s.get_int("Total_Cash"), 600);
    EXPECT_EQ(s.get_int("MaxPlayed"), 2);
    EXPECT_FALSE(s.has_key("gone"));
    EXPECT_TRUE(s.unsaved());
    const std::map<std::string, std::string> before{{"Total_Cash", "100"}, {"gone", "1"}};
    // The store already answers 600 and has dropped "gone", while the file still shows the
    // previous commit.
    EXPECT_EQ(on_disk(file), before);

    s.commit();
    const std::map<std::string, std::string> after{{"MaxPlayed", "2"}, {"Total_Cash", "600"}};
    EXPECT_EQ(on_disk(file), after);

    // A wipe and the writes after it in the same frame.
    s.delete_all();
    s.set_int("abcd", 1);
    // The store shows the wipe and the later write together, while the file keeps both old rows
    // until the commit.
    EXPECT_EQ(s.dump(), nlohmann::json::parse(R"({"abcd":1})"));
    EXPECT_EQ(on_disk(file), after);
    s.commit();
    // The commit has to apply the wipe before the write; the other way round the table would end
    // up empty.
    EXPECT_EQ(on_disk(file), (std::map<std::string, std::string>{{"abcd", "1"}}));
}

// Runs body as an ordinary user: to root a read-only file is writable. As root, the body runs
// in a child process that gives up root for the folder's owner "nobody"; its failures are
// reported from there and make the child fail.
void as_ordinary_user(const TempDir& dir, const std::function<void()>& body) {
    // Without root there is nothing to give up, so the body runs in this process and its failures
    // are recorded directly.
    if (::geteuid() != 0) return body();
    constexpr uid_t kNobody = 65534;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The order matters: changing the owner and the group needs root, so setuid comes last.
        // Owning the folder lets the child create files in it.
        if (::chown(dir.path().c_str(), kNobody, kNobody) != 0 || ::setgid(kNobody) != 0 ||
            ::setuid(kNobody) != 0)
            ::_exit(3);
        // A failed ASSERT leaves just the body, so HasFailure() is asked afterwards. _exit then
        // ends the child without running destructors, so it neither removes the parent's TempDir
        // nor goes on to the remaining tests. Exit code 1 means failed checks, 3 a failed change
        // of user.
        body();
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code; this turns a crash into a failure.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's failures are listed above";
}

// A read-only file opens, then refuses every commit. The game goes on with what it wrote, the
// failure is logged once, and once the file is writable again, although the refused opening
// left a read-only "-shm" behind, the whole store reaches the disk.
TEST(SettingsStore, RefusedWritesStayInMemoryAndReachTheFileOnceItIsWritable) {
    TempDir dir;
    as_ordinary_user(dir, [&] {
        const fs::path file = dir / "settings.db";
        {
            SettingsStore s(file);
            s.set_int("Total_Cash", 100);
            s.set_int("MaxPlayed", 1);
            s.set_string("StartAppID", "old");
        }
        // Done after the first store has closed, so its three rows are already in the file.
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        LogCapture log;
        SettingsStore s(file);
        ASSERT_TRUE(s.persistent());
        EXPECT_EQ(s.get_int("Total_Cash"), 100);

        s.set_int("Total_Cash", 600);
        s.set_int("MaxPlayed", 2);
        s.delete_key("StartAppID");
        s.set_int("LevelIndex", 2);
        // Long enough for retries that fail again, which stay quiet.
        for (int frame = 0; frame < 2 * SettingsStore::kCommitsBetweenRetries; ++frame) s.commit();
        // The changes must still be pending after many refused commits, not dropped as if they
        // were written.
        EXPECT_TRUE(s.unsaved());
        EXPECT_EQ(s.get_int("Total_Cash"), 600);
        EXPECT_EQ(s.get_int("MaxPlayed"), 2);
        EXPECT_EQ(s.get_int("LevelIndex"), 2);
        EXPECT_FALSE(s.has_key("StartAppID"));
        // Each matching line adds 1, since the comparison yields a bool. A total of 1 shows that
        // the later retries failed without logging again.
        std::size_t refusals = 0;
        for (const auto& line : log->lines())
            refusals += line.find("could not write to " + file.string()) != std::string::npos;
        EXPECT_EQ(refusals, 1u);

        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        // Makes sure the leftover is really there; without it the recovery below would not cover
        // that case.
        ASSERT_TRUE(fs::exists(file.string() + "-shm"));
        s.set_int("Total_Cash", 1100);
        // This many commits must include a retry, wherever the count stood when the file became
        // writable.
        for (int frame = 0; frame < SettingsStore::kCommitsBetweenRetries; ++frame) s.commit();
        EXPECT_FALSE(s.unsaved());
        EXPECT_TRUE(log->contains("takes writes again"));
        // StartAppID is absent and LevelIndex is present, so the changes made while the file
        // refused writes went out along with the new 1100.
        const std::map<std::string, std::string> expected{
            {"LevelIndex", "2"}, {"MaxPlayed", "2"}, {"Total_Cash", "1100"}};
        EXPECT_EQ(on_disk(file), expected);
    });
}

// A data folder made read-only after a clean exit (no index left beside the file): the store
// cannot be opened for writing, so it is read as it stands and the game plays from what it
// holds; once the folder is writable again, the next retry writes the whole store.
TEST(SettingsStore, AReadOnlyFolderIsPlayedFromAndWrittenOnceItIsWritableAgain) {
    TempDir dir;
    as_ordinary_user(dir, [&] {
        const fs::path folder = dir / "data";
        const fs::path file = folder / "settings.db";
        {
            SettingsStore s(file);
            s.set_int("MaxPlayed", 4);
            s.set_int("Total_Cash", 1000);
            s.set_int("gun2", 1);
        }
        ASSERT_FALSE(fs::exists(file.string() + "-shm")) << "a clean exit leaves no index";
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        LogCapture log;
        SettingsStore s(file);
        EXPECT_TRUE(s.persistent());
        EXPECT_EQ(s.get_int("MaxPlayed"), 4);
        EXPECT_EQ(s.get_int("Total_Cash"), 1000);
        EXPECT_EQ(s.get_int("gun2"), 1);
        EXPECT_TRUE(log->contains("opened " + file.string() + " read-only"));
        EXPECT_FALSE(log->contains("in memory only"));

        s.set_int("Total_Cash", 1500);
        for (int frame = 0; frame < SettingsStore::kCommitsBetweenRetries; ++frame) s.commit();
        EXPECT_TRUE(s.unsaved()) << "the folder is still read-only";
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        for (int frame = 0; frame < SettingsStore::kCommitsBetweenRetries; ++frame) s.commit();
        EXPECT_FALSE(s.unsaved());
        const std::map<std::string, std::string> expected{
            {"MaxPlayed", "4"}, {"Total_Cash", "1500"}, {"gun2", "1"}};
        EXPECT_EQ(on_disk(file), expected);
    });
}

// The retry schedule of a failing disk, pinned: a retry every kCommitsBetweenRetries commits,
// the first of which fails too; the disk that comes back is caught up by the very next retry,
// and a store file replaced meanwhile (restored from a backup, say) ends up holding every key.
TEST(SettingsStore, AFailingDiskIsRetriedOnScheduleAndCaughtUpWhole) {
    TempDir dir;
    as_ordinary_user(dir, [&] {
        const fs::path file = dir / "settings.db";
        {
            SettingsStore s(file);
            s.set_int("MaxPlayed", 3);
            s.set_string("StartAppID", "id");
        }
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        SettingsStore s(file);
        ASSERT_TRUE(s.persistent());
        s.set_int("Total_Cash", 700);
        s.commit();  // refused: the disk is failing from here
        ASSERT_TRUE(s.unsaved());
        for (int frame = 0; frame < SettingsStore::kCommitsBetweenRetries; ++frame) s.commit();
        EXPECT_TRUE(s.unsaved()) << "the first retry fails too";

        // Meanwhile another copy of the store replaces the file, and it is writable again.
        {
            const fs::path other = dir / "other.db";
            SettingsStore replacement(other);
            replacement.set_int("Unrelated", 9);
        }
        fs::rename(dir / "other.db", file);
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(file.string() + suffix);
        for (int frame = 1; frame < SettingsStore::kCommitsBetweenRetries; ++frame) s.commit();
        EXPECT_TRUE(s.unsaved()) << "no retry before its turn";
        s.commit();
        EXPECT_FALSE(s.unsaved()) << "caught up by the next retry";
        const std::map<std::string, std::string> expected{
            {"MaxPlayed", "3"}, {"StartAppID", "id"}, {"Total_Cash", "700"}};
        EXPECT_EQ(on_disk(file), expected) << "every key of the store, and only those";
    });
}

// Another program may write any number into the file: one beyond 32 bits reads as the
// default, never wrapped into a plausible value.
TEST(SettingsStore, AValueBeyond32BitsWrittenByAnotherProgramReadsAsTheDefault) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    {
        SettingsStore s(file);
        s.set_int("MaxPlayed", 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT OR REPLACE INTO settings(key, value) VALUES"
                           "('Total_Cash', 4294967296), ('MaxPlayed', 4294967300), "
                           "('Low', -2147483649), ('Top', 2147483647), ('Bottom', -2147483648)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    SettingsStore s(file);
    EXPECT_EQ(s.get_int("Total_Cash", -1), -1);
    EXPECT_EQ(s.get_int("MaxPlayed", 1), 1) << "4294967300 is not 4";
    EXPECT_EQ(s.get_int("Low", 7), 7);
    EXPECT_EQ(s.get_int("Top"), 2147483647);
    EXPECT_EQ(s.get_int("Bottom"), -2147483648);
}

TEST(SettingsStore, EachDamagedStoreGetsItsOwnCopyAndAOneLineReason) {
    TempDir dir;
    const std::string good = valid_store_bytes(dir / "scratch.db");
    const fs::path file = dir / "settings.db";
    // Cell pointers of every page after the second wiped: many problems for the check.
    std::string damaged = good;
    // Pages count from zero here, so page 2 starts at byte 8192 and the first wipe covers bytes
    // 8242 to 8251, five pointers of two bytes.
    for (std::size_t page = 2; page < damaged.size() / 4096; ++page)
        std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(page * 4096 + 50), 10, '\0');
    const std::string versions[] = {"not a store, first", damaged, "not a store, third"};
    LogCapture log;
    for (const auto& content : versions) {
        // Truncating removes the healthy store left by the previous round, so the next one starts
        // from exactly these bytes.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
        SettingsStore s(file);
        s.set_int("fresh", 1);
    }
    // The first copy has no number and later ones count from 2, so an earlier copy is not
    // overwritten.
    const std::string copies[] = {".corrupt", ".corrupt-2", ".corrupt-3"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(copies[i]);
        std::ifstream in(file.string() + copies[i], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), versions[i]);
    }
    // A check that finds many problems could easily spill over several lines; the reason has to
    // stay on one, with the rest summed up as "more problems".
    for (const auto& line : log->lines()) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_TRUE(log->contains("more problems); moved it to " + file.string() + ".corrupt-2"));
}

}  // namespace
}  // namespace device
