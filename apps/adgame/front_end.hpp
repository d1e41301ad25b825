#pragma once
// The runner's window mode: a session shown in an SDL window (or offscreen), with the
// desktop and phone controls, the UI taking clicks by its laid-out rectangles, and
// screenshots for scenarios.

#include <memory>
#include <optional>
#include <string>

#include "apps/adgame/session.hpp"
#include "platform/render/renderer.hpp"

namespace adgame {

struct FrontEndOptions {
    int width = 1280;
    int height = 720;
    bool offscreen = false;
    bool touch = false;          // the mouse acts as a finger on the on-screen controls
    bool debug_overlay = false;  // the mediation view from the start (F1 toggles it)
    // Drawing quality for the whole run; unset follows the "GraphicsQuality" setting (0 low,
    // 1 medium, 2 high; medium when it is not set).
    std::optional<render::Quality> quality;
    // Where screenshots go; none is written without one, so that no run leaves pictures in
    // whatever folder it was started from.
    std::string screenshot_dir;
    std::string content_dir;
    std::string font_file;   // empty: the build's
    std::string sounds_dir;  // empty: the build's
};

class FrontEnd : public Presenter {
  public:
    // Fails when no window or GL context can be had; never null when ok.
    static base::Result<std::unique_ptr<FrontEnd>> open(Session& session,
                                                        const FrontEndOptions& options);
    ~FrontEnd() override;

    void before_frame() override;
    void after_frame() override;
    base::Result<void> screenshot(const std::string& name) override;

    // The window was closed or the game asked to quit.
    bool quit_requested() const;

    // For benchmarks: draws the world as it stands and waits until the frame is finished.
    void draw_and_wait();
    // Waits until the frame drawn last is finished.
    void wait();
    const render::FrameStats& frame_stats() const;

    struct Impl;

  private:
    explicit FrontEnd(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The font and the sounds the build ships in its assets.
std::string default_font_file();
std::string default_sounds_dir();
std::string default_creatives_dir();

}  // namespace adgame
