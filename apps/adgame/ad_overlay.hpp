#pragma once
// The simulated SDKs' ads drawn over the game: banners, medium rectangles and natives where
// their SDK placed them, full-screen interstitials with a close button after a countdown, and
// rewarded videos with a countdown and a skip that warns the reward is lost. While a
// full-screen ad is up it takes every press; a close, a finished or skipped video and a tap on
// the creative go to the simulated SDK as the scenario steps do.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/world.hpp"
#include "platform/render/renderer.hpp"
#include "platform/sdk/screen_ads.hpp"

namespace adgame {

class AdOverlay {
  public:
    // Seconds before an interstitial's close button appears.
    static constexpr double kCloseAfter = 3.0;

    explicit AdOverlay(std::string creatives_dir);

    void update(engine::World& world);
    // A full-screen ad covers the game.
    bool covers_screen() const;
    // A press at a pixel of a w x h screen with `scale` pixels per UI unit; true when an ad
    // took it.
    bool press(engine::World& world, float x, float y, int w, int h, float scale);
    void draw(render::Painter& painter, int w, int h, float scale);

    // Where an ad is drawn; public so tests can aim at it.
    static ui::ScreenRect rect_of(const sdk::ScreenAd& ad, int w, int h, float scale);
    static ui::ScreenRect close_rect(int w, int h, float scale);
    const std::vector<sdk::ScreenAd>& ads() const { return ads_; }

  private:
    const ui::Texture* creative(const std::string& network);
    ui::ScreenRect warning_button(int w, int h, float scale, bool skip) const;

    std::string dir_;
    std::vector<sdk::ScreenAd> ads_;
    std::map<std::string, std::unique_ptr<ui::Texture>, std::less<>> creatives_;
    const sdk::AdSlot* warning_ = nullptr;  // the rewarded video whose skip is being confirmed
};

}  // namespace adgame
