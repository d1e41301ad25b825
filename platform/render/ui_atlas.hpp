#pragma once
// One RGBA texture for everything the UI draws of its own: the regular and the bold face baked
// at a few sizes, a white patch for plain rectangles, and the game's small pictures (touch
// controls, menu icons) packed in the room left. A screen of UI then draws from one texture in
// one stream, changing texture only for pictures that come and go (ad creatives). GL-free: the
// painter uploads the pixels and the regions added later.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/render/font.hpp"

namespace render {

struct AtlasRegion {
    int x = 0, y = 0, width = 0, height = 0;  // texels, the picture itself without its border
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class UiAtlas {
  public:
    static constexpr int kWidth = 2048;
    // Pictures larger than this on either side keep their own texture.
    static constexpr int kLargestPicture = 256;

    UiAtlas();
    ~UiAtlas();
    UiAtlas(const UiAtlas&) = delete;
    UiAtlas& operator=(const UiAtlas&) = delete;

    // Bakes both faces and the white patch; fails when a file will not open, is not a font,
    // or the faces do not fit.
    base::Result<void> build(const std::string& regular_file, const std::string& bold_file,
                             Font& regular, Font& bold);

    // Packs an RGBA picture (rows top to bottom) with a border of its own edge texels, so
    // filtering at its edge never reads a neighbour. Null when it is too large or the atlas is
    // full: the caller draws it from a texture of its own.
    const AtlasRegion* add_picture(int width, int height, const std::uint8_t* rgba);

    // Where the white patch is: every corner of a plain rectangle samples its middle.
    const AtlasRegion& white() const { return white_; }
    int width() const { return kWidth; }
    int height() const { return height_; }
    // RGBA, the whole atlas.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // The texels a picture added since build() covers, border included, as rows of the whole
    // atlas: what an upload of that region needs.
    struct Dirty {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Dirty padded(const AtlasRegion& r) const;

  private:
    struct Packer;
    std::unique_ptr<Packer> packer_;
    std::vector<std::unique_ptr<AtlasRegion>> pictures_;  // stable addresses for callers
    std::vector<std::uint8_t> pixels_;
    AtlasRegion white_;
    int height_ = 0;
};

}  // namespace render
