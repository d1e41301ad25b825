/*
 * Builds a Device from a DeviceConfig over a temporary folder and checks that the configured
 * values come out of its services. The first test writes, fetches and polls once on a Device, lets
 * it go out of scope, then opens a second on the same folders to see what was kept. The second
 * test swaps the settings file for an in-memory store.
 */
#include "platform/device/device.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "test_support.hpp"

namespace device {
namespace {

namespace fs = std::filesystem;

TEST(Device, ConfigurationReachesEveryService) {
    test::TempDir dir;
    fs::create_directories(dir / "assets");
    std::ofstream(dir / "assets/menu.json") << "{}";

    DeviceConfig config;
    config.assets_dir = dir / "assets";
    config.data_dir = dir / "data";
    config.seed = 99;
    config.installed_packages = "com.social.app, com.other.game";
    {
        Device d(config);
        EXPECT_EQ(d.package_id(), "com.adgame.shooter");
        EXPECT_EQ(d.platform(), RuntimePlatform::Android);
        EXPECT_EQ(d.reachability(), Reachability::ViaLocalAreaNetwork);
        EXPECT_TRUE(d.is_package_installed("com.other.game"));
        EXPECT_FALSE(d.is_package_installed("com.adgame.shooter"));
        // A separate generator with the configured seed must give the same first draw, which holds
        // only while nothing has drawn from the device's generator before.
        Random same(99);
        EXPECT_EQ(d.random().range(0, 1'000'000), same.range(0, 1'000'000));
        EXPECT_FALSE(d.opener().hand_to_desktop());

        d.settings().set_int("launches", 1);
        ASSERT_TRUE(d.files().write_text("note.txt", "data"));

        // The fetcher serves the packaged assets and nothing from the data folder.
        auto asset = d.fetch().get((dir / "assets/menu.json").string());
        auto data = d.fetch().get((dir / "data/note.txt").string());
        d.poll();
        EXPECT_TRUE(asset->ok());
        EXPECT_EQ(data->error(), "file access outside the packaged assets folder");
    }
    EXPECT_TRUE(fs::exists(dir / "data/settings.db"));
    // The first Device was destroyed at the brace above, so the count read here comes from the
    // database file.
    Device again(config);
    EXPECT_EQ(again.settings().get_int("launches"), 1);
}

TEST(Device, InMemorySettingsLeaveNoFileBehind) {
    test::TempDir dir;
    DeviceConfig config;
    config.assets_dir = dir / "assets";
    config.data_dir = dir / "data";
    config.settings_path = ":memory:";
    config.platform = RuntimePlatform::Other;
    config.reachability = Reachability::NotReachable;
    Device d(config);
    d.settings().set_string("k", "v");
    EXPECT_EQ(d.settings().get_string("k"), "v");
    EXPECT_FALSE(d.settings().persistent());
    // Not even the folder may appear, neither on construction nor on the write above.
    EXPECT_FALSE(fs::exists(dir / "data"));
    EXPECT_EQ(d.platform(), RuntimePlatform::Other);
    EXPECT_EQ(d.reachability(), Reachability::NotReachable);
}

}  // namespace
}  // namespace device
