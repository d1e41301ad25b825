#pragma once
// The operator's live view (F1): a compact panel with what the ad layer is doing now. Per
// network its state (idle, loading, ready, showing, failed with the reason), the four order
// lists as they apply, which documents applied, and the last request's waterfall, times in
// seconds. It only draws: it takes no press, so the game's buttons stay usable, and F2 moves it
// between the top and the bottom of the right edge.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/world.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/layout.hpp"

namespace adgame {

class OperatorView {
  public:
    struct NetworkState {
        std::string state;   // "idle", "loading", "ready", "showing", "failed"
        std::string detail;  // the ad kind, or why it failed
        std::uint64_t since = 0;
    };
    struct LastRequest {
        std::uint64_t frame = 0;
        std::string placement;
        std::string order;  // "list 0", or how it was switched off
        std::vector<std::pair<std::string, std::string>> calls;  // network, its calls in order
    };

    // Reads the journal entries added since the last call.
    void update(engine::World& world);
    // `keep_clear`: the game's buttons on screen, which the panel leaves uncovered.
    void draw(render::Painter& painter, engine::World& world, int width, int height, float scale,
              const std::vector<ui::ScreenRect>& keep_clear = {});
    // Where the panel of `line_count` lines goes on a `width` x `height` screen: the right edge,
    // narrowed so that it covers none of `keep_clear` beside it.
    static ui::ScreenRect panel_rect(float width, float height, float scale, bool bottom,
                                     std::size_t line_count,
                                     const std::vector<ui::ScreenRect>& keep_clear);
    void toggle_placement() { bottom_ = !bottom_; }
    bool at_bottom() const { return bottom_; }

    // Each network's state now (showing wins over what its other slots do).
    std::map<std::string, NetworkState> networks() const;
    const LastRequest& last_request() const { return last_; }
    // The panel's text, line by line, as drawn.
    std::vector<std::string> lines(engine::World& world) const;

  private:
    std::size_t seen_ = 0;
    std::map<std::string, NetworkState> networks_;
    // Kinds each network has on screen now: a network reloading under its open ad is showing.
    std::map<std::string, std::map<std::string, std::uint64_t>> showing_;
    LastRequest last_;
    bool bottom_ = false;
};

}  // namespace adgame
