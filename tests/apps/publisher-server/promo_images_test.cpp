// The cross-promotion pictures kept under content/publisher/images: every one a sound PNG of
// the expected size, and exactly what scripts/make-promo-images.py draws.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support.hpp"

// Checks the promotion pictures in two ways. The first test walks the raw PNG chunks of the files
// with its own CRC, reads header fields by offset, and then has stb_image decode the same bytes.
// The second runs the Python drawing script into a temporary folder and compares the decoded
// pixels with those of the kept pictures. The kFolders table drives both tests by giving names and
// sizes. The PNG helpers report trouble through ADD_FAILURE and return what they have, so the
// caller's assertions must cope with short or empty results.
extern char** environ;

namespace publisher {
namespace {

namespace fs = std::filesystem;

const fs::path kImages = fs::path(ADGAME_CONTENT_DIR) / "publisher" / "images";

const std::vector<std::string> kApps = {"alpha",   "bravo", "charlie", "delta", "echo",
                                        "foxtrot", "golf",  "hotel",   "india", "juliet"};

struct Folder {
    const char* name;
    // Must not exceed kApps.size(), because expected_names() indexes kApps without a check. The
    // count takes a prefix, so 6 means alpha to foxtrot, and reordering kApps changes which
    // pictures are expected.
    std::size_t apps;  // the first this many promoted apps have a picture here
    int width;
    int height;
};
constexpr Folder kFolders[] = {{"icons", 10, 64, 64}, {"full", 6, 180, 320}};

// Table-driven CRC-32 in the reflected form that PNG uses. The register starts as all ones and is
// inverted at the end, so empty input gives 0.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    // Built once, on the first call. Entry n is what eight shift steps make of the byte n: for n =
    // 128, seven shifts bring the set bit down to 1 and the eighth leaves 0xEDB88320.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// PNG stores integers with the most significant byte first, so the bytes 00 00 01 40 give 320.
// Four bytes are read, and the caller must have checked that they exist.
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

// The chunks in order; a failure is reported and ends the walk.
std::vector<Chunk> chunks(const std::string& file) {
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    std::vector<Chunk> out;
    // A file shorter than eight bytes, an empty one included, compares unequal here, so the walk
    // below never starts beyond the end.
    if (file.compare(0, 8, kSignature) != 0) {
        ADD_FAILURE() << "no PNG signature";
        return out;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    std::size_t at = 8;
    while (at < file.size()) {
        // Even a chunk without data takes 12 bytes: four each for length, type and CRC. This check
        // has to come first, since the subtraction of 12 in the next one would otherwise wrap
        // around.
        if (file.size() - at < 12) {
            ADD_FAILURE() << "truncated chunk at " << at;
            return out;
        }
        const std::uint32_t length = be32(bytes + at);
        // Comparing with the bytes left, rather than adding length to at, keeps a huge length from
        // overflowing.
        if (length > file.size() - at - 12) {
            ADD_FAILURE() << "chunk at " << at << " runs past the end";
            return out;
        }
        const std::uint8_t* typed = bytes + at + 4;
        // The CRC covers the type and the data but not the length field, hence 4 + length bytes
        // starting at typed. The stored value follows directly after them.
        if (crc32(typed, 4 + length) != be32(typed + 4 + length)) {
            ADD_FAILURE() << "bad CRC in chunk at " << at;
            return out;
        }
        out.push_back({std::string(reinterpret_cast<const char*>(typed), 4),
                       std::vector<std::uint8_t>(typed + 4, typed + 4 + length)});
        // The 13 data bytes of an IHDR, for example, move at from 8 to 33.
        at += 12 + length;
    }
    return out;
}

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Asking for 3 channels makes stb_image deliver RGB whatever the file holds; channels receives the
// file's own count and is not used. A failed decode leaves rgb empty.
Pixels decode(const std::string& file) {
    Pixels p;
    int channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> data(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                              static_cast<int>(file.size()), &p.width, &p.height, &channels, 3),
        stbi_image_free);
    if (!data) {
        ADD_FAILURE() << "does not decode: " << stbi_failure_reason();
        return p;
    }
    // Widening the width first makes the product a size_t; a 180 x 320 picture gives 172800 bytes.
    p.rgb.assign(data.get(), data.get() + static_cast<std::size_t>(p.width) * p.height * 3);
    return p;
}

std::set<std::string> expected_names(const Folder& folder) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < folder.apps; ++i)
        names.insert("com.adgame.promo." + kApps[i] + ".png");
    return names;
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    // With an error code, a folder that cannot be opened yields an empty set instead of an
    // exception, and the caller's comparison then shows the missing names.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(PromoImages, EveryPictureIsASoundPngOfItsSize) {
    for (const Folder& folder : kFolders) {
        const fs::path dir = kImages / folder.name;
        // Comparing whole sets catches stray files as well as missing ones.
        EXPECT_EQ(names_in(dir), expected_names(folder)) << dir;
        for (const std::string& name : expected_names(folder)) {
            SCOPED_TRACE(dir / name);
            const std::string file = test::read_file(dir / name);
            const auto list = chunks(file);
            // Fatal, because front(), back() and list[1] are used below and chunks() may have
            // stopped early.
            ASSERT_GE(list.size(), 3u);
            ASSERT_EQ(list.front().type, "IHDR");
            // The reads below go up to ihdr[12], the last of these 13 bytes.
            ASSERT_EQ(list.front().data.size(), 13u);
            const std::uint8_t* ihdr = list.front().data.data();
            EXPECT_EQ(be32(ihdr), static_cast<std::uint32_t>(folder.width));
            EXPECT_EQ(be32(ihdr + 4), static_cast<std::uint32_t>(folder.height));
            EXPECT_EQ(ihdr[8], 8) << "bit depth";
            EXPECT_EQ(ihdr[9], 2) << "colour type RGB";
            EXPECT_EQ(ihdr[12], 0) << "interlace";
            EXPECT_EQ(list.back().type, "IEND");
            EXPECT_TRUE(list.back().data.empty());
            // The picture data must follow the header at once, so a metadata chunk placed between
            // them fails the test.
            EXPECT_EQ(list[1].type, "IDAT");

            const Pixels pixels = decode(file);
            EXPECT_EQ(pixels.width, folder.width);
            EXPECT_EQ(pixels.height, folder.height);
        }
    }
}

