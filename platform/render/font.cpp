#include "platform/render/font.hpp"

#include <fstream>
#include <iterator>

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace render {

std::uint32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return '?';
    std::uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

bool Font::load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the font " + file;
        return false;
    }
    const std::vector<unsigned char> data(std::istreambuf_iterator<char>(in), {});
    stbtt_fontinfo info{};
    if (data.empty() ||
        !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        error = "not a TrueType font: " + file;
        return false;
    }
    std::vector<unsigned char> alpha(static_cast<std::size_t>(kAtlasSize) * kAtlasSize);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, alpha.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr)) {
        error = "cannot bake the font";
        return false;
    }
    stbtt_PackSetOversampling(&pack, 1, 1);
    std::array<stbtt_packedchar, kCharCount> baked{};
    for (std::size_t i = 0; i < kBakedSizes.size(); ++i) {
        if (!stbtt_PackFontRange(&pack, data.data(), 0, kBakedSizes[i], kFirstChar, kCharCount,
                                 baked.data())) {
            stbtt_PackEnd(&pack);
            error = "the font does not fit its atlas";
            return false;
        }
        for (std::size_t c = 0; c < baked.size(); ++c) {
            const stbtt_packedchar& b = baked[c];
            glyphs_[i][c] = {b.x0, b.y0, b.x1, b.y1, b.xoff, b.yoff, b.xadvance, b.xoff2, b.yoff2};
        }
        float a = 0, d = 0, gap = 0;
        stbtt_GetScaledFontVMetrics(data.data(), 0, kBakedSizes[i], &a, &d, &gap);
        ascent_[i] = a;
        descent_[i] = d;
    }
    stbtt_PackEnd(&pack);
    atlas_.assign(alpha.size() * 4, 255);
    for (std::size_t i = 0; i < alpha.size(); ++i) atlas_[i * 4 + 3] = alpha[i];
    return true;
}

std::size_t Font::size_index(float pixel_size) const {
    for (std::size_t i = 0; i < kBakedSizes.size(); ++i)
        if (kBakedSizes[i] >= pixel_size) return i;
    return kBakedSizes.size() - 1;
}

const Glyph& Font::glyph(std::size_t size, std::uint32_t cp) const {
    if (cp < kFirstChar || cp >= kFirstChar + kCharCount) cp = '?';
    return glyphs_[size][cp - kFirstChar];
}

float Font::line_width(std::string_view line, std::size_t size, float scale) const {
    float w = 0;
    for (std::size_t i = 0; i < line.size();) w += glyph(size, next_code_point(line, i)).xadvance;
    return w * scale;
}

}  // namespace render
