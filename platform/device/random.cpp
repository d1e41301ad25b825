/*
 * Maps raw 64-bit engine output to integer and float ranges.
 */
#include "platform/device/random.hpp"

#include <algorithm>
#include <cmath>

namespace device {

int Random::range(int min_inclusive, int max_exclusive) {
    if (max_exclusive <= min_inclusive) return min_inclusive;
    // Widened first because the distance can exceed an int: from -2^31 to 2^31-1 it is 2^32-1.
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(max_exclusive) -
                                            static_cast<int64_t>(min_inclusive));
    // Draws below 2^64 mod span would make the low values more likely; redraw those.
    const uint64_t reject_below = (0 - span) % span;
    uint64_t x;
    do {
        x = engine_();
    } while (x < reject_below);
    return static_cast<int>(static_cast<int64_t>(min_inclusive) + static_cast<int64_t>(x % span));
}

float Random::value() {
    constexpr uint64_t kSteps = (uint64_t{1} << 24) - 1;  // every step exact in a float
    // The shift keeps the top 24 bits, 0 to 2^24-1, and dividing by that maximum makes exactly 1
    // reachable.
    return static_cast<float>(engine_() >> 40) / static_cast<float>(kSteps);
}

float Random::range(float min_inclusive, float max_inclusive) {
    // Written as a negation so that a NaN bound also returns the minimum.
    if (!(max_inclusive > min_inclusive)) return min_inclusive;
    const float u = value();
    if (u >= 1.0f) return max_inclusive;
    const double v = static_cast<double>(min_inclusive) +
                     (static_cast<double>(max_inclusive) - static_cast<double>(min_inclusive)) *
                         static_cast<double>(u);
    // Rounding back to float could land just outside the bounds, so the result is clamped.
    return std::clamp(static_cast<float>(v), min_inclusive, max_inclusive);
}

}  // namespace device
