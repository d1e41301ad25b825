// Pictures from bytes: the publisher's PNGs and JPEGs decode to the right pixels; anything
// else, however broken or hostile, is refused with a reason, without taking more memory than
// the largest picture allowed; decoded pictures are kept for their next showing.

#include "platform/device/picture_decode.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/device/picture_cache.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
const std::filesystem::path kImages =
    std::filesystem::path(ADGAME_CONTENT_DIR) / "publisher" / "images";

Bytes read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes bytes_of(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
template <std::size_t N>
Bytes raw(const char (&s)[N]) {
    return Bytes(s, s + N - 1);  // NUL bytes inside the literal included
}

void append_chunk(Bytes& png, const char* type, const Bytes& data) {
    auto be32 = [&png](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    be32(static_cast<std::uint32_t>(data.size()));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    be32(0);  // the decoder does not check chunk checksums
}

// A PNG whose header claims a width x height RGB picture of the bit depth given, with `data`
// (already deflated) as its image data.
Bytes png_of(std::uint32_t width, std::uint32_t height, const Bytes& data, std::uint8_t depth = 8) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<std::uint8_t>(v >> shift));
    ihdr.insert(ihdr.end(), {depth, 2, 0, 0, 0});
    append_chunk(png, "IHDR", ihdr);
    if (!data.empty()) append_chunk(png, "IDAT", data);
    append_chunk(png, "IEND", {});
    return png;
}
Bytes png_header_only(std::uint32_t width, std::uint32_t height) {
    return png_of(width, height, {});
}

// `size` zero bytes deflated: scan lines of filter 0, all black, at about 1000:1.
Bytes deflated_zeros(std::size_t size) {
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    Bytes out(deflateBound(&z, static_cast<uLong>(size)));
    const Bytes zeros(1 << 20, 0);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    while (size > 0) {
        const std::size_t n = std::min(size, zeros.size());
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(n);
        size -= n;
        deflate(&z, size == 0 ? Z_FINISH : Z_NO_FLUSH);
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes jpeg_of(int width, int height, std::array<std::uint8_t, 3> rgb) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgb.begin(), rgb.end());
    Bytes out;
    stbi_write_jpg_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<Bytes*>(ctx);
            o->insert(o->end(), static_cast<std::uint8_t*>(data),
                      static_cast<std::uint8_t*>(data) + size);
        },
        &out, width, height, 3, pixels.data(), 95);
    return out;
}

TEST(PictureDecode, PublisherPngBecomesItsRgbaPixels) {
    Bytes png = (read_bytes(kImages / "icons" / "com.adgame.promo.alpha.png"));
    auto t = device::decode_picture(png, "alpha icon");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->valid());
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, 64);
    EXPECT_EQ(t->source, "alpha icon");
    // The top-left pixel as the publisher's drawing script paints it, opaque once widened to RGBA.
    EXPECT_EQ((std::array<int, 4>{t->rgba[0], t->rgba[1], t->rgba[2], t->rgba[3]}),
              (std::array<int, 4>{0x7e, 0x1b, 0x1b, 0xff}));

    Bytes full = (read_bytes(kImages / "full" / "com.adgame.promo.alpha.png"));
    auto f = device::decode_picture(full, "alpha picture");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->width, 180);
    EXPECT_EQ(f->height, 320);
}

TEST(PictureDecode, JpegBecomesItsRgbaPixels) {
    Bytes jpg = jpeg_of(40, 24, {200, 40, 90});
    auto t = device::decode_picture(jpg, "jpeg");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 40);
    EXPECT_EQ(t->height, 24);
    ASSERT_TRUE(t->valid());
    // Lossy, so close rather than exact.
    EXPECT_NEAR(t->rgba[0], 200, 6);
    EXPECT_NEAR(t->rgba[1], 40, 6);
    EXPECT_NEAR(t->rgba[2], 90, 6);
    EXPECT_EQ(t->rgba[3], 255);
}

TEST(PictureDecode, AnythingElseIsRefusedWithAReason) {
    Bytes png = read_bytes(kImages / "icons" / "com.adgame.promo.bravo.png");
    Bytes jpg = jpeg_of(16, 16, {10, 20, 30});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"text", bytes_of("<html>404 not found</html>")},
        {"a GIF", raw("GIF89a\x01\x00\x01\x00\x00\x00\x00;")},
        {"a bitmap", raw("BM\x3a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00")},
        {"the signature alone", Bytes(png.begin(), png.begin() + 8)},
        {"a PNG cut in half", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"a JPEG cut short", Bytes(jpg.begin(), jpg.begin() + 40)},
        {"a PNG header without pixels", png_header_only(64, 64)},
        {"a PNG claiming a huge picture", png_header_only(device::kMaxPictureSide + 1, 1)},
        {"a PNG claiming no pixels", png_header_only(0, 0)},
    };
    for (const auto& c : cases) {
        auto picture = device::decode_picture(c.bytes, c.what);
        ASSERT_FALSE(picture) << c.what;
        EXPECT_FALSE(picture.error().empty()) << c.what;
    }
}

