#pragma once
// The simulated SDKs' ads drawn over the game: banners and medium rectangles at the edge their
// SDK was asked for, natives inside the game's own native layout (the network's media and icon
// drawn into the views the game registered, found by the layout pass), full-screen
// interstitials with a close button after a countdown, and rewarded videos with a countdown and
// a skip that warns the reward is lost. While a full-screen ad is up it takes every press; a
// close, a finished or skipped video and a tap on the creative go to the simulated SDK as the
// scenario steps do.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/world.hpp"
#include "platform/render/renderer.hpp"
#include "platform/sdk/screen_ads.hpp"
#include "platform/ui/layout.hpp"

namespace adgame {

class AdOverlay {
  public:
    // Seconds before an interstitial's close button appears.
    static constexpr double kCloseAfter = 3.0;
    // A full-screen ad takes no press for this long after it appears.
    static constexpr double kPressGuardSeconds = 0.5;

    explicit AdOverlay(std::string creatives_dir);

    void update(engine::World& world);
    // A full-screen ad covers the game.
    bool covers_screen() const;
    // A press at a pixel of the screen `layout` was made for; true when an ad took it.
    bool press(engine::World& world, const ui::Layout& layout, float x, float y);
    void draw(render::Painter& painter, const ui::Layout& layout);

    // Where an ad is drawn (a native: its host's rectangle when the host is laid out, else
    // where its SDK would put it on its own). Public, with the buttons below, so tests can aim.
    static ui::ScreenRect rect_of(const sdk::ScreenAd& ad, const ui::Layout& layout);
    static ui::ScreenRect close_rect(const ui::Layout& layout);
    // The skip warning's two buttons: confirm the skip, or keep watching.
    static ui::ScreenRect skip_confirm_rect(const ui::Layout& layout);
    static ui::ScreenRect keep_watching_rect(const ui::Layout& layout);
    const std::vector<sdk::ScreenAd>& ads() const { return ads_; }
    // The rewarded video whose skip is waiting for an answer, if any.
    bool warning_shown() const { return warning_ != nullptr; }

  private:
    const ui::Texture* picture(const std::string& name);
    bool press_native(engine::World& world, const sdk::ScreenAd& ad, const ui::Layout& layout,
                      float x, float y);
    void draw_native(render::Painter& p, const sdk::ScreenAd& ad, const ui::Layout& layout);
    void draw_strip(render::Painter& p, const sdk::ScreenAd& ad, const ui::ScreenRect& r,
                    float scale);

    std::string dir_;
    std::vector<sdk::ScreenAd> ads_;
    std::map<std::string, std::unique_ptr<ui::Texture>, std::less<>> pictures_;
    std::string icon_name_;
    const sdk::AdSlot* warning_ = nullptr;  // the rewarded video whose skip is being confirmed
};

}  // namespace adgame
