/*
 * Rotation and matrix arithmetic too long to sit inline in the header. Rotations are built from
 * angles, axes or directions as quaternions, and are expected to be of unit length when they are
 * read back, blended or compared. Matrices are filled by column and follow the same left-handed,
 * +Z forward convention. The functions keep no state, and several degenerate inputs get a fixed
 * fallback instead of NaN.
 */
#include "platform/engine/math.hpp"

#include <algorithm>

namespace engine {

Quat Quat::angle_axis(float deg, Vec3 axis) {
    Vec3 a = axis.normalized();
    // Rotating a vector applies the quaternion on both sides, hence the half angle: 90 degrees
    // about up gives (0.707, 0, 0.707, 0), which turns +Z to +X.
    float h = deg * kDegToRad * 0.5f;
    float s = std::sin(h);
    return {std::cos(h), a.x * s, a.y * s, a.z * s};
}

Quat Quat::euler(Vec3 deg) {
    // The rightmost factor turns a vector first. to_euler() is derived from this exact order, so
    // the two must change together.
    return angle_axis(deg.y, Vec3::up()) * angle_axis(deg.x, Vec3::right()) *
           angle_axis(deg.z, Vec3::forward());
}

static float wrap360(float a) {
    // fmod keeps the sign, so -90 needs the added turn to become 270. A tiny negative such as
    // -0.0001 would then read 359.9999, which the last test snaps to 0.
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 359.9995f) a = 0;
    return a;
}

Vec3 Quat::to_euler() const {
    // Inverse of euler(): R = Ry * Rx * Rz.
    float sinx = 2.0f * (w * x - y * z);
    // Rounding can push the sine just past 1, where asin returns NaN.
    sinx = std::clamp(sinx, -1.0f, 1.0f);
    // asin covers only -90 to 90, so a steeper pitch comes back as an equivalent triple:
    // euler(100, 0, 0) reads as about (80, 180, 180).
    float ex = std::asin(sinx);
    float ey, ez;
    if (std::fabs(sinx) < 0.9999f) {
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {
        // Near a pitch of 90 or -90, yaw and roll turn about the same axis and cannot be told
        // apart. Roll is set to 0 and yaw takes the whole turn: euler(90, 30, 10) reads as about
        // (90, 20, 0).
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0;
    }
    return {wrap360(ex * kRadToDeg), wrap360(ey * kRadToDeg), wrap360(ez * kRadToDeg)};
}

Quat Quat::look_rotation(Vec3 dir, Vec3 up) {
    Vec3 f = dir.normalized();
    if (f.sqr_length() < 1e-12f) return identity();
    Vec3 r = cross(up, f);
    // A direction parallel to up leaves no sideways axis, so +Z stands in for up.
    if (r.sqr_length() < 1e-12f) r = cross(Vec3::forward(), f);
    r = r.normalized();
    // Rebuilt at right angles to both axes, so the up passed in need not be perpendicular to dir.
    Vec3 u = cross(f, r);
    // Rotation matrix columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    // The trace equals 4w² - 1. Each branch divides by s, four times the component it solves
    // first, and the tests pick one well away from zero. Looking along -Z gives a diagonal of -1,
    // 1, -1, so the third branch runs with s = 4 and yields (0, 0, 1, 0), a half turn about up.
    float tr = m00 + m11 + m22;
    Quat q;
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
    }
    return q;
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation; flipping b takes the shorter way round. At t = 1 the result
    // may therefore be -b, which operator== does not treat as equal to b.
    if (d < 0) {
        b = {-b.w, -b.x, -b.y, -b.z};
        d = -d;
    }
    // For nearly equal rotations sin(th) nears zero and the weights below lose precision, so a
    // straight blend, scaled back to unit length, replaces them.
    if (d > 0.9995f) {
        Quat r{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
               a.z + (b.z - a.z) * t};
        float n = std::sqrt(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z);
        return {r.w / n, r.x / n, r.y / n, r.z / n};
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb};
}

float angle_between(Quat a, Quat b) {
    // The absolute value treats q and -q as one rotation, which keeps the result within 0 to 180;
    // the min guards acos against rounding above 1.
    float d = std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRadToDeg;
}

Mat4 Mat4::perspective(float fov_y_deg, float aspect, float near_clip, float far_clip) {
    const float f = 1.0f / std::tan(fov_y_deg * kDegToRad * 0.5f);
    Mat4 o;
    o.m[0] = aspect != 0 ? f / aspect : f;
    o.m[5] = f;
    // After the divide by w = z, the near plane lands on -1 and the far plane on 1. With near 1
    // and far 3 the terms are 2 and -3: z = 1 gives -1, and z = 3 gives 3 / 3 = 1. The two planes
    // must differ.
    o.m[10] = (far_clip + near_clip) / (far_clip - near_clip);
    o.m[11] = 1;  // w = +z: the camera looks along +Z
    o.m[14] = -2 * far_clip * near_clip / (far_clip - near_clip);
    // Clears the 1 left by the identity, so that w is z alone.
    o.m[15] = 0;
    return o;
}

Mat4 Mat4::view(Vec3 position, Quat rotation) {
    // The inverse of a rotation and a move: the transposed rotation, then the moved-back origin.
    const Vec3 x = rotation * Vec3::right();
    const Vec3 y = rotation * Vec3::up();
    const Vec3 z = rotation * Vec3::forward();
    Mat4 o;
    o.m[0] = x.x;
    o.m[1] = y.x;
    o.m[2] = z.x;
    o.m[4] = x.y;
    o.m[5] = y.y;
    o.m[6] = z.y;
    o.m[8] = x.z;
    o.m[9] = y.z;
    o.m[10] = z.z;
    // The origin as seen from the camera: with no rotation and a position of (0, 0, -10), it lies
    // at (0, 0, 10), straight ahead.
    o.m[12] = -dot(x, position);
    o.m[13] = -dot(y, position);
    o.m[14] = -dot(z, position);
    return o;
}

Mat4 Mat4::inverse() const {
    // Cofactor expansion over 2 x 2 sub-determinants of the top and bottom row pairs.
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses the cofactors already computed for one line of the matrix, so the determinant costs
    // four products.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Compared with exact zero because small determinants can be legitimate: a uniform scale of
    // 0.001 gives about 1e-9 and still inverts.
    if (det == 0 || !std::isfinite(det)) return identity();
    Mat4 o;
    for (int i = 0; i < 16; ++i) o.m[i] = inv[i] / det;
    return o;
}

}  // namespace engine
