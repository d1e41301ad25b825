// Picture files: PNG in and out for textures and screenshots.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/render/renderer.hpp"

// The decoder and encoder are kept private to this file (static), so that another copy
// elsewhere in a program cannot clash with them. Their headers are system headers, whose own
// warnings the compiler keeps to itself.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>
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
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        error =
            "cannot read " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "?");
        return false;
    }
    rgba.assign(data,
                data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace render
