#pragma once
// Comparing a rendered frame with a reference picture: each channel may differ by a little
// (another Mesa build may round differently), and a few dozen pixels may differ by more.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/render/renderer.hpp"

namespace frametest {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(x)) *
                                 4;
    }
};

struct Difference {
    int outliers = 0;
    int worst = 0;
    int min_x = 0, min_y = 0, max_x = -1, max_y = -1;  // box around the outliers
};

inline Difference compare(const Picture& a, const Picture& b, int tolerance) {
    Difference d;
    d.min_x = a.width;
    d.min_y = a.height;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t* p = a.at(x, y);
            const std::uint8_t* q = b.at(x, y);
            int off = 0;
            for (int c = 0; c < 4; ++c) off = std::max(off, std::abs(int(p[c]) - int(q[c])));
            d.worst = std::max(d.worst, off);
            if (off <= tolerance) continue;
            ++d.outliers;
            d.min_x = std::min(d.min_x, x);
            d.min_y = std::min(d.min_y, y);
            d.max_x = std::max(d.max_x, x);
            d.max_y = std::max(d.max_y, y);
        }
    return d;
}

// Pixels of the rectangle within `tolerance` of the colour on every channel.
inline int count_near(const Picture& p, int x0, int y0, int w, int h, std::uint8_t r,
                      std::uint8_t g, std::uint8_t b, int tolerance) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const std::uint8_t* q = p.at(x, y);
            if (std::abs(q[0] - r) <= tolerance && std::abs(q[1] - g) <= tolerance &&
                std::abs(q[2] - b) <= tolerance)
                ++n;
        }
    return n;
}

// A PNG written by a screenshot, as a picture to compare.
inline base::Result<Picture> read_frame(const std::string& path) {
    auto read = render::read_png(path);
    if (!read) return base::error(read.error());
    Picture p;
    p.width = read->width;
    p.height = read->height;
    p.rgba = std::move(read->rgba);
    return p;
}

}  // namespace frametest
