/*
 * Decodes UTF-8 and looks up baked glyphs, which line_width combines to sum advances.
 */
#include "platform/render/font.hpp"

namespace render {

// Needs i < s.size(), and moves i past what it read. A broken sequence leaves i on the offending
// byte, which is decoded next.
std::uint32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return '?';
    // Bytes C3 A9 give 3, then 3 << 6 | 0x29 = 0xE9.
    std::uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

std::size_t Font::size_index(float pixel_size) const {
    for (std::size_t i = 0; i < kBakedSizes.size(); ++i)
        if (kBakedSizes[i] >= pixel_size) return i;
    return kBakedSizes.size() - 1;
}

const Glyph& Font::glyph(std::size_t size, std::uint32_t cp) const {
    // Code points outside 32 to 255 use the question mark's glyph.
    if (cp < kFirstChar || cp >= kFirstChar + kCharCount) cp = '?';
    return glyphs_[size][cp - kFirstChar];
}

float Font::line_width(std::string_view line, std::size_t size, float scale) const {
    float w = 0;
    for (std::size_t i = 0; i < line.size();) w += glyph(size, next_code_point(line, i)).xadvance;
    return w * scale;
}

}  // namespace render
