#pragma once
// A picture on screen: a texture named in scene data, optionally with pixels already decoded
// by code (an ad creative fetched at run time has no file name the front end could open), a
// tint with alpha and a fill fraction for bars and radial timers.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/type_registry.hpp"

namespace ui {

// A number no other picture of the process has had. A cache of uploaded pixels checks it, as
// the address alone could be a later picture's once the first is freed; a copy or an
// assignment is a new picture and takes a new number.
class TextureStamp {
  public:
    TextureStamp() : value_(next()) {}
    TextureStamp(const TextureStamp&) : value_(next()) {}
    TextureStamp& operator=(const TextureStamp&) {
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

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
    std::string source;              // where the pixels came from, for logs
    TextureStamp stamp;

    bool valid() const {
        return width > 0 && height > 0 &&
               rgba.size() ==
                   static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
};

// A number kept within 0..1 however it is set, scene data included.
struct Fraction {
    float value = 1.0f;
    static float clamp(float v);  // NaN reads as 0
};

}  // namespace ui

namespace engine {

template <>
struct Codec<ui::Fraction> {
    static bool load(ui::Fraction& v, const Json& j, LoadContext& c) {
        float f = 0;
        if (!Codec<float>::load(f, j, c)) return false;
        v.value = ui::Fraction::clamp(f);
        return true;
    }
    static Json dump(const ui::Fraction& v) { return v.value; }
};

}  // namespace engine

namespace ui {

class Image : public engine::Component {
  public:
    using ListedAs = Image;  // World::live<Image>() lists the enabled ones

    std::string texture;  // texture name or path under content/
    engine::Color color;

    float fill_amount() const { return fill_.value; }
    void set_fill_amount(float v) { fill_.value = Fraction::clamp(v); }

    // Decoded pixels set by code; when present they are what the front end shows.
    const std::shared_ptr<const Texture>& pixels() const { return pixels_; }
    void set_pixels(std::shared_ptr<const Texture> pixels) { pixels_ = std::move(pixels); }

    static void describe(engine::Describer<Image>& d) {
        d.field("texture", &Image::texture)
            .field("color", &Image::color)
            .field("fill_amount", &Image::fill_);
    }

  private:
    Fraction fill_;
    std::shared_ptr<const Texture> pixels_;
};

}  // namespace ui
