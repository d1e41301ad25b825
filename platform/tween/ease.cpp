/*
 * Turns linear progress into eased progress, and maps the curve names used in scene data to the
 * enumeration and back to a curve choice. ease() settles the two ends first and then picks one
 * formula, so the formulas deal with progress strictly between 0 and 1. The bounce curves share
 * one helper, mirrored or halved as needed. Apart from the name table, which is built on first
 * use, no state is kept.
 */
#include "platform/tween/ease.hpp"

#include <cmath>
#include <numbers>

namespace tween {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;  // about 10% overshoot
// The in-out curve squeezes each half to half height, which would halve the overshoot too; the
// larger constant brings it back to about 10%.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of the same steepness, each shifted so that neighbours meet at 1, with low points
// of 0, 0.75, 0.9375 and 0.984375. For t = 0.5 the second applies: t becomes about -0.045 and the
// result is 0.765625.
float out_bounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

// The negated test sends NaN to 0 as well, which a plain t <= 0 would let through.
float ease(Ease e, float t) {
    // Also pins the ends exactly: float rounding in the curves must not leave an object 1e-7 off.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            // u falls from 1 to 0 over the second half: t = 0.75 gives u = 0.5 and a result of
            // 0.9375.
            float u = 2.0f - 2.0f * t;
            return 1.0f - u * u * u / 2.0f;
        }
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            return (1.0f - std::cos(kPi * t)) / 2.0f;
        case Ease::InBack:
            // Dips below 0 before rising: t = 0.5 gives about -0.088.
            return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
        }
        case Ease::InOutBack: {
            float u = 2.0f * t;
            if (u < 1.0f) return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) / 2.0f;
            u -= 2.0f;
            return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) / 2.0f;
        }
        case Ease::InBounce:
            return 1.0f - out_bounce(1.0f - t);
        case Ease::OutBounce:
            return out_bounce(t);
        case Ease::InOutBounce:
            // Each half runs the bounce at double speed and half height; t = 0.25 gives (1 -
            // 0.765625) / 2, about 0.117.
            return t < 0.5f ? (1.0f - out_bounce(1.0f - 2.0f * t)) / 2.0f
                            : (1.0f + out_bounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // Reached just for a value outside the enumeration, which then eases linearly.
    return t;
}

const engine::EnumNames& ease_names() {
    static const engine::EnumNames names = {
        {"linear", static_cast<int>(Ease::Linear)},
        {"easeInQuad", static_cast<int>(Ease::InQuad)},
        {"easeOutQuad", static_cast<int>(Ease::OutQuad)},
        {"easeInOutQuad", static_cast<int>(Ease::InOutQuad)},
        {"easeInCubic", static_cast<int>(Ease::InCubic)},
        {"easeOutCubic", static_cast<int>(Ease::OutCubic)},
        {"easeInOutCubic", static_cast<int>(Ease::InOutCubic)},
        {"easeInSine", static_cast<int>(Ease::InSine)},
        {"easeOutSine", static_cast<int>(Ease::OutSine)},
        {"easeInOutSine", static_cast<int>(Ease::InOutSine)},
        {"easeInBack", static_cast<int>(Ease::InBack)},
        {"easeOutBack", static_cast<int>(Ease::OutBack)},
        {"easeInOutBack", static_cast<int>(Ease::InOutBack)},
        {"easeInBounce", static_cast<int>(Ease::InBounce)},
        {"easeOutBounce", static_cast<int>(Ease::OutBounce)},
        {"easeInOutBounce", static_cast<int>(Ease::InOutBounce)},
    };
    return names;
}

// The match is exact, case included; an unknown name gives nullopt, leaving the fallback to the
// caller.
std::optional<Ease> ease_from_name(std::string_view name) {
    for (auto& [n, v] : ease_names())
        if (n == name) return static_cast<Ease>(v);
    return std::nullopt;
}

}  // namespace tween
