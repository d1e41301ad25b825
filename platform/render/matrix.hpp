#pragma once
// The few 4x4 matrix operations drawing needs, column-major as GL reads them. Cameras look
// along +Z (the engine is left-handed), so the projection keeps +Z into the screen.

#include <array>

#include "platform/engine/math.hpp"

namespace render {

struct Matrix4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
};

Matrix4 operator*(const Matrix4& a, const Matrix4& b);
// Object to world: scale, then rotate, then move.
Matrix4 model_matrix(engine::Vec3 position, engine::Quat rotation, engine::Vec3 scale);
// World to camera space for a camera at position with this rotation.
Matrix4 view_matrix(engine::Vec3 position, engine::Quat rotation);
// Camera space (+Z forward) to clip space; fov in degrees, vertical.
Matrix4 perspective(float fov_deg, float aspect, float near_clip, float far_clip);
// General inverse; the identity when the matrix is singular.
Matrix4 inverse(const Matrix4& a);

}  // namespace render
