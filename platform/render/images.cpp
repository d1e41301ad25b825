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

bool write_png(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& rgba, std::string& error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "no pixels to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool read_png(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba,
              std::string& error) {
    auto picture = device::read_picture(path);
    if (!picture) {
        error = picture.error();
        return false;
    }
    width = picture->width;
    height = picture->height;
    rgba = std::move(picture->rgba);
    return true;
}

}  // namespace render
