/*
 * Limits fractions to 0..1; std::clamp alone would let NaN through.
 */
#include "platform/ui/image.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

float Fraction::clamp(float v) {
    if (std::isnan(v)) return 0.0f;
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace ui
