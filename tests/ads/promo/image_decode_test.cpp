// Promotion pictures from bytes: the publisher's PNGs and JPEGs decode to the right pixels;
// anything else, however broken, is refused with a reason and never crashes.

#include "ads/config/image_decode.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "promo_world.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace promotest {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
// Taking the literal as an array keeps its full length in N. Passed as a plain C string, the GIF
// sample below would end at its first zero, after 7 bytes. The - 1 drops the terminator.
template <std::size_t N>
Bytes raw(const char (&s)[N]) {
    return Bytes(s, s + N - 1);  // NUL bytes inside the literal included
}

// A PNG chunk is length, type, data and checksum. The length counts the data alone, and type must
// have four characters.
void append_chunk(Bytes& png, const char* type, const Bytes& data) {
    // PNG numbers are big-endian: 64 goes out as 00 00 00 40.
    auto be32 = [&png](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    be32(static_cast<std::uint32_t>(data.size()));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    be32(0);  // the decoder does not check chunk checksums
}

// A PNG whose header claims a width x height picture, with no pixel data behind it.
Bytes png_header_only(std::uint32_t width, std::uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<std::uint8_t>(v >> shift));
    // Eight bits per channel, RGB colour, then default compression and filter and no interlacing.
    // With the two sizes this makes the 13 bytes an IHDR must have.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    append_chunk(png, "IHDR", ihdr);
    append_chunk(png, "IEND", {});
    return png;
}

// One flat colour, so that lossy compression leaves every pixel close to the value put in.
Bytes jpeg_of(int width, int height, std::array<std::uint8_t, 3> rgb) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgb.begin(), rgb.end());
    Bytes out;
    // The writer may hand over its output in several pieces, so the callback appends. It captures
    // nothing, as a plain function pointer is required, and gets the buffer through the context
    // argument.
    stbi_write_jpg_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<Bytes*>(ctx);
            o->insert(o->end(), static_cast<std::uint8_t*>(data),
                      static_cast<std::uint8_t*>(data) + size);
        },
        &out, width, height, 3, pixels.data(), 95);
    return out;
}

TEST(ImageDecode, PublisherPngBecomesItsRgbaPixels) {
    Bytes png = bytes_of(read_file(kImages / "icons" / "com.adgame.promo.alpha.png"));
    auto t = ads::decode_image(png, "alpha icon");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->valid());
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, 64);
    EXPECT_EQ(t->source, "alpha icon");
    // The top-left pixel as the publisher's drawing script paints it, opaque once widened to RGBA.
    EXPECT_EQ((std::array<int, 4>{t->rgba[0], t->rgba[1], t->rgba[2], t->rgba[3]}),
              (std::array<int, 4>{0x7e, 0x1b, 0x1b, 0xff}));

    // Taller than wide, so swapped sides would show, which the square icon cannot reveal.
    Bytes full = bytes_of(read_file(kImages / "full" / "com.adgame.promo.alpha.png"));
    auto f = ads::decode_image(full, "alpha picture");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->width, 180);
    EXPECT_EQ(f->height, 320);
}

TEST(ImageDecode, JpegBecomesItsRgbaPixels) {
    Bytes jpg = jpeg_of(40, 24, {200, 40, 90});
    auto t = ads::decode_image(jpg, "jpeg");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 40);
    EXPECT_EQ(t->height, 24);
    // Asserted before the pixels are indexed, since a short buffer would be read past its end.
    ASSERT_TRUE(t->valid());
    // Lossy, so close rather than exact.
    EXPECT_NEAR(t->rgba[0], 200, 6);
    EXPECT_NEAR(t->rgba[1], 40, 6);
    EXPECT_NEAR(t->rgba[2], 90, 6);
    // Exact, unlike the colours: JPEG carries no alpha, so the decoder fills it in.
    EXPECT_EQ(t->rgba[3], 255);
}

TEST(ImageDecode, AnythingElseIsRefusedWithAReason) {
    // Both start out as whole pictures; the shortened cases below are cut from them, so the
    // missing bytes are what gets them refused.
    Bytes png = bytes_of(read_file(kImages / "icons" / "com.adgame.promo.bravo.png"));
    Bytes jpg = jpeg_of(16, 16, {10, 20, 30});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The huge picture is one pixel over the limit on one side and a single pixel high, so it is
    // the side that is tested and not the area. The JPEG's 40 bytes end before any picture data.
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"text", bytes_of("<html>404 not found</html>")},
        {"a GIF", raw("GIF89a\x01\x00\x01\x00\x00\x00\x00;")},
        {"a bitmap", raw("BM\x3a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00")},
        {"the signature alone", Bytes(png.begin(), png.begin() + 8)},
        {"a PNG cut in half", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"a JPEG cut short", Bytes(jpg.begin(), jpg.begin() + 40)},
        {"a PNG header without pixels", png_header_only(64, 64)},
        {"a PNG claiming a huge picture", png_header_only(ads::kMaxPictureSide + 1, 1)},
        {"a PNG claiming no pixels", png_header_only(0, 0)},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a reason left by the previous one cannot satisfy the check.
        std::string why;
        EXPECT_FALSE(ads::decode_image(c.bytes, c.what, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        // The reason is optional; leaving it out must change nothing about the refusal.
        EXPECT_FALSE(ads::decode_image(c.bytes, c.what)) << c.what << " without a reason asked for";
    }
}

}  // namespace
}  // namespace promotest
