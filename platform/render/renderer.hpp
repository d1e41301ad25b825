#pragma once
// Draws a World with OpenGL ES 3.0: the cameras' view of the mesh renderers under the scene's
// light, sky and fog, then the UI as the layout pass placed it, then whatever an overlay adds
// through the painter. It needs a current GL ES 3.0 context and never opens one itself (that
// is the window's job), so the same code draws into a phone's surface.
//
// One frame:  begin_frame(w, h); draw_world(world, layout, ui_state); painter()...; end_frame();
// The frame is drawn into an off-screen buffer first, then copied to the window (unless no
// window shows it), so read_pixels() can return the last frame at any time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"
#include "platform/device/picture_decode.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/world.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/text.hpp"

namespace ui {
class Button;
}

namespace render {

class ScenePass;

// How much the renderer spends on a frame. Low is for small phones: no shadows, no
// highlights. Medium (the default) adds the sun's shadows and highlights on metal; high
// covers more ground with finer, softer shadows and adds broad variation to the textures.
enum class Quality { Low = 0, Medium = 1, High = 2 };
// "low", "medium" or "high"; false for anything else.
bool parse_quality(std::string_view text, Quality& quality);
// The settings key's integer (0, 1, 2); anything out of range reads as medium.
Quality quality_from_setting(int value);

struct RendererConfig {
    std::string content_dir;  // textures named in scene data are read from here
    std::string font_file;    // a TrueType font
    // False when nothing shows the window's framebuffer (offscreen runs): the frame then stays
    // in the off-screen buffer, and the full-screen copy it would cost is saved.
    bool show_in_window = true;
    Quality quality = Quality::Medium;
};

struct FrameStats {
    int draw_calls = 0;
    std::int64_t triangles = 0;
    int instances = 0;
    int cameras = 0;   // views drawn
    int textures = 0;  // held by the renderer at the frame's end: files, pictures, the font
};

// What the pointer does to the UI this frame: the button held down looks pressed.
struct UiState {
    const ui::Button* pressed = nullptr;
};

// Screen-space drawing in pixels, origin top left: rectangles, pictures and text.
class Painter {
  public:
    virtual ~Painter() = default;
    virtual void rect(const ui::ScreenRect& r, engine::Color color) = 0;
    // `fill` (0..1) keeps the left part, as a progress bar does.
    virtual void picture(const ui::ScreenRect& r, const ui::Texture& pixels, engine::Color tint,
                         float fill = 1.0f) = 0;
    virtual void text(const ui::ScreenRect& r, std::string_view text, float pixel_size,
                      engine::Color color, ui::TextAlign align = ui::TextAlign::Center) = 0;
    // Width in pixels of a line of text at this size.
    virtual float text_width(std::string_view text, float pixel_size) = 0;
};

class Renderer {
  public:
    explicit Renderer(RendererConfig config);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles shaders, builds the meshes and bakes the font; false with error set when the
    // context cannot do it or the font will not load.
    base::Result<void> init();
    // Adds a pass that draws into every view beside the world's meshes (scene_pass.hpp), in
    // the order added; false with error set when it will not set up.
    base::Result<void> add_pass(std::unique_ptr<ScenePass> pass);

    // Takes effect from the next frame.
    void set_quality(Quality quality);
    Quality quality() const;

    void begin_frame(int width, int height);
    // The cameras that are on, in depth order, then the laid-out UI.
    void draw_world(const engine::World& world, const ui::Layout& layout, const UiState& state);
    Painter& painter();
    // Flushes the painter and copies the frame to the window's framebuffer.
    void end_frame();

    // The last frame's pixels, RGBA, rows top to bottom. False before the first frame.
    bool read_pixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;
    const FrameStats& stats() const { return stats_; }
    // Blocks until every command so far has been carried out (timing only).
    void wait() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    FrameStats stats_;
};

// Writes RGBA pixels (rows top to bottom) as a PNG.
base::Result<void> write_png(const std::string& path, int width, int height,
                             const std::vector<std::uint8_t>& rgba);
// Reads a PNG into RGBA, through the platform's one picture decoder and its size limit.
base::Result<device::Picture> read_png(const std::string& path);

}  // namespace render
