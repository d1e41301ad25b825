#pragma once
// The screen-space painter: rectangles, pictures and text as textured quads, gathered into one
// stream and drawn whenever the texture changes or the frame ends.

#include <cstdint>
#include <vector>

#include "platform/render/font.hpp"
#include "platform/render/gl_device.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/texture_cache.hpp"

namespace render {

class Painter2d : public Painter {
  public:
    Painter2d(GlDevice& device, TextureCache& textures, FrameStats& stats)
        : device_(device), textures_(textures), stats_(stats) {}

    // Compiles the quad program and bakes the font; false with error set.
    bool init(const std::string& font_file, std::string& error);
    void begin_frame(int width, int height);
    // Draws what is gathered so far.
    void flush();

    void rect(const ui::ScreenRect& r, engine::Color color) override;
    void picture(const ui::ScreenRect& r, const ui::Texture& pixels, engine::Color tint,
                 float fill) override;
    void text(const ui::ScreenRect& r, std::string_view text, float pixel_size, engine::Color color,
              ui::TextAlign align) override;
    float text_width(std::string_view text, float pixel_size) override;

    // A picture by GL texture, turned by `degrees` about its centre (counter-clockwise on
    // screen, as scene data's z rotation turns a UI element).
    void picture(const ui::ScreenRect& r, GLuint texture, engine::Color tint, float fill,
                 float degrees = 0);

  private:
    struct QuadVertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };

    void use_texture(GLuint t);
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              engine::Color c);

    GlDevice& device_;
    TextureCache& textures_;
    FrameStats& stats_;
    Font font_;
    GLuint atlas_ = 0;
    GLuint program_ = 0;
    GLint u_screen_ = -1, u_texture_ = -1;
    GLuint vao_ = 0, vbo_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<QuadVertex> quads_;
    GLuint texture_ = 0;
};

}  // namespace render
