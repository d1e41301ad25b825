#include "apps/adgame/ad_overlay.hpp"

#include <cmath>

#include "platform/device/device.hpp"
#include "platform/device/log.hpp"

namespace adgame {

namespace {

using Anchor = sdk::AdSlot::Placement::Anchor;
using Kind = sdk::AdSlot::Kind;

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kShade{0, 0, 0, 0.6f};
constexpr engine::Color kBadge{1, 0.8f, 0.1f, 1};
constexpr engine::Color kAction{0.1f, 0.55f, 0.25f, 1};

const char* headline_of(Kind k) {
    switch (k) {
        case Kind::Banner:
            return "Test ad: a game you might like";
        case Kind::Native:
            return "Test native ad: try this app";
        case Kind::Rewarded:
            return "Test rewarded video";
        default:
            return "Test interstitial";
    }
}

std::string store_link(const std::string& network) {
    return "market://details?id=test.creative." + network;
}

}  // namespace

AdOverlay::AdOverlay(std::string creatives_dir) : dir_(std::move(creatives_dir)) {
    ads_.reserve(16);
}

void AdOverlay::update(engine::World& world) {
    sdk::ads_on_screen(world, ads_);
    if (warning_) {
        bool still = false;
        for (auto& a : ads_) still = still || a.slot == warning_;
        if (!still) warning_ = nullptr;
    }
}

bool AdOverlay::covers_screen() const {
    for (auto& a : ads_)
        if (a.placement.anchor == Anchor::Full) return true;
    return false;
}

ui::ScreenRect AdOverlay::rect_of(const sdk::ScreenAd& ad, int w, int h, float scale) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    if (ad.placement.anchor == Anchor::Full) return {0, 0, fw, fh};
    const float aw = ad.placement.width * scale, ah = ad.placement.height * scale;
    const float x = (fw - aw) * 0.5f;
    switch (ad.placement.anchor) {
        case Anchor::Top:
            return {x, 0, aw, ah};
        case Anchor::Bottom:
            return {x, fh - ah, aw, ah};
        default:
            return {x, (fh - ah) * 0.5f, aw, ah};
    }
}

ui::ScreenRect AdOverlay::close_rect(int w, int, float scale) {
    const float s = 56 * scale;
    return {static_cast<float>(w) - s - 16 * scale, 16 * scale, s, s};
}

ui::ScreenRect AdOverlay::warning_button(int w, int h, float scale, bool skip) const {
    const float bw = 200 * scale, bh = 56 * scale;
    const float cx = static_cast<float>(w) * 0.5f, cy = static_cast<float>(h) * 0.5f;
    return {skip ? cx - bw - 10 * scale : cx + 10 * scale, cy + 20 * scale, bw, bh};
}

const ui::Texture* AdOverlay::creative(const std::string& network) {
    auto it = creatives_.find(network);
    if (it != creatives_.end()) return it->second.get();
    auto t = std::make_unique<ui::Texture>();
    std::string error;
    const std::string path = dir_ + "/" + network + ".png";
    if (!render::read_png(path, t->width, t->height, t->rgba, error)) {
        device::log("ads overlay: no test creative for \"" + network + "\" (" + error + ")");
        t.reset();
    } else {
        t->source = path;
    }
    return creatives_.emplace(network, std::move(t)).first->second.get();
}

bool AdOverlay::press(engine::World& world, float x, float y, int w, int h, float scale) {
    if (ads_.empty()) return false;
    auto& hub = world.service<sdk::AdNetworks>();
    if (warning_) {
        for (auto& a : ads_) {
            if (a.slot != warning_) continue;
            if (warning_button(w, h, scale, true).contains(x, y)) {
                hub.skip_on_screen(*a.network);
                warning_ = nullptr;
            } else if (warning_button(w, h, scale, false).contains(x, y)) {
                warning_ = nullptr;
            }
        }
        return true;
    }
    // The topmost ad under the press: full-screen ones first, the newest on top.
    for (auto& a : ads_) {
        const ui::ScreenRect r = rect_of(a, w, h, scale);
        if (!r.contains(x, y)) continue;
        if (a.placement.anchor == Anchor::Full && close_rect(w, h, scale).contains(x, y)) {
            if (a.kind == Kind::Rewarded) {
                warning_ = a.slot;
                return true;
            }
            if (a.seconds_up >= kCloseAfter) {
                hub.finish_on_screen(*a.network);
                return true;
            }
        }
        sdk::tap_ad(world, a);
        if (world.has_device()) world.device().opener().open_url(store_link(*a.network));
        return true;
    }
    return covers_screen();
}

