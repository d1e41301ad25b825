#pragma once
// The screen-space painter: rectangles, pictures and text as textured quads, gathered into one
// stream and drawn whenever the texture changes or the frame ends. Glyphs of both faces, plain
// rectangles and the game's own small pictures all sample one atlas, so a screen of UI is a
// call or two; only pictures with textures of their own (ad creatives, large pictures) break
// the stream, in painter's order.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/render/font.hpp"
#include "platform/render/gl_device.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/texture_cache.hpp"
#include "platform/render/ui_atlas.hpp"

namespace render {

class Painter2d : public Painter {
  public:
    Painter2d(GlDevice& device, TextureCache& textures, FrameStats& stats)
        : device_(device), textures_(textures), stats_(stats) {}

    // Compiles the quad program and bakes the font and its bold face (the file beside it named
    // NAME-Bold.ttf); false with error set.
    base::Result<void> init(const std::string& font_file);
    void begin_frame(int width, int height);
    // Draws what is gathered so far.
    void flush();

    void rect(const ui::ScreenRect& r, engine::Color color) override;
    void picture(const ui::ScreenRect& r, const ui::Texture& pixels, engine::Color tint,
                 float fill) override;
    void text(const ui::ScreenRect& r, std::string_view text, float pixel_size, engine::Color color,
              ui::TextAlign align) override;
    float text_width(std::string_view text, float pixel_size) override;
    void text(const ui::ScreenRect& r, std::string_view text, float pixel_size, engine::Color color,
              ui::TextAlign align, bool bold);

    // A picture by GL texture, turned by `degrees` about its centre (counter-clockwise on
    // screen, as scene data's z rotation turns a UI element).
    void picture(const ui::ScreenRect& r, GLuint texture, engine::Color tint, float fill,
                 float degrees = 0);
    // A picture from the atlas, or a plain patch for the white region.
    void picture(const ui::ScreenRect& r, const AtlasRegion& region, engine::Color tint, float fill,
                 float degrees = 0);
    // A picture named in scene data packed into the atlas on first sight; null when it will
    // not load or is too large, and it is drawn from the texture cache instead.
    const AtlasRegion* atlas_picture(const std::string& name);
    const AtlasRegion& white() const { return atlas_.white(); }

  private:
    struct QuadVertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };

    void use_texture(GLuint t);
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              engine::Color c);
    void turned_quad(const ui::ScreenRect& r, float u0, float v0, float u1, float v1,
                     engine::Color c, float fill, float degrees);

    GlDevice& device_;
    TextureCache& textures_;
    FrameStats& stats_;
    Font regular_, bold_;
    UiAtlas atlas_;
    TextureHandle atlas_handle_;
    GLuint atlas_texture_ = 0;
    std::unordered_map<std::string, const AtlasRegion*> named_;
    GLuint program_ = 0;
    GLint u_screen_ = -1, u_texture_ = -1;
    GLuint vao_ = 0, vbo_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<QuadVertex> quads_;
    GLuint texture_ = 0;
};

}  // namespace render
