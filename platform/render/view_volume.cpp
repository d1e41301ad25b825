#include "platform/render/view_volume.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace render {

ViewVolume::ViewVolume(const engine::Mat4& view_proj, engine::Vec3 eye, float fov_y_deg,
                       float pixels_high)
    : eye_(eye) {
    // Each plane is the last row of the matrix plus or minus one of the others (clip space's
    // -w <= x, y, z <= w), scaled so that the plane equation gives distances.
    auto row = [&](int r) {
        return std::array<float, 4>{view_proj(r, 0), view_proj(r, 1), view_proj(r, 2),
                                    view_proj(r, 3)};
    };
    const auto w = row(3);
    for (int axis = 0; axis < 3; ++axis) {
        const auto a = row(axis);
        for (int side = 0; side < 2; ++side) {
            auto& p = planes_[static_cast<std::size_t>(axis * 2 + side)];
            const float sign = side == 0 ? 1.0f : -1.0f;
            for (std::size_t i = 0; i < 4; ++i) p[i] = w[i] + sign * a[i];
            const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (len > 0)
                for (float& v : p) v /= len;
        }
    }
    const float half = std::tan(fov_y_deg * engine::kDegToRad * 0.5f);
    pixels_at_unit_distance_ = half > 0 ? pixels_high * 0.5f / half : 0;
}

bool ViewVolume::may_see(engine::Vec3 c, float radius) const {
    for (const auto& p : planes_)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
}

float ViewVolume::nearest(engine::Vec3 centre, float radius) const {
    return std::max(0.0f, (centre - eye_).length() - radius);
}

float ViewVolume::pixel_radius(engine::Vec3 centre, float radius) const {
    // A sphere seen from distance d subtends a half angle whose tangent is r / sqrt(d² - r²).
    const float out = (centre - eye_).sqr_length() - radius * radius;
    if (out <= 0) return std::numeric_limits<float>::infinity();
    return radius / std::sqrt(out) * pixels_at_unit_distance_;
}

float world_radius(const engine::Mat4& model, float local) {
    float longest = 0;
    for (int c = 0; c < 3; ++c) {
        const float x = model(0, c), y = model(1, c), z = model(2, c);
        longest = std::max(longest, x * x + y * y + z * z);
    }
    return local * std::sqrt(longest);
}

}  // namespace render
