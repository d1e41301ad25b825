#pragma once
// Small vector and rotation types for transforms, physics and tweens. Angles in the public
// API are degrees (as scene data writes them); quaternions carry rotations internally.

#include <cmath>

namespace engine {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqr_length() const { return x * x + y * y + z * z; }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-8f ? *this / l : zero();
    }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}
inline bool near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    return (a - b).sqr_length() <= eps * eps;
}
inline Vec3 abs3(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
// The part of a vector along the ground (y dropped): headings and walking distances.
constexpr Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
constexpr float kPi = 3.14159265358979323846f;
constexpr float degrees(float radians) {
    return radians * 180.0f / kPi;
}

struct Quat {
    float w = 1, x = 0, y = 0, z = 0;

    static constexpr Quat identity() { return {}; }
    // Euler angles in degrees, applied z, then x, then y (roll, pitch, yaw), the usual order for
    // a y-up, left-handed scene.
    static Quat euler(Vec3 deg);
    static Quat euler(float x, float y, float z) { return euler({x, y, z}); }
    static Quat angle_axis(float deg, Vec3 axis);
    // Rotation whose forward (+z) looks along dir, keeping up as close to up as possible.
    static Quat look_rotation(Vec3 dir, Vec3 up = Vec3::up());
    static Quat slerp(Quat a, Quat b, float t);

    Vec3 to_euler() const;  // degrees, each in [0, 360)
    constexpr Quat inverse() const { return {w, -x, -y, -z}; }
    // Products and rotations run many times per frame for every transform: inline, so the
    // compiler keeps the four lanes in registers across a chain of them.
    constexpr Quat operator*(Quat o) const {
        return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
    }
    constexpr Vec3 operator*(Vec3 v) const {  // rotate v
        const Vec3 q{x, y, z};
        const Vec3 t = cross(q, v) * 2.0f;
        return v + t * w + cross(q, t);
    }
    bool operator==(const Quat&) const = default;
};

float angle_between(Quat a, Quat b);  // degrees

// 4 x 4 matrix for affine and projective transforms, stored by columns (m[column * 4 + row]),
// the layout graphics APIs take as is. Points are columns: world = M * local. The engine is
// left-handed with +Y up and +Z forward, so a camera looks along +Z of its world matrix.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Mat4 identity() { return {}; }
    // Scale first, then rotate, then move: the local-to-parent matrix of a transform.
    static constexpr Mat4 trs(Vec3 t, Quat r, Vec3 s) {
        const float xx = r.x * r.x, yy = r.y * r.y, zz = r.z * r.z;
        const float xy = r.x * r.y, xz = r.x * r.z, yz = r.y * r.z;
        const float wx = r.w * r.x, wy = r.w * r.y, wz = r.w * r.z;
        Mat4 o;
        o.m[0] = (1 - 2 * (yy + zz)) * s.x;
        o.m[1] = 2 * (xy + wz) * s.x;
        o.m[2] = 2 * (xz - wy) * s.x;
        o.m[3] = 0;
        o.m[4] = 2 * (xy - wz) * s.y;
        o.m[5] = (1 - 2 * (xx + zz)) * s.y;
        o.m[6] = 2 * (yz + wx) * s.y;
        o.m[7] = 0;
        o.m[8] = 2 * (xz + wy) * s.z;
        o.m[9] = 2 * (yz - wx) * s.z;
        o.m[10] = (1 - 2 * (xx + yy)) * s.z;
        o.m[11] = 0;
        o.m[12] = t.x;
        o.m[13] = t.y;
        o.m[14] = t.z;
        o.m[15] = 1;
        return o;
    }
    // Left-handed perspective projection looking along +Z, depth mapped to [-1, 1].
    static Mat4 perspective(float fov_y_deg, float aspect, float near_clip, float far_clip);
    // World to camera space for a camera at this pose; a camera's scale does not change what
    // it sees, so only position and rotation count.
    static Mat4 view(Vec3 position, Quat rotation);

    constexpr float operator()(int row, int column) const { return m[column * 4 + row]; }
    constexpr Mat4 operator*(const Mat4& b) const {
        Mat4 o;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                o.m[c * 4 + r] = m[r] * b.m[c * 4] + m[4 + r] * b.m[c * 4 + 1] +
                                 m[8 + r] * b.m[c * 4 + 2] + m[12 + r] * b.m[c * 4 + 3];
        return o;
    }
    constexpr Vec3 transform_point(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    constexpr Vec3 transform_direction(Vec3 d) const {  // no translation
        return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
                m[2] * d.x + m[6] * d.y + m[10] * d.z};
    }
    constexpr Vec3 translation() const { return {m[12], m[13], m[14]}; }
    // General inverse; the identity when the matrix is singular (a scale of zero somewhere).
    Mat4 inverse() const;
    bool operator==(const Mat4&) const = default;
};

// Colour with alpha, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

}  // namespace engine