// A small file asking for far more memory than the picture it declares: refused by its declared
// size or by how far its data inflates, before the decoder is handed anything. Without the
// checks each of these takes from 50 MB (the 4096-pixel square) to gigabytes (the bomb).
TEST(PictureDecode, SmallFilesAskingForHugeMemoryAreRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    const Bytes bomb_data = deflated_zeros(std::size_t{64} << 20);  // 64 MiB of scan lines
    const Bytes some_data = deflated_zeros(std::size_t{1} << 20);
    const std::vector<Case> cases = {
        {"a 1x1 picture whose data inflates to 64 MiB", png_of(1, 1, bomb_data), "inflates"},
        {"a 64x64 picture whose data inflates to 64 MiB", png_of(64, 64, bomb_data), "inflates"},
        {"4096 x 4096, 8 bits", png_of(4096, 4096, some_data), "larger than 2048"},
        {"4096 x 4096, 16 bits", png_of(4096, 4096, some_data, 16), "larger than 2048"},
        {"2049 x 1", png_header_only(2049, 1), "larger than 2048"},
        {"1 x 2049", png_header_only(1, 2049), "larger than 2048"},
        {"4 billion a side", png_header_only(0xffffffffu, 0xffffffffu), "larger than 2048"},
    };
    ASSERT_LT(bomb_data.size(), 1u << 20);
    for (const auto& c : cases) {
        auto picture = device::decode_picture(c.bytes, c.what);
        ASSERT_FALSE(picture) << c.what;
        EXPECT_NE(picture.error().find(c.reason), std::string::npos)
            << c.what << ": " << picture.error();
    }
}

// The limit is the largest side the game draws, not less: a full-screen picture at it decodes,
// in both bit depths; an honest file inflating to exactly its declared size is accepted.
TEST(PictureDecode, PicturesAtTheLimitDecode) {
    constexpr std::uint32_t side = device::kMaxPictureSide;
    for (std::uint8_t depth : {std::uint8_t{8}, std::uint8_t{16}}) {
        const std::size_t row = 1 + side * 3 * (depth / 8);
        auto picture =
            device::decode_picture(png_of(side, side, deflated_zeros(side * row), depth), "limit");
        ASSERT_TRUE(picture) << picture.error();
        EXPECT_EQ(picture->width, static_cast<int>(side));
        EXPECT_EQ(picture->rgba[3], 255);
        // One byte more than the scan lines need is a bomb in miniature.
        EXPECT_FALSE(
            device::decode_picture(png_of(side, 1, deflated_zeros(row + 1), depth), "one over"));
    }
}

class PictureCacheTest : public ::testing::Test {
  protected:
    Bytes icon = read_bytes(kImages / "icons" / "com.adgame.promo.alpha.png");  // 64 x 64
    Bytes full = read_bytes(kImages / "full" / "com.adgame.promo.alpha.png");   // 180 x 320

    static std::shared_ptr<device::PictureDecode> finish(device::PictureCache& cache,
                                                         std::shared_ptr<device::PictureDecode> d) {
        cache.poll();  // the decode is queued in this frame...
        EXPECT_FALSE(d->done()) << "handed over in the frame it was queued in";
        cache.poll();  // ...and handed over in the next, however fast the machine
        EXPECT_TRUE(d->done());
        return d;
    }
};

TEST_F(PictureCacheTest, APictureShownAgainIsNotDecodedAgain) {
    device::PictureCache cache;
    auto first = finish(cache, cache.decode("alpha", icon));
    ASSERT_TRUE(first->ok()) << first->error();
    auto again = cache.decode("alpha", icon);
    EXPECT_TRUE(again->done());  // at once, from the cache
    EXPECT_EQ(again->picture(), first->picture());
    EXPECT_EQ(cache.find("alpha"), first->picture());
    EXPECT_EQ(cache.decodes_run(), 1u);

    auto bad = finish(cache, cache.decode("page", Bytes{'<', 'h', 't', 'm', 'l', '>'}));
    EXPECT_FALSE(bad->ok());
    EXPECT_FALSE(bad->error().empty());
    EXPECT_EQ(cache.find("page"), nullptr);  // a failure is not kept: new bytes may decode
}

TEST_F(PictureCacheTest, KeepsItsBudgetAndLetsTheLeastRecentlyUsedGo) {
    const std::size_t icon_bytes = 64 * 64 * 4, full_bytes = 180 * 320 * 4;
    device::PictureCache cache(full_bytes + 2 * icon_bytes);
    for (const char* key : {"a", "b"}) ASSERT_TRUE(finish(cache, cache.decode(key, icon))->ok());
    ASSERT_TRUE(cache.find("a"));  // "b" is now the least recently used
    ASSERT_TRUE(finish(cache, cache.decode("full", full))->ok());
    EXPECT_EQ(cache.bytes_kept(), full_bytes + 2 * icon_bytes);
    ASSERT_TRUE(finish(cache, cache.decode("c", icon))->ok());
    EXPECT_LE(cache.bytes_kept(), full_bytes + 2 * icon_bytes);
    EXPECT_EQ(cache.find("b"), nullptr);
    EXPECT_NE(cache.find("a"), nullptr);
    EXPECT_NE(cache.find("c"), nullptr);

    device::PictureCache tiny(icon_bytes - 1);  // a picture larger than the whole budget
    auto shown = finish(tiny, tiny.decode("a", icon));
    EXPECT_TRUE(shown->ok());          // still shown...
    EXPECT_EQ(tiny.bytes_kept(), 0u);  // ...but not kept
}

}  // namespace