void AdOverlay::draw(render::Painter& p, int w, int h, float scale) {
    // Banners first, so a full-screen ad covers them.
    for (auto it = ads_.rbegin(); it != ads_.rend(); ++it) {
        const sdk::ScreenAd& a = *it;
        const ui::ScreenRect r = rect_of(a, w, h, scale);
        const ui::Texture* art = creative(*a.network);
        const bool full = a.placement.anchor == Anchor::Full;
        if (full) p.rect(r, {0, 0, 0, 1});
        if (a.kind == Kind::Native || a.kind == Kind::Banner) {
            // A strip or panel: icon on the left, headline, call to action on the right.
            p.rect(r, {0.96f, 0.96f, 0.96f, 1});
            const float pad = 6 * scale;
            const float icon = std::fmin(r.height - 2 * pad, 120 * scale);
            if (art) p.picture({r.x + pad, r.y + pad, icon, icon}, *art, kWhite);
            const ui::ScreenRect text{r.x + icon + 2 * pad, r.y,
                                      r.width - icon - 3 * pad - 90 * scale, r.height};
            p.text(text, headline_of(a.kind), 15 * scale, {0.1f, 0.1f, 0.1f, 1},
                   ui::TextAlign::Left);
            const ui::ScreenRect cta{r.x + r.width - 86 * scale, r.y + r.height * 0.5f - 16 * scale,
                                     80 * scale, 32 * scale};
            p.rect(cta, kAction);
            p.text(cta, "Install", 15 * scale, kWhite);
        } else if (art) {
            // The creative as large as fits, letterboxed.
            const float k = std::fmin(r.width / static_cast<float>(art->width),
                                      r.height / static_cast<float>(art->height));
            const float cw = static_cast<float>(art->width) * k,
                        ch = static_cast<float>(art->height) * k;
            p.picture({r.x + (r.width - cw) * 0.5f, r.y + (r.height - ch) * 0.5f, cw, ch}, *art,
                      kWhite);
            p.text({r.x, r.y + r.height - 70 * scale, r.width, 50 * scale}, headline_of(a.kind),
                   28 * scale, kWhite);
        }
        // Every ad says it is one.
        const ui::ScreenRect badge{r.x + 4 * scale, r.y + 4 * scale, 30 * scale, 18 * scale};
        p.rect(badge, kBadge);
        p.text(badge, "Ad", 13 * scale, {0, 0, 0, 1});
        if (!full) continue;

        const ui::ScreenRect close = close_rect(w, h, scale);
        const double left = a.show_seconds - a.seconds_up;
        char line[64];
        if (a.kind == Kind::Rewarded) {
            std::snprintf(line, sizeof line, "Reward in %d s",
                          static_cast<int>(std::ceil(std::fmax(0, left))));
            p.text({0, 16 * scale, static_cast<float>(w), 40 * scale}, line, 26 * scale, kWhite);
            p.rect(close, kShade);
            p.text(close, "Skip", 18 * scale, kWhite);
        } else if (a.seconds_up >= kCloseAfter) {
            p.rect(close, kShade);
            p.text(close, "X", 30 * scale, kWhite);
        } else {
            std::snprintf(line, sizeof line, "%d",
                          static_cast<int>(std::ceil(kCloseAfter - a.seconds_up)));
            p.rect(close, kShade);
            p.text(close, line, 26 * scale, kWhite);
        }
        if (a.slot == warning_) {
            const float fw = static_cast<float>(w), fh = static_cast<float>(h);
            p.rect({0, 0, fw, fh}, {0, 0, 0, 0.7f});
            p.text({0, fh * 0.5f - 70 * scale, fw, 40 * scale}, "Skip this video?", 30 * scale,
                   kWhite);
            p.text({0, fh * 0.5f - 30 * scale, fw, 30 * scale}, "You will lose the reward.",
                   20 * scale, kWhite);
            const ui::ScreenRect skip = warning_button(w, h, scale, true);
            const ui::ScreenRect keep = warning_button(w, h, scale, false);
            p.rect(skip, {0.5f, 0.15f, 0.15f, 1});
            p.text(skip, "Skip", 20 * scale, kWhite);
            p.rect(keep, kAction);
            p.text(keep, "Keep watching", 20 * scale, kWhite);
        }
    }
}

}  // namespace adgame
