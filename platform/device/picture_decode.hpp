#pragma once
// The one picture decoder: PNG and JPEG bytes, from the packaged content or the network, into
// RGBA pixels. Every picture's declared size is read and checked before any pixel memory is
// taken, and a PNG's compressed data is inflated once against that size before it is decoded,
// so a small file cannot ask for gigabytes (a forged header or a decompression bomb).
// Only PNG and JPEG are accepted: they are what the publisher serves and what the content
// holds, and every other decoder would be attack surface for files fetched from the network.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/base/result.hpp"

namespace device {

// The largest side of any picture the game draws: a full-screen interstitial on a phone screen
// of 1080 x 1920 fits with room to spare, and the content's own pictures are far smaller. At
// this limit a picture takes 16 MiB of pixels.
inline constexpr int kMaxPictureSide = 2048;
// Larger files are refused unread: no picture within the side limit needs so much.
inline constexpr std::size_t kMaxPictureFileBytes = 16u << 20;

// A number no other picture of the process has had. A cache of uploaded pixels checks it, as
// the address alone could be a later picture's once the first is freed; a copy or an
// assignment is a new picture and takes a new number.
class PictureStamp {
  public:
    PictureStamp() : value_(next()) {}
    PictureStamp(const PictureStamp&) : value_(next()) {}
    PictureStamp& operator=(const PictureStamp&) {
        value_ = next();
        return *this;
    }
    std::uint64_t value() const { return value_; }

  private:
    static std::uint64_t next() {
        static std::atomic<std::uint64_t> counter{0};
        return counter.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    std::uint64_t value_;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
    std::string source;              // where the pixels came from, for logs
    PictureStamp stamp;

    bool valid() const {
        return width > 0 && height > 0 &&
               rgba.size() ==
                   static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
    std::size_t bytes() const { return rgba.size(); }
};

struct PictureSize {
    int width = 0;
    int height = 0;
};

// The size a PNG or JPEG declares, checked against the limits; no pixel is decoded.
base::Result<PictureSize> picture_size(std::span<const std::uint8_t> bytes);

// The pixels of a PNG or JPEG, with `source` recorded for logs; an error naming the reason for
// anything that does not decode or is over the limits.
base::Result<Picture> decode_picture(std::span<const std::uint8_t> bytes, std::string source);

// A picture file read and decoded; a file over kMaxPictureFileBytes is refused unread.
base::Result<Picture> read_picture(const std::string& path);

}  // namespace device
