#pragma once
// A TrueType face baked at a few pixel sizes into the UI atlas (ui_atlas.hpp), with what laying
// out a line needs: each glyph's place in the atlas, its offsets and advance. GL-free.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace render {

struct Glyph {
    std::uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // atlas texels
    float xoff = 0, yoff = 0, xadvance = 0, xoff2 = 0, yoff2 = 0;
};

class Font {
  public:
    static constexpr std::array<float, 6> kBakedSizes = {12, 18, 26, 38, 56, 84};
    static constexpr int kFirstChar = 32;
    static constexpr int kCharCount = 224;  // printable ASCII and Latin-1

    // The baked size to draw text of this pixel size from (the next one up, or the largest).
    std::size_t size_index(float pixel_size) const;
    const Glyph& glyph(std::size_t size, std::uint32_t code_point) const;
    float ascent(std::size_t size) const { return ascent_[size]; }
    float descent(std::size_t size) const { return descent_[size]; }
    // Width of a line at a baked size, times `scale`.
    float line_width(std::string_view line, std::size_t size, float scale) const;

  private:
    friend class UiAtlas;

    std::array<std::array<Glyph, kCharCount>, kBakedSizes.size()> glyphs_{};
    std::array<float, kBakedSizes.size()> ascent_{}, descent_{};
};

// Next code point of UTF-8 text; malformed bytes read as '?'.
std::uint32_t next_code_point(std::string_view s, std::size_t& i);

}  // namespace render
