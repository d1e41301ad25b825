/*
 * Draws 2D pictures, rectangles and text as tinted, textured quads in screen pixels, gathered into
 * batches for one shader. Each drawing call first picks its texture through use_texture, then
 * appends six vertices per quad to quads_. A change of texture flushes what is queued, so order on
 * screen follows call order, while text, rectangles and atlas pictures share one texture and can
 * go out in one draw call. init must succeed before any drawing, begin_frame must supply the
 * screen size, and the last batch stays queued until flush is called.
 */
#include "platform/render/painter_2d.hpp"

#include <algorithm>
#include <cmath>

#include "platform/device/log.hpp"

namespace render {

namespace {

// Maps pixels with y pointing down to clip space with y pointing up. On an 800 by 600 screen,
// (200, 0) becomes (-0.5, 1). The #version line has to be the very first text in the string, so no
// newline may slip in before it.
const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0,
                       0.0, 1.0);
}
)";

const char* kQuadFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); }
)";

// Clamping comes before the cast because a value above 1 would wrap: 1.2 gives 306, which a byte
// stores as 50. Rounds to nearest, so 0.5 becomes 128.
std::uint8_t channel(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

// Needs a current GL context. Returns the error of the shader link or the font build, whichever
// fails first.
base::Result<void> Painter2d::init(const std::string& font_file) {
    const auto program_linked = link_program(kQuadVertex, kQuadFragment);
    if (!program_linked) return base::error(program_linked.error());
    program_ = *program_linked;
    u_screen_ = glGetUniformLocation(program_, "u_screen");
    u_texture_ = glGetUniformLocation(program_, "u_texture");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, u)));
    glEnableVertexAttribArray(2);
    // Colours are stored as bytes; GL_TRUE makes the shader see them as 0 to 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, r)));
    glBindVertexArray(0);
    // The bold face is looked for beside the regular one: "fonts/ui.ttf" gives
    // "fonts/ui-Bold.ttf". A dot counts as an extension only after the last slash, so "v1.2/ui"
    // gives "v1.2/ui-Bold".
    std::string bold_file = font_file;
    const std::size_t slash = bold_file.rfind('/');
    const std::size_t dot = bold_file.rfind('.');
    const bool has_extension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    bold_file.insert(has_extension ? dot : bold_file.size(), "-Bold");
    if (auto built = atlas_.build(font_file, bold_file, regular_, bold_); !built) return built;
    // The upload copies the atlas pixels as they are now, so it has to follow the font build.
    atlas_handle_ = device_.add_texture(atlas_.width(), atlas_.height(), atlas_.pixels().data(),
                                        GlDevice::Sampling::Picture);
    atlas_texture_ = device_.texture(atlas_handle_);
    quads_.reserve(6 * 4096);
    return {};
}

// Returns the picture's place in the atlas, or nullptr when it has none and must be drawn from its
// own texture. Failures are remembered in named_ too, so a missing file is not read again on each
// call. The region pointers are kept, so they must stay valid while the atlas takes more pictures.
const AtlasRegion* Painter2d::atlas_picture(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto it = named_.find(name); it != named_.end()) return it->second;
    const AtlasRegion* region = nullptr;
    const std::string path = textures_.content_dir() + "/" + name;
    auto picture = read_png(path);
    if (!picture) picture = read_png(path + ".png");
    if (picture) {
        const int w = picture->width, h = picture->height;
        region = atlas_.add_picture(w, h, picture->rgba.data());
        if (region) {
            const UiAtlas::Dirty d = atlas_.padded(*region);
            glBindTexture(GL_TEXTURE_2D, atlas_texture_);
            // The rectangle is narrower than the atlas, so GL must step a full atlas row between
            // its lines. With an atlas 1024 wide and a rectangle at (10, 2), reading starts at
            // byte (2 * 1024 + 10) * 4 = 8232.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, atlas_.width());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, d.x, d.y, d.width, d.height, GL_RGBA,
                            GL_UNSIGNED_BYTE,
                            atlas_.pixels().data() +
                                (static_cast<std::size_t>(d.y) * atlas_.width() + d.x) * 4);
            // This is global GL state; left set, it would skew later texture uploads elsewhere.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glBindTexture(GL_TEXTURE_2D, 0);
        } else if (w <= UiAtlas::kLargestPicture && h <= UiAtlas::kLargestPicture) {
            device::log("render: the UI atlas is full; \"" + name + "\" drawn on its own");
        }
    }
    // A picture that will not load is logged by the texture cache, which draws it plain.
    named_.emplace(name, region);
    return region;
}

