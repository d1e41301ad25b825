#pragma once
// A picture on screen: a texture named in scene data, optionally with pixels already decoded
// by code (an ad creative fetched at run time has no file name the front end could open), a
// tint with alpha and a fill fraction for bars and radial timers.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/picture_decode.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/type_registry.hpp"

namespace ui {

// Decoded pixels, as the one picture decoder hands them over; each carries a stamp no other
// picture of the process has had, which a cache of uploaded pixels checks.
using Texture = device::Picture;
using TextureStamp = device::PictureStamp;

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
