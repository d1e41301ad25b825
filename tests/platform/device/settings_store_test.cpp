#include "platform/device/settings_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>

#include "test_support.hpp"

namespace device {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::TempDir;

TEST(SettingsStore, EachKeyHoldsOneKindAndTheOtherKindReadsAsTheDefault) {
    SettingsStore s;
    s.set_int("n", 42);
    s.set_string("t", "42");
    EXPECT_EQ(s.get_int("n", -1), 42);
    EXPECT_EQ(s.get_string("n", "def"), "def");
    EXPECT_EQ(s.get_string("t", "def"), "42");
    EXPECT_EQ(s.get_int("t", -1), -1);

    // Writing the other kind replaces the value rather than adding a second one.
    s.set_string("n", "now text");
    EXPECT_EQ(s.get_int("n", -1), -1);
    EXPECT_EQ(s.get_string("n"), "now text");
    s.set_int("t", 7);
    EXPECT_EQ(s.get_string("t", "def"), "def");
    EXPECT_EQ(s.get_int("t"), 7);

    EXPECT_EQ(s.get_int("absent", 5), 5);
    EXPECT_EQ(s.get_string("absent", "x"), "x");
}

TEST(SettingsStore, ValuesRoundTripExactly) {
    const int32_t ints[] = {0, -1, 1, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max()};
    const std::string texts[] = {"",
                                 "plain",
                                 "ünïcødé ✓",
                                 std::string("nul\0inside", 10),
                                 std::string(100'000, 'z'),
                                 "'; DROP TABLE settings; --"};
    SettingsStore s;
    for (int32_t v : ints) {
        s.set_int("int", v);
        EXPECT_EQ(s.get_int("int", 12345), v);
    }
    for (const auto& t : texts) {
        s.set_string("text", t);
        EXPECT_EQ(s.get_string("text", "default"), t);
    }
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
    EXPECT_EQ(s.dump(), nlohmann::json::object());
}

TEST(SettingsStore, DumpWritesIntsAsNumbersAndTextsAsStrings) {
    SettingsStore s;
    s.set_int("coins", 250);
    s.set_string("name", "Ace");
    s.set_string("digits", "007");
    s.set_int("negative", -3);
    EXPECT_EQ(s.dump(),
              nlohmann::json::parse(R"({"coins":250,"name":"Ace","digits":"007","negative":-3})"));
}

TEST(SettingsStore, FileStorePersistsAcrossReopenAndCreatesItsFolder) {
    TempDir dir;
    const fs::path file = dir / "nested/deeper/settings.db";
    {
        SettingsStore s(file);
        EXPECT_TRUE(s.persistent());
        s.set_int("level", 12);
        s.set_string("player", "Kim");
        s.set_int("gone", 1);
        s.delete_key("gone");
        // No save(): every write is already committed.
    }
    SettingsStore s(file);
    EXPECT_EQ(s.get_int("level"), 12);
    EXPECT_EQ(s.get_string("player"), "Kim");
    EXPECT_FALSE(s.has_key("gone"));
    s.save();
    EXPECT_EQ(s.get_int("level"), 12);
}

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
        const fs::path file = dir / (std::string(c.name) + ".db");
        std::ofstream(file, std::ios::binary) << c.content;
        LogCapture log;
        {
            SettingsStore s(file);
            EXPECT_TRUE(s.persistent());
            EXPECT_EQ(s.dump(), nlohmann::json::object());
            s.set_int("fresh", 1);
        }
        const fs::path aside = file.string() + ".corrupt";
        EXPECT_EQ(fs::exists(aside), c.moved_aside);
        EXPECT_EQ(log->contains("moved it to " + aside.string()), c.moved_aside);
        if (c.moved_aside) {
            std::ifstream in(aside, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content);
        }
        EXPECT_EQ(SettingsStore(file).get_int("fresh"), 1);
    }
}

TEST(SettingsStore, DatabaseOfAnotherShapeIsMovedAside) {
    TempDir dir;
    const fs::path file = dir / "foreign.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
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
    SettingsStore s(dir / "plain-file" / "settings.db");  // a folder that cannot exist
    EXPECT_FALSE(s.persistent());
    EXPECT_TRUE(log->contains("keeping settings in memory only"));
    s.set_int("still", 9);
    EXPECT_EQ(s.get_int("still"), 9);
}

}  // namespace
}  // namespace device
