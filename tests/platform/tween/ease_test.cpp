/*
 * Samples the easing function directly, without a world or a clock. Every curve in the name table
 * must give exactly 0 and 1 at its ends and hold those values outside them, while chosen inner
 * points are compared within a small tolerance. The last test turns scene-data names into curves,
 * where an unknown name yields an empty optional, not a default curve.
 */
#include "platform/tween/ease.hpp"

#include <gtest/gtest.h>

using tween::Ease;

namespace {

TEST(EaseCurves, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (auto& [name, value] : tween::ease_names()) {
        auto e = static_cast<Ease>(value);
        EXPECT_EQ(tween::ease(e, 0.0f), 0.0f) << name;
        EXPECT_EQ(tween::ease(e, 1.0f), 1.0f) << name;
        EXPECT_EQ(tween::ease(e, -2.0f), 0.0f) << name << ": progress before the start clamps";
        EXPECT_EQ(tween::ease(e, 3.0f), 1.0f) << name << ": progress past the end clamps";
    }
}

// OutBounce at 0.5 lies on its second arc: 7.5625 * (0.5 - 1.5/2.75)^2 + 0.75 = 0.765625. InBounce
// mirrors it, giving 1 - 0.765625 = 0.234375. The Back curves go below 0 or above 1 between the
// ends, so an implementation may clamp progress but not the result.
TEST(EaseCurves, ReferenceValues) {
    struct Case {
        Ease e;
        float t;
        float expected;
    };
    // Values of the standard curves, worked out by hand from their definitions.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::OutBounce, 0.25f, 0.47265625f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.75f, 0.97265625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(tween::ease(c.e, c.t), c.expected, 1e-5f)
            << "ease " << static_cast<int>(c.e) << " at " << c.t;
}

TEST(EaseCurves, SceneDataNamesMapToCurves) {
    EXPECT_EQ(tween::ease_from_name("easeInOutBack"), Ease::InOutBack);
    EXPECT_EQ(tween::ease_from_name("easeOutBounce"), Ease::OutBounce);
    EXPECT_EQ(tween::ease_from_name("linear"), Ease::Linear);
    EXPECT_EQ(tween::ease_from_name("easeSideways"), std::nullopt);
}

}  // namespace
