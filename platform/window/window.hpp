#pragma once
// The SDL side of the windowed front end: one window with an OpenGL ES 3.0 context (or an
// invisible one when there is no display at all), and the event pump that turns SDL events
// into what the game reads. Nothing above platform/ sees SDL.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/result.hpp"

namespace window {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    // No display needed: SDL's offscreen video driver with an EGL pbuffer on Mesa.
    bool offscreen = false;
    std::string title = "adgame";
};

// A pointer (mouse button or finger) going down, moving or coming up at a pixel position.
struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind;
    long long id;  // 0 for the mouse, the finger id otherwise
    float x, y;    // pixels, origin top left
};

class Window {
  public:
    // Fails when SDL's video or the GL ES 3.0 context cannot be had; never null when ok.
    static base::Result<std::unique_ptr<Window>> open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool offscreen() const { return offscreen_; }
    void present();
    // Grabs the mouse for looking around (and shows it again when off).
    void set_relative_mouse(bool on);

  private:
    Window() = default;
    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    int width_ = 0, height_ = 0;
    bool offscreen_ = false;
    void (*finish_)() = nullptr;  // glFinish, for offscreen runs
};

}  // namespace window
