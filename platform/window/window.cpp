#include "platform/window/window.hpp"

#include <SDL2/SDL.h>

#include <string>

#include "platform/device/log.hpp"

namespace window {

base::Result<std::unique_ptr<Window>> Window::open(const WindowOptions& options) {
    if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // A phone has no screen saver; a desktop one must not blank a game being watched.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // Fingers stay fingers and the mouse stays a mouse; --touch makes its own mapping.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
        return base::error(std::string("SDL video: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!w) {
        auto failure = base::error(std::string("SDL window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        return failure;
    }
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) {
        auto failure = base::error(std::string("GL ES 3.0 context: ") + SDL_GetError());
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        return failure;
    }
    // A window follows the display's refresh; offscreen frames go as fast as they draw.
    SDL_GL_SetSwapInterval(options.offscreen ? 0 : 1);
    std::unique_ptr<Window> win(new Window());
    win->window_ = w;
    win->context_ = c;
    win->offscreen_ = options.offscreen;
    if (options.offscreen)
        win->finish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    SDL_GL_GetDrawableSize(w, &win->width_, &win->height_);
    if (win->width_ <= 0 || win->height_ <= 0) {
        win->width_ = options.width;
        win->height_ = options.height;
    }
    // Without a display SDL may fall back to drawing nowhere; the log says which it chose.
    const char* driver = SDL_GetCurrentVideoDriver();
    device::log(std::string("window: ") + (driver ? driver : "?") + " video, " +
                std::to_string(win->width_) + "x" + std::to_string(win->height_));
    return win;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    // SDL's video stays up until the process ends: quitting it unloads the GL driver, which the
    // next window (a test's next run) would load again at some cost, and which leak checkers
    // need still loaded to name what it keeps.
}

void Window::present() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
    // Nothing paces an offscreen swap: without a wait the software rasteriser falls behind
    // and the driver queues every frame's commands and data (megabytes a frame in a mission)
    // until memory runs out. A window is paced by the display instead.
    if (finish_) finish_();
    if (!offscreen_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width_, &height_);
}

void Window::set_relative_mouse(bool on) {
    if (!offscreen_) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

}  // namespace window