// Pixels rather than bytes are compared, so another zlib build cannot fail the check.
TEST(PromoImages, TheScriptDrawsExactlyThePicturesInTheTree) {
    test::TempDir out;
    const std::string script =
        (fs::path(ADGAME_SOURCE_DIR) / "scripts/make-promo-images.py").string();
    std::vector<std::string> args{"python3", script, "--out", out.path().string()};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change before the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) GTEST_SKIP() << "python3 is not available";
    int status = -1;
    // With WNOHANG, waitpid returns 0 while the script still runs, which lets the wait give up
    // after 60 seconds. The call that returns pid also reaps the child.
    const bool ended = test::wait_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                                        std::chrono::seconds(60));
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        FAIL() << "the script did not finish";
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    for (const Folder& folder : kFolders) {
        EXPECT_EQ(names_in(out / folder.name), expected_names(folder));
        for (const std::string& name : expected_names(folder)) {
            SCOPED_TRACE(fs::path(folder.name) / name);
            const Pixels drawn = decode(test::read_file(out / folder.name / name));
            const Pixels kept = decode(test::read_file(kImages / folder.name / name));
            EXPECT_EQ(drawn.width, kept.width);
            EXPECT_EQ(drawn.height, kept.height);
            // Two pictures that both fail to decode would compare equal as empty, but decode() has
            // reported them by then.
            EXPECT_TRUE(drawn.rgb == kept.rgb) << "regenerate with scripts/make-promo-images.py";
        }
    }
}

}  // namespace
}  // namespace publisher
