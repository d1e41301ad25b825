// Picture files: PNG in and out for textures and screenshots.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/device/picture_decode.hpp"
#include "platform/render/renderer.hpp"

// The encoder is kept private to this file (static), so that another copy elsewhere in a
// program cannot clash with it. Its header is a system header, whose own warnings the compiler
// keeps to itself.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace render {

base::Result<void> write_png(const std::string& path, int width, int height,
                             const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return base::error("no pixels to write");
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4))
        return base::error("cannot write " + path);
    return {};
}

base::Result<device::Picture> read_png(const std::string& path) {
    return device::read_picture(path);
}

}  // namespace render