// The size is read at flush, so quads still queued from before take the new size.
void Painter2d::begin_frame(int width, int height) {
    width_ = width;
    height_ = height;
}

// Must run before a quad is appended. The flush comes before the assignment because flush binds
// texture_, which still has to be the one the queued quads were made for.
void Painter2d::use_texture(GLuint t) {
    if (t != texture_ && !quads_.empty()) flush();
    texture_ = t;
}

void Painter2d::flush() {
    if (quads_.empty()) return;
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Colour blends by source alpha, while the target's own alpha is left as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(program_);
    glUniform2f(u_screen_, static_cast<float>(width_), static_cast<float>(height_));
    glUniform1i(u_texture_, 0);
    glActiveTexture(GL_TEXTURE0);
    // Texture 0 stands for plain white, which leaves just the vertex colour.
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_ : device_.white());
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads_.size() * sizeof(QuadVertex)),
                 quads_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads_.size()));
    stats_.draw_calls++;
    stats_.triangles += static_cast<std::int64_t>(quads_.size() / 3);
    quads_.clear();
    glDisable(GL_BLEND);
}

// Appends to the current batch without choosing a texture. A colour whose alpha rounds to 0 adds
// nothing. The two triangles share the diagonal from top left to bottom right.
void Painter2d::quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                     engine::Color c) {
    const std::uint8_t r = channel(c.r), g = channel(c.g), b = channel(c.b), a = channel(c.a);
    if (a == 0) return;
    const QuadVertex tl{x0, y0, u0, v0, r, g, b, a}, tr{x1, y0, u1, v0, r, g, b, a},
        bl{x0, y1, u0, v1, r, g, b, a}, br{x1, y1, u1, v1, r, g, b, a};
    quads_.push_back(tl);
    quads_.push_back(bl);
    quads_.push_back(br);
    quads_.push_back(tl);
    quads_.push_back(br);
    quads_.push_back(tr);
}

// fill keeps the left part of the picture and cuts the texture to match instead of squeezing it:
// 200 pixels at 0.25 draws 50 pixels with the first quarter of the u range.
void Painter2d::turned_quad(const ui::ScreenRect& r, float u0, float v0, float u1, float v1,
                            engine::Color c, float fill, float degrees) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    const float uf = u0 + (u1 - u0) * fill;
    if (std::fabs(degrees) <= 0.01f) {
        quad(r.x, r.y, r.x + r.width * fill, r.y + r.height, u0, v0, uf, v1, c);
        return;
    }
    const std::uint8_t cr = channel(c.r), cg = channel(c.g), cb = channel(c.b), ca = channel(c.a);
    if (ca == 0) return;
    // The centre comes from the full width, so a partly filled bar turns about the same point as a
    // full one.
    const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
    // Negated so that positive degrees turn counter-clockwise as seen on screen.
    const float a = -degrees * engine::kDegToRad;  // screen y points down
    const float cs = std::cos(a), sn = std::sin(a);
    auto corner = [&](float x, float y, float u, float v) {
        const float dx = x - cx, dy = y - cy;
        return QuadVertex{cx + dx * cs - dy * sn, cy + dx * sn + dy * cs, u, v, cr, cg, cb, ca};
    };
    const float x1 = r.x + r.width * fill, y1 = r.y + r.height;
    const QuadVertex tl = corner(r.x, r.y, u0, v0), tr = corner(x1, r.y, uf, v0),
                     bl = corner(r.x, y1, u0, v1), br = corner(x1, y1, uf, v1);
    quads_.insert(quads_.end(), {tl, bl, br, tl, br, tr});
}

