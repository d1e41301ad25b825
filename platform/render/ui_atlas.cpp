/*
 * Bakes two font faces into a coverage bitmap, widens that to RGBA, then packs small pictures into
 * the space the glyphs left. build() has to succeed first, since it creates the packer and the
 * pixels that add_picture writes to; the white patch is itself the first picture added. The
 * packing state stays open for later pictures, and padded() turns a picture's region into the
 * rectangle to upload.
 */
#include "platform/render/ui_atlas.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace render {

namespace {

// Texels of border around a picture: linear filtering reads one beyond the edge, and a
// second keeps a picture drawn a little smaller than its size clean too.
constexpr int kBorder = 2;

// Does no bounds check, so the caller makes sure that at + bytes stays within the data. The bytes
// 00 01 00 00 read as 0x00010000.
std::uint32_t big_endian(const std::vector<unsigned char>& d, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | d[at + static_cast<std::size_t>(i)];
    return v;
}

// The reader trusts the font's table directory, so a cut-off or foreign file is turned away
// before it: a TrueType header whose tables all lie inside the file.
bool looks_like_truetype(const std::vector<unsigned char>& d) {
    if (d.size() < 12) return false;
    const std::uint32_t version = big_endian(d, 0, 4);
    if (version != 0x00010000 && version != 0x74727565 /* "true" */) return false;
    const std::size_t tables = big_endian(d, 4, 2);
    // The directory is a 12-byte header and 16 bytes a table, so 10 tables need 172 bytes. This
    // check is what lets the loop below read its entries.
    if (tables == 0 || 12 + 16 * tables > d.size()) return false;
    for (std::size_t t = 0; t < tables; ++t) {
        const std::size_t entry = 12 + 16 * t;
        // The offset is kept in 64 bits so that adding the length cannot wrap round: 0xFFFFFFF0 +
        // 0x20 in 32 bits would come out as 0x10 and pass.
        const std::uint64_t offset = big_endian(d, entry + 8, 4),
                            length = big_endian(d, entry + 12, 4);
        if (offset + length > d.size()) return false;
    }
    return true;
}

base::Result<std::vector<unsigned char>> read_font(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return base::error("cannot open the font " + file);
    std::vector<unsigned char> data(std::istreambuf_iterator<char>(in), {});
    stbtt_fontinfo info{};
    if (!looks_like_truetype(data) ||
        !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
        return base::error("not a TrueType font: " + file);
    return data;
}

}  // namespace

// The packing outlives build(): pictures are packed into what the faces left, as they turn up.
struct UiAtlas::Packer {
    stbtt_pack_context pack{};
    // Set once stbtt_PackBegin has succeeded, so the destructor does not end a packing that never
    // began.
    bool open = false;
    ~Packer() {
        if (open) stbtt_PackEnd(&pack);
    }
    // stb_truetype keeps its rectangle packer behind an untyped pointer. Packing pictures through
    // that same context is what keeps them off the glyphs.
    stbrp_context& rects() { return *static_cast<stbrp_context*>(pack.pack_info); }
};

// Defined here because Packer is complete only in this file, and the unique_ptr needs the whole
// type to delete it.
UiAtlas::UiAtlas() = default;
UiAtlas::~UiAtlas() = default;

base::Result<void> UiAtlas::build(const std::string& regular_file, const std::string& bold_file,
                                  Font& regular, Font& bold) {
    auto regular_read = read_font(regular_file);
    if (!regular_read) return base::error(regular_read.error());
    auto bold_read = read_font(bold_file);
    if (!bold_read) return base::error(bold_read.error());
    std::vector<unsigned char> regular_data = std::move(*regular_read),
                               bold_data = std::move(*bold_read);
    // Both faces at every size fill about 2048 x 800 (8 MB with the pictures' room below): the
    // game's own pictures (about twenty of at most 128 x 128) fit with room to spare.
    height_ = 1024;
    // The pack context points into this local bitmap, so fonts can be packed only while build()
    // runs. Later pictures use just the rectangle packer and write to pixels_.
    std::vector<unsigned char> alpha(static_cast<std::size_t>(kWidth) * height_);
    packer_ = std::make_unique<Packer>();
    stbtt_pack_context& pack = packer_->pack;
    // Stride 0 means rows without gaps, and padding 1 leaves a texel between glyphs so that
    // filtering does not mix them.
    if (!stbtt_PackBegin(&pack, alpha.data(), kWidth, height_, 0, 1, nullptr)) {
        return base::error("cannot bake the font");
    }
    packer_->open = true;
    stbtt_PackSetOversampling(&pack, 1, 1);
    std::array<stbtt_packedchar, Font::kCharCount> baked{};
    for (auto [data, font] : {std::pair{&regular_data, &regular}, std::pair{&bold_data, &bold}}) {
        for (std::size_t i = 0; i < Font::kBakedSizes.size(); ++i) {
            // The same array takes the result of each size in turn, so it is copied into the font
            // before the next pass overwrites it.
            if (!stbtt_PackFontRange(&pack, data->data(), 0, Font::kBakedSizes[i], Font::kFirstChar,
                                     Font::kCharCount, baked.data())) {
                return base::error("the fonts do not fit their atlas");
            }
            for (std::size_t c = 0; c < baked.size(); ++c) {
                const stbtt_packedchar& b = baked[c];
                font->glyphs_[i][c] = {b.x0,   b.y0,       b.x1,    b.y1,   b.xoff,
                                       b.yoff, b.xadvance, b.xoff2, b.yoff2};
            }
            float a = 0, d = 0, gap = 0;
            stbtt_GetScaledFontVMetrics(data->data(), 0, Font::kBakedSizes[i], &a, &d, &gap);
            font->ascent_[i] = a;
            font->descent_[i] = d;
        }
    }
    // Texels are white with the glyph's coverage as alpha, so multiplying by a text colour gives
    // that colour with smooth edges.
    pixels_.assign(alpha.size() * 4, 255);
    for (std::size_t i = 0; i < alpha.size(); ++i) pixels_[i * 4 + 3] = alpha[i];
    const std::vector<std::uint8_t> patch(4 * 4 * 4, 255);
    const AtlasRegion* w = add_picture(4, 4, patch.data());
    if (!w) return base::error("the fonts leave no room in their atlas");
    // The middle of the 4 x 4 patch, two texels in from its edges: a patch at x = 100 gives u =
    // 102 / 2048.
    const float cu = (static_cast<float>(w->x) + 2) / kWidth,
                cv = (static_cast<float>(w->y) + 2) / static_cast<float>(height_);
    white_ = *w;
    white_.u0 = white_.u1 = cu;
    white_.v0 = white_.v1 = cv;
    return {};
}

const AtlasRegion* UiAtlas::add_picture(int width, int height, const std::uint8_t* rgba) {
    if (!packer_ || width <= 0 || height <= 0 || width > kLargestPicture ||
        height > kLargestPicture)
        return nullptr;
    stbrp_rect r{};
    // Room for the border on both sides: a 64 x 64 picture takes 68 x 68 texels.
    r.w = width + 2 * kBorder;
    r.h = height + 2 * kBorder;
    stbrp_pack_rects(&packer_->rects(), &r, 1);
    if (!r.was_packed) return nullptr;
    auto region = std::make_unique<AtlasRegion>();
    region->x = r.x + kBorder;
    region->y = r.y + kBorder;
    region->width = width;
    region->height = height;
    region->u0 = static_cast<float>(region->x) / kWidth;
    region->v0 = static_cast<float>(region->y) / static_cast<float>(height_);
    region->u1 = static_cast<float>(region->x + width) / kWidth;
    region->v1 = static_cast<float>(region->y + height) / static_cast<float>(height_);
    // The border repeats the nearest edge texel, as a clamped texture of its own would.
    for (int y = -kBorder; y < height + kBorder; ++y) {
        // For a height of 64, rows -2 and -1 copy row 0, and rows 64 and 65 copy row 63.
        const int sy = std::clamp(y, 0, height - 1);
        for (int x = -kBorder; x < width + kBorder; ++x) {
            const int sx = std::clamp(x, 0, width - 1);
            const std::uint8_t* from = rgba + (static_cast<std::size_t>(sy) * width + sx) * 4;
            std::uint8_t* to = pixels_.data() + (static_cast<std::size_t>(region->y + y) * kWidth +
                                                 static_cast<std::size_t>(region->x + x)) *
                                                    4;
            std::copy(from, from + 4, to);
        }
    }
    // Growing the vector moves the pointers, not the regions, so addresses already handed out stay
    // valid.
    pictures_.push_back(std::move(region));
    return pictures_.back().get();
}

UiAtlas::Dirty UiAtlas::padded(const AtlasRegion& r) const {
    return {r.x - kBorder, r.y - kBorder, r.width + 2 * kBorder, r.height + 2 * kBorder};
}

}  // namespace render
