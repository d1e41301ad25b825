// What a camera may see and how large things look from it decide what is drawn at all and how
// finely, so a mistake here shows as shapes missing at the edge of the view or coarse up close.

#include "platform/render/view_volume.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vec3;

// A camera at (0, 0, -10) looking along +Z with a 60 degree view, 16:9, 720 pixels high,
// seeing from 0.3 to 100.
render::ViewVolume camera() {
    const Vec3 eye{0, 0, -10};
    const engine::Quat rotation{};
    const auto view_proj =
        engine::Mat4::perspective(60, 16.0f / 9.0f, 0.3f, 100) * engine::Mat4::view(eye, rotation);
    return render::ViewVolume(view_proj, eye, 60, 720);
}

TEST(ViewVolume, KeepsWhatReachesIntoTheViewAndDropsTheRest) {
    const auto view = camera();
    // At 10 units ahead the view is tan(30°) * 10 = 5.77 high and 10.26 wide from its middle.
    struct Case {
        const char* what;
        Vec3 centre;
        float radius;
        bool seen;
    } cases[] = {
        {"ahead", {0, 0, 0}, 1, true},
        {"behind the eye", {0, 0, -12}, 1, false},
        {"around the eye", {0, 0, -10}, 1, true},
        {"just past the right edge", {12, 0, 0}, 1, false},
        {"poking in from the right", {10.5f, 0, 0}, 1, true},
        {"just above the top", {0, 7.2f, 0}, 1, false},
        {"poking in from the top", {0, 6.2f, 0}, 1, true},
        {"beyond the far plane", {0, 0, 92}, 1, false},
        {"across the far plane", {0, 0, 90.5f}, 1, true},
        {"a ground under everything", {0, -2, 0}, 500, true},
    };
    for (const Case& c : cases) EXPECT_EQ(view.may_see(c.centre, c.radius), c.seen) << c.what;
}

TEST(ViewVolume, PixelRadiusShrinksWithDistanceAndDetailFollowsIt) {
    const auto view = camera();
    // A unit sphere 10 units away: 720 / 2 / tan(30°) = 623.5 pixels per unit at distance 1.
    EXPECT_NEAR(view.pixel_radius({0, 0, 0}, 1), 623.5f / std::sqrt(99.0f), 0.5f);
    EXPECT_TRUE(std::isinf(view.pixel_radius({0, 0, -10}, 1))) << "the eye inside the sphere";
    EXPECT_FLOAT_EQ(view.nearest({0, 0, 0}, 1), 9);
    EXPECT_FLOAT_EQ(view.nearest({0, 0, -10.5f}, 1), 0);
}

TEST(ViewVolume, WorldRadiusFollowsTheLongestScaledAxis) {
    const auto model = engine::Mat4::trs({5, 0, 0}, engine::Quat{}, {1, 4, 2});
    EXPECT_FLOAT_EQ(render::world_radius(model, 0.5f), 2);
}

}  // namespace
