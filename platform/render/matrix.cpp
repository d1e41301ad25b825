/*
 * Builds and combines 4x4 transforms whose arrays hold four floats to a column, so a translation
 * sits in elements 12 to 14. A product applies its right-hand matrix first, so a point travels
 * from object to clip space through perspective * view * model. The view and the projection both
 * take +Z as the way the camera looks, so a change of that convention has to be made in both.
 */
#include "platform/render/matrix.hpp"

#include <cmath>

namespace render {

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

// The columns are the rotated axes stretched by their scale, so the scale acts along the object's
// own axes before the turn. With no rotation, scale (2, 1, 1) and position (5, 0, 0), the point
// (1, 0, 0) lands at x = 1 * 2 + 5 = 7. A zero scale leaves a zero column, and inverse() then
// returns the identity.
Matrix4 model_matrix(engine::Vec3 position, engine::Quat rotation, engine::Vec3 scale) {
    const engine::Vec3 x = rotation * engine::Vec3::right() * scale.x;
    const engine::Vec3 y = rotation * engine::Vec3::up() * scale.y;
    const engine::Vec3 z = rotation * engine::Vec3::forward() * scale.z;
    Matrix4 r;
    r.m = {x.x, x.y, x.z, 0, y.x,        y.y,        y.z,        0,
           z.x, z.y, z.z, 0, position.x, position.y, position.z, 1};
    return r;
}

Matrix4 view_matrix(engine::Vec3 position, engine::Quat rotation) {
    // The inverse of a rotation and a move: the transposed rotation, then the moved-back origin.
    const engine::Vec3 x = rotation * engine::Vec3::right();
    const engine::Vec3 y = rotation * engine::Vec3::up();
    const engine::Vec3 z = rotation * engine::Vec3::forward();
    auto dot = [](engine::Vec3 a, engine::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    // The camera's axes become rows here, which undoes the turn only if the quaternion is a unit
    // one. For an unturned camera at (0, 0, -10) the z offset is -(-10) = 10, so the world origin
    // lies 10 ahead.
    Matrix4 r;
    r.m = {x.x,
           y.x,
           z.x,
           0,
           x.y,
           y.y,
           z.y,
           0,
           x.z,
           y.z,
           z.z,
           0,
           -dot(x, position),
           -dot(y, position),
           -dot(z, position),
           1};
    return r;
}

// f is 1 at 90 degrees and grows as the view narrows. The depth terms send near to -1 and far to 1
// once divided by w, which is the camera-space z: with clips 1 and 3 they are 2 and -3, so z = 1
// gives -1 / 1 and z = 3 gives 3 / 3. The clips must differ and the aspect must not be zero.
Matrix4 perspective(float fov_deg, float aspect, float near_clip, float far_clip) {
    const float f = 1.0f / std::tan(fov_deg * engine::kDegToRad * 0.5f);
    Matrix4 r;
    // A new Matrix4 is the identity, and its 1 in the bottom right corner would be added to w.
    r.m = {};
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (far_clip + near_clip) / (far_clip - near_clip);
    r.at(2, 3) = -2.0f * far_clip * near_clip / (far_clip - near_clip);
    r.at(3, 2) = 1.0f;
    return r;
}

// Fills inv with the transposed cofactors of the input, then divides them by the determinant.
Matrix4 inverse(const Matrix4& a) {
    const auto& m = a.m;
    std::array<float, 16> inv{};
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first row of inv times the first column of the input gives the determinant, so no more
    // cofactors are needed.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Matrix4 r;
    // The cut-off is absolute: a uniform scale of 0.001 has determinant 1e-9 and is inverted,
    // while 0.00001 has 1e-15 and gets the identity that r still holds.
    if (std::fabs(det) < 1e-12f) return r;
    for (std::size_t i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

}  // namespace render
