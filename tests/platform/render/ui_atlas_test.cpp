#include "platform/render/ui_atlas.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using render::Font;

const std::string kFonts = std::string(ADGAME_BINARY_DIR) + "/assets/fonts/";

class UiAtlasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto built =
            atlas.build(kFonts + "DejaVuSans.ttf", kFonts + "DejaVuSans-Bold.ttf", regular, bold);
        ASSERT_TRUE(built.ok()) << built.error();
    }
    const std::uint8_t* texel(int x, int y) const {
        return atlas.pixels().data() + (static_cast<std::size_t>(y) * atlas.width() + x) * 4;
    }
    // Glyph coverage summed over a glyph's box.
    long ink(const Font& font, std::size_t size, char c) const {
        const render::Glyph& g = font.glyph(size, static_cast<unsigned char>(c));
        long sum = 0;
        for (int y = g.y0; y < g.y1; ++y)
            for (int x = g.x0; x < g.x1; ++x) sum += texel(x, y)[3];
        return sum;
    }

    render::UiAtlas atlas;
    Font regular, bold;
};

// Headings are set in a face of their own: at every size its letters are wider and carry more
// ink than the regular face's, from glyphs of their own in the same atlas.
TEST_F(UiAtlasTest, BakesTheBoldFaceBesideTheRegular) {
    for (std::size_t s = 0; s < Font::kBakedSizes.size(); ++s) {
        SCOPED_TRACE(Font::kBakedSizes[s]);
        EXPECT_GT(bold.line_width("MISSION COMPLETE", s, 1),
                  regular.line_width("MISSION COMPLETE", s, 1));
        EXPECT_GT(ink(bold, s, 'l'), ink(regular, s, 'l') * 5 / 4);
        const render::Glyph &r = regular.glyph(s, 'W'), &b = bold.glyph(s, 'W');
        EXPECT_TRUE(b.x1 <= r.x0 || r.x1 <= b.x0 || b.y1 <= r.y0 || r.y1 <= b.y0)
            << "the faces share atlas texels";
    }
}

// A picture lands at its region texel for texel, ringed by copies of its own edge (what a
// texture clamped at its edges would sample), and never over another picture or the glyphs;
// once the atlas is full a picture is refused rather than drawn over what is there.
TEST_F(UiAtlasTest, PacksPicturesWithTheirEdgesRepeatedUntilFull) {
    constexpr int kW = 3, kH = 2;
    const std::vector<std::uint8_t> picture = {
        10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255,  // top row
        40, 0, 0, 128, 50, 0, 0, 128, 60, 0, 0, 0};   // bottom row
    const render::AtlasRegion* r = atlas.add_picture(kW, kH, picture.data());
    ASSERT_NE(r, nullptr);
    for (int y = -2; y < kH + 2; ++y)
        for (int x = -2; x < kW + 2; ++x) {
            const int sx = std::clamp(x, 0, kW - 1), sy = std::clamp(y, 0, kH - 1);
            const std::uint8_t* want = picture.data() + (sy * kW + sx) * 4;
            const std::uint8_t* got = texel(r->x + x, r->y + y);
            EXPECT_TRUE(std::equal(want, want + 4, got)) << "texel " << x << "," << y;
        }
    EXPECT_FLOAT_EQ(r->u0 * atlas.width(), static_cast<float>(r->x));
    EXPECT_FLOAT_EQ(r->v1 * atlas.height(), static_cast<float>(r->y + kH));

    EXPECT_EQ(atlas.add_picture(render::UiAtlas::kLargestPicture + 1, 8, picture.data()), nullptr);

    // Fill the rest with opaque squares, each its own colour, then check each kept its own.
    constexpr int kSide = 100;
    std::vector<const render::AtlasRegion*> placed;
    for (int i = 0; i < 400; ++i) {
        const std::vector<std::uint8_t> square(kSide * kSide * 4, static_cast<std::uint8_t>(i + 1));
        const render::AtlasRegion* p = atlas.add_picture(kSide, kSide, square.data());
        if (!p) break;
        placed.push_back(p);
    }
    ASSERT_GT(placed.size(), 10u);
    ASSERT_LT(placed.size(), 400u) << "the atlas never filled up";
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (int y = 0; y < kSide; y += 7)
            for (int x = 0; x < kSide; x += 7)
                ASSERT_EQ(texel(placed[i]->x + x, placed[i]->y + y)[0],
                          static_cast<std::uint8_t>(i + 1))
                    << "square " << i << " was drawn over";
    const render::AtlasRegion& w = atlas.white();
    EXPECT_EQ(
        texel(static_cast<int>(w.u0 * atlas.width()), static_cast<int>(w.v0 * atlas.height()))[3],
        255);
    EXPECT_GT(ink(regular, 2, 'A'), 0) << "pictures were drawn over the glyphs";
}

TEST(UiAtlas, AFontThatWillNotLoadIsAClearError) {
    const auto dir = std::filesystem::temp_directory_path() / "adgame-ui-atlas-test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "not_a_font.ttf") << "hello";
    struct Case {
        std::string regular, bold, error;
    } cases[] = {
        {(dir / "missing.ttf").string(), kFonts + "DejaVuSans-Bold.ttf", "cannot open the font"},
        {kFonts + "DejaVuSans.ttf", (dir / "not_a_font.ttf").string(), "not a TrueType font"},
    };
    for (const Case& c : cases) {
        render::UiAtlas atlas;
        render::Font regular, bold;
        const auto built = atlas.build(c.regular, c.bold, regular, bold);
        ASSERT_FALSE(built.ok());
        EXPECT_NE(built.error().find(c.error), std::string::npos) << built.error();
        EXPECT_EQ(atlas.add_picture(4, 4, std::vector<std::uint8_t>(64).data()), nullptr);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
