// The shared picture load on its own: what reaches the cache folder, what the next load does,
// and how the disk's last free bytes are left to the player's progress.

#include "ads/promo/catalogue_picture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "promo_world.hpp"

namespace promotest {
namespace {

class CataloguePicture : public ::testing::Test {
  protected:
    PromoWorld w;
    std::string cache_file_of(const std::string& app) {
        return w.data_file(package(app) + "#icon.png").string();
    }
    const std::string cache_file = cache_file_of("alpha");

    // Runs one load of an app's icon to its end, pacing frames to the wall clock as a download
    // needs.
    ads::PictureLoad load(const std::string& app = "alpha") {
        auto result = std::make_shared<ads::PictureLoad>();
        auto done = std::make_shared<bool>(false);
        w.world().scheduler().start([](device::Device& d, std::string file, std::string from,
                                       std::shared_ptr<ads::PictureLoad> out,
                                       std::shared_ptr<bool> finished) -> engine::Routine {
            co_await ads::load_catalogue_picture(d, file, from, *out);
            *finished = true;
        }(w.device(), cache_file_of(app), w.url("icons", app), result, done));
        EXPECT_TRUE(w.frames_until([&] { return *done; }));
        w.device().files().wait_for_writes();
        w.frames(1);
        return *result;
    }
};

TEST_F(CataloguePicture, AnUndecodableDownloadWritesNoCacheFileAndTheNextLoadFetchesAgain) {
    w.server().serve(w.path("icons", "alpha"), "<html>503 try later</html>");
    EXPECT_EQ(load().outcome, ads::PictureLoad::Outcome::NotDecoded);
    EXPECT_FALSE(fs::exists(cache_file));
    EXPECT_EQ(load().outcome, ads::PictureLoad::Outcome::NotDecoded);
    EXPECT_EQ(w.server().hits(w.path("icons", "alpha")), 2) << "fetched again, not remembered";

    w.serve("icons", "alpha");  // the publisher recovers
    EXPECT_EQ(load().outcome, ads::PictureLoad::Outcome::Shown);
    EXPECT_TRUE(fs::exists(cache_file));
}

TEST_F(CataloguePicture, APictureShownAgainComesFromMemoryWithoutDecodingOrFetching) {
    w.serve("icons", "alpha");
    const auto first = load();
    ASSERT_EQ(first.outcome, ads::PictureLoad::Outcome::Shown) << first.detail;
    const auto again = load();
    ASSERT_EQ(again.outcome, ads::PictureLoad::Outcome::Shown);
    EXPECT_EQ(again.texture, first.texture);
    EXPECT_EQ(w.device().pictures().decodes_run(), 1u);
    EXPECT_EQ(w.server().hits(w.path("icons", "alpha")), 1);
}

// A promotion picture is not worth the player's progress: with less than the reserve left on
// the disk it is shown but not cached, and progress writes keep the room.
TEST_F(CataloguePicture, NoPictureIsCachedWhenTheDiskIsDownToItsReserve) {
    w.serve("icons", "alpha");
    std::uintmax_t free = device::FileSystem::kCacheReserveBytes + 10;  // less than the file needs
    w.device().files().set_free_space_query(
        [&](const std::filesystem::path&) -> std::optional<std::uintmax_t> { return free; });
    const auto shown = load();
    EXPECT_EQ(shown.outcome, ads::PictureLoad::Outcome::Shown) << shown.detail;
    EXPECT_FALSE(fs::exists(cache_file));

    free = 64u << 20;
    w.serve("icons", "bravo");
    EXPECT_EQ(load("bravo").outcome, ads::PictureLoad::Outcome::Shown);
    EXPECT_TRUE(fs::exists(cache_file_of("bravo"))) << "cached once there is room";

    w.device().files().set_free_space_query(
        [](const std::filesystem::path&) -> std::optional<std::uintmax_t> { return std::nullopt; });
    EXPECT_FALSE(w.device().files().room_for_cache(1)) << "unknown free space is none to spare";
}

}  // namespace
}  // namespace promotest