void Painter2d::picture(const ui::ScreenRect& r, GLuint texture, engine::Color c, float fill,
                        float degrees) {
    use_texture(texture);
    turned_quad(r, 0, 0, 1, 1, c, fill, degrees);
}

void Painter2d::picture(const ui::ScreenRect& r, const AtlasRegion& region, engine::Color c,
                        float fill, float degrees) {
    use_texture(atlas_texture_);
    turned_quad(r, region.u0, region.v0, region.u1, region.v1, c, fill, degrees);
}

// Samples the atlas's white patch instead of a separate white texture, so rectangles between
// pieces of text do not break the batch.
void Painter2d::rect(const ui::ScreenRect& r, engine::Color color) {
    use_texture(atlas_texture_);
    const AtlasRegion& w = atlas_.white();
    quad(r.x, r.y, r.x + r.width, r.y + r.height, w.u0, w.v0, w.u1, w.v1, color);
}

void Painter2d::picture(const ui::ScreenRect& r, const ui::Texture& pixels, engine::Color tint,
                        float fill) {
    picture(r, textures_.pixels(pixels), tint, fill);
}

// Measures the regular face, at the baked size the font picks, scaled to the size asked for: 20
// pixels from a 25 pixel bake scales by 0.8.
float Painter2d::text_width(std::string_view text, float pixel_size) {
    const std::size_t s = regular_.size_index(pixel_size);
    return regular_.line_width(text, s, pixel_size / Font::kBakedSizes[s]);
}

void Painter2d::text(const ui::ScreenRect& r, std::string_view text, float pixel_size,
                     engine::Color color, ui::TextAlign align) {
    this->text(r, text, pixel_size, color, align, false);
}

// Centres the block of lines vertically in the rectangle and aligns each line on its own. Nothing
// is wrapped or clipped; text taller than the rectangle sticks out equally above and below.
void Painter2d::text(const ui::ScreenRect& r, std::string_view text, float pixel_size,
                     engine::Color color, ui::TextAlign align, bool bold) {
    if (text.empty() || pixel_size < 1) return;
    use_texture(atlas_texture_);
    const Font& font = bold ? bold_ : regular_;
    const std::size_t s = font.size_index(pixel_size);
    const float scale = pixel_size / Font::kBakedSizes[s];
    const float ascent = font.ascent(s), descent = font.descent(s);
    // Descent is negative, so the subtraction gives the full height. With ascent 19, descent -5
    // and scale 1, a line takes 24 * 1.15 = 27.6 pixels, and the spare 3.6 is split above and
    // below when the baseline is placed.
    const float line_height = (ascent - descent) * scale * 1.15f;
    std::size_t lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    float top = r.y + (r.height - line_height * static_cast<float>(lines)) * 0.5f;
    const float aw = static_cast<float>(atlas_.width()), ah = static_cast<float>(atlas_.height());
    std::size_t start = 0;
    // The test is <= so that text ending in a newline still gets its empty last line, matching the
    // count in lines.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const float w = font.line_width(line, s, scale);
        float x = align == ui::TextAlign::Left    ? r.x
                  : align == ui::TextAlign::Right ? r.x + r.width - w
                                                  : r.x + (r.width - w) * 0.5f;
        const float baseline =
            top + (line_height - (ascent - descent) * scale) * 0.5f + ascent * scale;
        // Whole pixels keep small text sharp.
        x = std::round(x);
        const float by = std::round(baseline);
        // The loop has no increment of its own: next_code_point moves i past the bytes it reads.
        for (std::size_t i = 0; i < line.size();) {
            const Glyph& g = font.glyph(s, next_code_point(line, i));
            // A glyph with no area, such as a space, draws nothing but still moves x on.
            if (g.x1 > g.x0)
                quad(x + g.xoff * scale, by + g.yoff * scale, x + g.xoff2 * scale,
                     by + g.yoff2 * scale, g.x0 / aw, g.y0 / ah, g.x1 / aw, g.y1 / ah, color);
            x += g.xadvance * scale;
        }
        top += line_height;
        start = end + 1;
    }
}

}  // namespace render
