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

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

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
    Quat inverse() const { return {w, -x, -y, -z}; }
    Quat operator*(Quat o) const;
    Vec3 operator*(Vec3 v) const;  // rotate v
    bool operator==(const Quat&) const = default;
};

float angle_between(Quat a, Quat b);  // degrees

// Colour with alpha, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

}  // namespace engine
