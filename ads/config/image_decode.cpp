#include "ads/config/image_decode.hpp"

#include <climits>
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
#define STBI_MAX_DIMENSIONS 4096
#include <stb/stb_image.h>

static_assert(STBI_MAX_DIMENSIONS == ads::kMaxPictureSide);

namespace ads {

std::optional<ui::Texture> decode_image(std::span<const std::uint8_t> bytes, std::string source,
                                        std::string* why) {
    auto fail = [why](const char* reason) -> std::optional<ui::Texture> {
        if (why) *why = reason ? reason : "not a picture";
        return std::nullopt;
    };
    if (bytes.empty()) return fail("empty file");
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("file too large");
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                              &channels, 4),
        &stbi_image_free);
    if (!pixels) return fail(stbi_failure_reason());
    if (width <= 0 || height <= 0) return fail("empty picture");
    ui::Texture texture;
    texture.width = width;
    texture.height = height;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    texture.rgba.assign(pixels.get(), pixels.get() + size);
    texture.source = std::move(source);
    return texture;
}

}  // namespace ads
