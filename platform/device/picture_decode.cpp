/*
 * Turns PNG or JPEG bytes into RGBA pixels, with the cheap checks ahead of the costly work.
 * decode_picture() first has picture_size() check the file's length and declared sides, then for a
 * PNG compares what its data inflates to with what scan_bytes() works out from the header, and
 * then calls stb_image. PNG headers are parsed here, while a JPEG's size comes from stb_image.
 * read_picture() loads a file and sends it down the same path. Failures come back as error results
 * with a reason.
 */
#include "platform/device/picture_decode.hpp"

#include <zlib.h>

#include <array>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>

// The decoder is kept private to this file (static), so that another copy elsewhere in a program
// cannot clash with it. Its header is a system header, whose own warnings the compiler keeps to
// itself.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 2048
#include <stb/stb_image.h>

// stb_image takes its limit from the macro and check_side() from the constant; the two must change
// together.
static_assert(STBI_MAX_DIMENSIONS == device::kMaxPictureSide);

namespace device {

namespace {

using base::error;
using base::Result;

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t big_endian(const std::uint8_t* p) {
    // Each byte is widened before the shift, as a byte promoted to int could overflow when shifted
    // by 24. The bytes 00 00 04 38 give 4 * 256 + 56 = 1080.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

bool is_png(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kPngSignature.size() &&
           std::memcmp(bytes.data(), kPngSignature.data(), kPngSignature.size()) == 0;
}

// Takes 64-bit sides so that any 32-bit value from a PNG header arrives unchanged. A side of 2048
// passes and 2049 is refused.
Result<void> check_side(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) return error("empty picture");
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return error("picture of " + std::to_string(width) + " x " + std::to_string(height) +
                     " is larger than " + std::to_string(kMaxPictureSide) + " pixels a side");
    return {};
}

struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    bool interlaced = false;
};

// The bytes the filtered scan lines take once inflated: what a correct file inflates to exactly.
std::uint64_t scan_bytes(const PngHeader& h) {
    int channels = 0;
    switch (h.colour_type) {
        case 0:
            channels = 1;
            break;
        case 2:
            channels = 3;
            break;
        case 3:
            // A palette picture stores one index per pixel; the colours themselves are in another
            // chunk.
            channels = 1;
            break;
        case 4:
            channels = 2;
            break;
        case 6:
            channels = 4;
            break;
        default:
            // Zero marks an unknown colour type, which png_header() turns into an error.
            return 0;
    }
    const std::uint64_t bits_per_pixel = static_cast<std::uint64_t>(channels) * h.bit_depth;
    auto pass = [&](std::uint64_t w, std::uint64_t rows) -> std::uint64_t {
        // An empty pass has no rows at all, so it must not be charged for filter bytes.
        if (w == 0 || rows == 0) return 0;
        // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes, and 3
        // with the filter byte.
        return rows * (1 + (w * bits_per_pixel + 7) / 8);  // a filter byte per row
    };
    if (!h.interlaced) return pass(h.width, h.height);
    // First column and row, then column and row steps, of the seven passes of an interlaced PNG.
    static constexpr int x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr int dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
    std::uint64_t total = 0;
    // Each pass is a smaller picture with its own rows. For 5 x 5 pixels the first pass is 1 x 1
    // and the third is (5 - 0 + 3) / 4 = 2 wide and (5 - 4 + 7) / 8 = 1 high. The comparison with
    // the start keeps the unsigned subtraction from wrapping when a picture is too small to reach
    // a pass.
    for (int i = 0; i < 7; ++i) {
        const std::uint64_t w =
            h.width > static_cast<std::uint32_t>(x0[i]) ? (h.width - x0[i] + dx[i] - 1) / dx[i] : 0;
        const std::uint64_t rows = h.height > static_cast<std::uint32_t>(y0[i])
                                       ? (h.height - y0[i] + dy[i] - 1) / dy[i]
                                       : 0;
        total += pass(w, rows);
    }
    return total;
}

Result<PngHeader> png_header(std::span<const std::uint8_t> bytes) {
    // Signature, then the IHDR chunk: length, type, 13 bytes of data.
    if (bytes.size() < 8 + 8 + 13) return error("truncated PNG header");
    // Points at the chunk's length field, so its data starts 8 bytes on: width at 8, height at 12,
    // and the interlace flag at 20, which is the last of the 29 bytes checked above.
    const std::uint8_t* ihdr = bytes.data() + 8;
    if (big_endian(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0)
        return error("PNG without its header chunk first");
    PngHeader h;
    h.width = big_endian(ihdr + 8);
    h.height = big_endian(ihdr + 12);
    h.bit_depth = ihdr[16];
    h.colour_type = ihdr[17];
    h.interlaced = ihdr[20] != 0;
    if (auto side = check_side(h.width, h.height); !side) return error(side.error());
    if (scan_bytes(h) == 0) return error("PNG of an unknown colour type");
    return h;
}

// Inflates the image data once, into a small scratch buffer, and refuses data that inflates to
// more than the declared size needs: the decoder itself grows its buffer as long as the data
// goes on, which a bomb turns into gigabytes.
Result<void> check_png_inflation(std::span<const std::uint8_t> bytes, const PngHeader& header) {
    const std::uint64_t allowed = scan_bytes(header);
    // Deflate cannot expand beyond 258 bytes for every two bits (1032 to 1): data too short to
    // reach the limit even so needs no inflating here, which is nearly every real picture.
    constexpr std::uint64_t kMostInflation = 1033;
    std::uint64_t compressed = 0;
    // A chunk is 4 bytes of length, 4 of type, the data and a 4-byte checksum, so 12 bytes besides
    // its data.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = big_endian(bytes.data() + at);
        // Written as a subtraction because adding a forged length to the position could overflow
        // where size_t has 32 bits; the loop condition keeps it from going negative.
        if (length > bytes.size() - at - 12) break;  // the walk below names the damage
        if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0) compressed += length;
        at += 12 + static_cast<std::size_t>(length);
    }
    // A 100 x 100 picture of 8-bit RGBA is allowed 100 * (1 + 400) = 40100 bytes. With 38
    // compressed bytes the bound is 39254 and the check ends here; with 39 it is 40287 and the
    // data is inflated.
    if (compressed * kMostInflation <= allowed) return {};
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return error("cannot start inflating the PNG data");
    // Releases zlib's state on each of the returns below.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, &inflateEnd);
    std::vector<std::uint8_t> scratch(std::size_t{1} << 18);
    std::uint64_t inflated = 0;
    bool ended = false;
    std::size_t at = 8;
    while (!ended && at + 12 <= bytes.size()) {
        const std::uint32_t length = big_endian(bytes.data() + at);
        const std::uint8_t* type = bytes.data() + at + 4;
        if (length > bytes.size() - at - 12) return error("truncated PNG chunk");
        const std::uint8_t* data = bytes.data() + at + 8;
        at += 12 + static_cast<std::size_t>(length);
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "IDAT", 4) != 0) continue;
        // The IDAT chunks together form one zlib stream that may be split at any byte, so z
        // carries its state from chunk to chunk. The cast is there for zlib's pointer type;
        // inflate does not write to its input.
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = length;
        while (z.avail_in > 0 && !ended) {
            z.next_out = scratch.data();
            z.avail_out = static_cast<uInt>(scratch.size());
            const int status = inflate(&z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return error("damaged PNG data");
            // The output is counted and then overwritten in the next round. Checking after each
            // round means at most one scratch buffer is produced beyond the limit.
            inflated += scratch.size() - z.avail_out;
            if (inflated > allowed)
                return error("PNG data inflates beyond the " + std::to_string(allowed) +
                             " bytes its declared size needs");
            if (status == Z_STREAM_END) ended = true;
            if (status == Z_BUF_ERROR && z.avail_out != 0) break;  // no progress possible
        }
    }
    return {};
}

}  // namespace

