/*
 * Draws the simulated networks' ads over the game and decides which ad, if any, takes a press.
 * update() refills the list of ads on screen; covers_screen(), press() and draw() all work from
 * that snapshot, so it has to run before them. The list runs from the topmost ad down: press()
 * walks it forwards and draw() backwards. Both get their rectangles from the same functions, which
 * keeps the drawn buttons and the areas that react in step. The skip warning is tied to one ad
 * slot and holds back other presses until it is answered or that ad goes.
 */
#include "apps/adgame/ad_overlay.hpp"

#include <cmath>
#include <cstdio>

#include "platform/device/device.hpp"
#include "platform/device/log.hpp"

namespace adgame {

namespace {

using Anchor = sdk::AdSlot::Placement::Anchor;
using Align = sdk::AdSlot::Placement::Align;
using Kind = sdk::AdSlot::Kind;

constexpr engine::Color kWhite{1, 1, 1, 1};
// Partly transparent, so the creative still shows through behind the skip and close buttons.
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

// The network's name ends the package id, so the opened link tells whose ad was tapped.
std::string store_link(const std::string& network) {
    return "market://details?id=test.creative." + network;
}

}  // namespace

AdOverlay::AdOverlay(std::string creatives_dir) : dir_(std::move(creatives_dir)) {
    // Capacity, not a limit: the vector reallocates only beyond 16 ads.
    ads_.reserve(16);
}

void AdOverlay::update(engine::World& world) {
    sdk::ads_on_screen(world, ads_);
    // Drops the warning once its ad has left the screen; otherwise press() would go on swallowing
    // presses for a question that is no longer drawn. The slot pointer is only ever compared,
    // never dereferenced, so it does not matter whether the slot still exists.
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

// Anchor::Full wins over a host, and a laid-out host over the ad's own size and alignment. For
// example, a 320 x 50 ad, centred at the bottom of a 1080 x 1920 screen at scale 2, is 640 x 100
// pixels at x = (1080 - 640) / 2 = 220, y = 1920 - 100 = 1820.
ui::ScreenRect AdOverlay::rect_of(const sdk::ScreenAd& ad, const ui::Layout& layout) {
    const float fw = static_cast<float>(layout.screen_width());
    const float fh = static_cast<float>(layout.screen_height());
    const auto& at = ad.placement;
    if (at.anchor == Anchor::Full) return {0, 0, fw, fh};
    if (at.hosted)
        if (const ui::ScreenRect* r = layout.rect_of(at.host.get())) return *r;
    const float aw = at.width * layout.scale(), ah = at.height * layout.scale();
    const float x = at.align == Align::Left    ? 0
                    : at.align == Align::Right ? fw - aw
                                               : (fw - aw) * 0.5f;
    switch (at.anchor) {
        case Anchor::Top:
            return {x, 0, aw, ah};
        case Anchor::Bottom:
            return {x, fh - ah, aw, ah};
        default:
            return {x, (fh - ah) * 0.5f, aw, ah};
    }
}

// A square of 56 units, 16 in from the top and right edges. On a 1080-pixel-wide screen at scale 2
// it spans x = 936 to 1048. Rewarded videos use the same square for their "Skip" button.
ui::ScreenRect AdOverlay::close_rect(const ui::Layout& layout) {
    const float scale = layout.scale();
    const float s = 56 * scale;
    return {static_cast<float>(layout.screen_width()) - s - 16 * scale, 16 * scale, s, s};
}

namespace {

// The two buttons sit either side of the centre line with 20 units between them, starting 20 below
// the middle, under the warning's text. At scale 1 on a 1080-wide screen, skip spans 330 to 530
// and keep watching 550 to 750.
ui::ScreenRect warning_button(const ui::Layout& layout, bool skip) {
    const float scale = layout.scale();
    const float bw = 200 * scale, bh = 56 * scale;
    const float cx = static_cast<float>(layout.screen_width()) * 0.5f;
    const float cy = static_cast<float>(layout.screen_height()) * 0.5f;
    return {skip ? cx - bw - 10 * scale : cx + 10 * scale, cy + 20 * scale, bw, bh};
}

// A view the network draws into, when the game has it on screen.
const ui::ScreenRect* view_rect(const engine::Weak<engine::GameObject>& view,
                                const ui::Layout& layout) {
    // A missing object and one without a rectangle in this layout both come back as null, so
    // callers have a single case to test.
    const engine::GameObject* o = view.get();
    return o ? layout.rect_of(o) : nullptr;
}

// The picture as large as fits the rectangle, centred.
ui::ScreenRect fit(const ui::ScreenRect& r, const ui::Texture& art) {
    // The smaller ratio keeps both sides inside. A 1280 x 720 picture in a 1080 x 1920 rectangle
    // gets k = min(0.84, 2.67), so it becomes 1080 x 607.5 with equal bars above and below. Both
    // picture sides must be non-zero.
    const float k = std::fmin(r.width / static_cast<float>(art.width),
                              r.height / static_cast<float>(art.height));
    const float w = static_cast<float>(art.width) * k, h = static_cast<float>(art.height) * k;
    return {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
}

// Callers draw this after the art, which would otherwise cover it.
void badge(render::Painter& p, const ui::ScreenRect& r, float scale) {
    const ui::ScreenRect b{r.x + 4 * scale, r.y + 4 * scale, 30 * scale, 18 * scale};
    p.rect(b, kBadge);
    p.text(b, "Ad", 13 * scale, {0, 0, 0, 1});
}

}  // namespace

ui::ScreenRect AdOverlay::skip_confirm_rect(const ui::Layout& layout) {
    return warning_button(layout, true);
}

ui::ScreenRect AdOverlay::keep_watching_rect(const ui::Layout& layout) {
    return warning_button(layout, false);
}

// Loads each picture once and keeps it for the overlay's lifetime. A failed read is stored too, as
// a null texture, so a missing file is looked for and logged once rather than every frame. The
// returned pointer stays valid as the map grows, because the map owns the texture through a
// unique_ptr.
const ui::Texture* AdOverlay::picture(const std::string& name) {
    auto it = pictures_.find(name);
    if (it != pictures_.end()) return it->second.get();
    std::unique_ptr<ui::Texture> t;
    const std::string path = dir_ + "/" + name + ".png";
    if (auto picture = render::read_png(path); !picture) {
        device::log("ads overlay: no test creative \"" + name + "\" (" + picture.error() + ")");
    } else {
        t = std::make_unique<ui::Texture>();
        t->width = picture->width;
        t->height = picture->height;
        t->rgba = std::move(picture->rgba);
        t->source = path;
    }
    return pictures_.emplace(name, std::move(t)).first->second.get();
}

bool AdOverlay::press(engine::World& world, const ui::Layout& layout, float x, float y) {
    if (ads_.empty()) return false;
    auto& hub = world.service<sdk::AdNetworks>();
    // While the warning is up, every press is consumed and only its two buttons do anything; a
    // press elsewhere leaves the question open.
    if (warning_) {
        for (auto& a : ads_) {
            if (a.slot != warning_) continue;
            if (skip_confirm_rect(layout).contains(x, y)) {
                hub.skip_on_screen(*a.network);
                // Clearing this inside the loop also keeps the entries after this one from
                // matching.
                warning_ = nullptr;
            } else if (keep_watching_rect(layout).contains(x, y)) {
                warning_ = nullptr;
            }
        }
        return true;
    }
    // The topmost ad under the press: full-screen ones first, the newest on top.
    for (auto& a : ads_) {
        // A native hit-tests its own views, and a miss goes on to the ads below instead of ending
        // the search.
        if (a.kind == Kind::Native) {
            if (press_native(world, a, layout, x, y)) return true;
            continue;
        }
        if (!rect_of(a, layout).contains(x, y)) continue;
        // A tap in a full-screen ad's first moments was aimed at what was there before it.
        if (a.placement.anchor == Anchor::Full && a.seconds_up < kPressGuardSeconds) return true;
        if (a.placement.anchor == Anchor::Full && close_rect(layout).contains(x, y)) {
            // The video is not skipped yet: this only raises the warning, and the hub hears of it
            // when the skip is confirmed.
            if (a.kind == Kind::Rewarded) {
                warning_ = a.slot;
                return true;
            }
            // Until then the corner is still part of the creative: a press there after 2 seconds
            // falls through and counts as a tap on the ad.
            if (a.seconds_up >= kCloseAfter) {
                hub.close_on_screen(*a.network);
                return true;
            }
        }
        sdk::tap_ad(world, a);
        // Without a device the tap is still reported; only the store link is left out.
        if (world.has_device()) world.device().opener().open_url(store_link(*a.network));
        return true;
    }
    // A full-screen ad normally takes the press in the loop. This also keeps coordinates outside
    // its rectangle, such as a negative x, from reaching the game.
    return covers_screen();
}

// A native takes taps where the network draws and on the call to action it was given; the rest
// of the game's panel stays the game's.
bool AdOverlay::press_native(engine::World& world, const sdk::ScreenAd& ad,
                             const ui::Layout& layout, float x, float y) {
    const ui::ScreenRect* views[] = {view_rect(ad.placement.media, layout),
                                     view_rect(ad.placement.icon, layout),
                                     view_rect(ad.placement.action, layout)};
    bool any_view = false, hit = false;
    for (const ui::ScreenRect* r : views) {
        any_view = any_view || r;
        hit = hit || (r && r->contains(x, y));
    }
    // With none of the three views laid out, the ad's whole rectangle takes the tap.
    if (!any_view) hit = rect_of(ad, layout).contains(x, y);
    if (!hit) return false;
    sdk::tap_ad(world, ad);
    if (world.has_device()) world.device().opener().open_url(store_link(*ad.network));
    return true;
}

void AdOverlay::draw_strip(render::Painter& p, const sdk::ScreenAd& a, const ui::ScreenRect& r,
                           float scale) {
    // A strip or panel of the network's own: icon on the left, headline, call to action on the
    // right.
    p.rect(r, {0.96f, 0.96f, 0.96f, 1});
    const float pad = 6 * scale;
    // The icon is a square as high as the strip allows, up to 120 units, so a tall panel still
    // leaves room for the headline.
    const float icon = std::fmin(r.height - 2 * pad, 120 * scale);
    if (const ui::Texture* art = picture(*a.creative))
        p.picture({r.x + pad, r.y + pad, icon, icon}, *art, kWhite);
    // The headline gets what the icon and button leave. In a 320 x 50 strip at scale 1 the icon is
    // 38 wide, the text runs from 50 to 224 and the button from 234 to 314.
    const ui::ScreenRect text{r.x + icon + 2 * pad, r.y, r.width - icon - 3 * pad - 90 * scale,
                              r.height};
    p.text(text, headline_of(a.kind), 15 * scale, {0.1f, 0.1f, 0.1f, 1}, ui::TextAlign::Left);
    const ui::ScreenRect cta{r.x + r.width - 86 * scale, r.y + r.height * 0.5f - 16 * scale,
                             80 * scale, 32 * scale};
    p.rect(cta, kAction);
    p.text(cta, "Install", 15 * scale, kWhite);
    badge(p, r, scale);
}

void AdOverlay::draw_native(render::Painter& p, const sdk::ScreenAd& a, const ui::Layout& layout) {
    const float scale = layout.scale();
    const ui::ScreenRect* media = view_rect(a.placement.media, layout);
    const ui::ScreenRect* icon = view_rect(a.placement.icon, layout);
    // With neither area to fill, the network draws its own strip instead.
    if (!media && !icon) return draw_strip(p, a, rect_of(a, layout), scale);
    // The game lays out the texts and the button; the network fills the media and icon areas.
    if (media) {
        p.rect(*media, {0, 0, 0, 1});
        if (const ui::Texture* art = picture(*a.creative))
            p.picture(fit(*media, *art), *art, kWhite);
    }
    if (icon) {
        icon_name_.assign(*a.creative).append("_icon");  // keeps its storage frame to frame
        const ui::Texture* art = picture(icon_name_);
        // Without an icon file of its own, the ad's main creative stands in.
        if (!art) art = picture(*a.creative);
        if (art) p.picture(*icon, *art, kWhite);
    }
    // One of the two is set here, since the case with neither has already returned.
    badge(p, media ? *media : *icon, scale);
}

void AdOverlay::draw(render::Painter& p, const ui::Layout& layout) {
    const float scale = layout.scale();
    const float fw = static_cast<float>(layout.screen_width());
    const float fh = static_cast<float>(layout.screen_height());
    // Bottom-most first: full-screen ads cover the banners, and the newest covers the rest.
    for (auto it = ads_.rbegin(); it != ads_.rend(); ++it) {
        const sdk::ScreenAd& a = *it;
        if (a.kind == Kind::Native) {
            draw_native(p, a, layout);
            continue;
        }
        const ui::ScreenRect r = rect_of(a, layout);
        if (a.kind == Kind::Banner) {
            draw_strip(p, a, r, scale);
            continue;
        }
        // Full screen: the creative as large as fits, letterboxed.
        p.rect(r, {0, 0, 0, 1});
        // Without a picture the screen stays black and loses its headline, but the badge and
        // buttons below are still drawn, so the ad can be dismissed.
        if (const ui::Texture* art = picture(*a.creative)) {
            p.picture(fit(r, *art), *art, kWhite);
            p.text({r.x, r.y + r.height - 70 * scale, r.width, 50 * scale}, headline_of(a.kind),
                   28 * scale, kWhite);
        }
        badge(p, r, scale);

        const ui::ScreenRect close = close_rect(layout);
        const double left = a.show_seconds - a.seconds_up;
        char line[64];
        if (a.kind == Kind::Rewarded) {
            // Rounded up, so 10.8 seconds left reads "11", and held at 0 if the video runs past
            // its length.
            std::snprintf(line, sizeof line, "Reward in %d s",
                          static_cast<int>(std::ceil(std::fmax(0, left))));
            p.text({0, 16 * scale, fw, 40 * scale}, line, 26 * scale, kWhite);
            p.rect(close, kShade);
            p.text(close, "Skip", 18 * scale, kWhite);
        } else if (a.seconds_up >= kCloseAfter) {
            p.rect(close, kShade);
            p.text(close, "X", 30 * scale, kWhite);
        } else {
            // Counts 3, 2, 1 and never shows 0, because at exactly kCloseAfter the branch above
            // draws the X instead.
            std::snprintf(line, sizeof line, "%d",
                          static_cast<int>(std::ceil(kCloseAfter - a.seconds_up)));
            p.rect(close, kShade);
            p.text(close, line, 26 * scale, kWhite);
        }
        // Drawn in its own ad's turn, after the skip button, so the shade dims that ad and
        // everything beneath it.
        if (a.slot == warning_) {
            p.rect({0, 0, fw, fh}, {0, 0, 0, 0.7f});
            p.text({0, fh * 0.5f - 70 * scale, fw, 40 * scale}, "Skip this video?", 30 * scale,
                   kWhite);
            p.text({0, fh * 0.5f - 30 * scale, fw, 30 * scale}, "You will lose the reward.",
                   20 * scale, kWhite);
            const ui::ScreenRect skip = skip_confirm_rect(layout);
            const ui::ScreenRect keep = keep_watching_rect(layout);
            p.rect(skip, {0.5f, 0.15f, 0.15f, 1});
            p.text(skip, "Skip", 20 * scale, kWhite);
            p.rect(keep, kAction);
            p.text(keep, "Keep watching", 20 * scale, kWhite);
        }
    }
}

}  // namespace adgame