Result<PictureSize> picture_size(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return error("empty file");
    // This limit also makes the later casts of the length to int lossless.
    if (bytes.size() > kMaxPictureFileBytes)
        return error("file of " + std::to_string(bytes.size()) + " bytes is larger than " +
                     std::to_string(kMaxPictureFileBytes) + " bytes");
    if (is_png(bytes)) {
        auto header = png_header(bytes);
        if (!header) return error(header.error());
        return PictureSize{static_cast<int>(header->width), static_cast<int>(header->height)};
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                               &channels)) {
        const char* reason = stbi_failure_reason();
        return error(reason ? reason : "not a picture");
    }
    // Tested while still signed, as a negative side would become a huge number in the conversion
    // below.
    if (width <= 0 || height <= 0) return error("empty picture");
    if (auto side =
            check_side(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
        !side)
        return error(side.error());
    return PictureSize{width, height};
}

Result<Picture> decode_picture(std::span<const std::uint8_t> bytes, std::string source) {
    auto size = picture_size(bytes);
    if (!size) return error(size.error());
    if (is_png(bytes)) {
        auto header = png_header(bytes);
        // The header can be used without a check because picture_size() has already parsed it from
        // the same bytes.
        if (auto inflation = check_png_inflation(bytes, *header); !inflation)
            return error(inflation.error());
    }
    int width = 0, height = 0, channels = 0;
    // The 4 asks for RGBA whatever the file holds, while channels receives the file's own count.
    // The buffer belongs to stb_image, so its own function must free it.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                              &channels, 4),
        &stbi_image_free);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        return error(reason ? reason : "not a picture");
    }
    // The checks above relied on the declared size, so pixels of another size are refused.
    if (width != size->width || height != size->height) return error("picture size changed");
    Picture picture;
    picture.width = width;
    picture.height = height;
    const std::size_t count =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    picture.rgba.assign(pixels.get(), pixels.get() + count);
    picture.source = std::move(source);
    return picture;
}

Result<Picture> read_picture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return error("cannot read " + path);
    in.seekg(0, std::ios::end);
    // tellg() gives -1 on failure, which must be caught before the conversion to an unsigned size.
    const std::streamoff length = in.tellg();
    if (length < 0) return error("cannot read " + path);
    if (static_cast<std::uint64_t>(length) > kMaxPictureFileBytes)
        return error(path + ": file of " + std::to_string(length) + " bytes is larger than " +
                     std::to_string(kMaxPictureFileBytes) + " bytes");
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    // A file that became shorter since it was measured fails here, as read() reports an incomplete
    // read.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length))
        return error("cannot read " + path);
    auto picture = decode_picture(bytes, path);
    // decode_picture() does not put the source in its errors, so the path is added here.
    if (!picture) return error(path + ": " + picture.error());
    return picture;
}

}  // namespace device
