#include "platform/render/primitives.hpp"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Segments around the Y axis at each detail level; a sphere has half as many rings pole to
// pole. Far away a round shape covers a few pixels and 24 segments would only cost triangles.
constexpr int kSegmentsAt[kDetailLevels] = {24, 16, 12, 8};

// Corners counter-clockwise as seen from the side the quad faces.
void add_quad_indices(MeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                      std::uint16_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

MeshData box() {
    MeshData m;
    // Each face: normal, then two in-face axes whose cross product is the normal's opposite
    // (the corners are joined in the order that faces outward).
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : corners) {
            MeshVertex vx{};
            vx.px = 0.5f * (f.n[0] + c[0] * f.u[0] + c[1] * f.v[0]);
            vx.py = 0.5f * (f.n[1] + c[0] * f.u[1] + c[1] * f.v[1]);
            vx.pz = 0.5f * (f.n[2] + c[0] * f.u[2] + c[1] * f.v[2]);
            vx.nx = f.n[0];
            vx.ny = f.n[1];
            vx.nz = f.n[2];
            vx.u = (c[0] + 1) * 0.5f;
            vx.v = (c[1] + 1) * 0.5f;
            m.vertices.push_back(vx);
        }
        add_quad_indices(m, base, static_cast<std::uint16_t>(base + 3),
                         static_cast<std::uint16_t>(base + 2),
                         static_cast<std::uint16_t>(base + 1));
    }
    return m;
}

MeshData plane() {
    MeshData m;
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (auto& c : corners)
        m.vertices.push_back({c[0], 0, c[1], 0, 1, 0, c[0] + 0.5f, c[1] + 0.5f});
    add_quad_indices(m, 0, 3, 2, 1);
    return m;
}

// A surface of revolution around Y from a profile of (radius, y, normal radial, normal y)
// points, bottom to top.
struct ProfilePoint {
    float r, y, nr, ny;
};

void revolve(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    const auto base = static_cast<std::uint16_t>(m.vertices.size());
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const ProfilePoint& p = profile[i];
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::cos(a), sz = std::sin(a);
            m.vertices.push_back({p.r * cx, p.y, p.r * sz, p.nr * cx, p.ny, p.nr * sz,
                                  static_cast<float>(s) / static_cast<float>(segments),
                                  static_cast<float>(i) / static_cast<float>(profile.size() - 1)});
        }
    }
    // Next to a point on the axis (a pole, a cap's centre) half of each quad has no area:
    // only the other half is kept.
    const int row = segments + 1;
    for (std::size_t i = 0; i + 1 < profile.size(); ++i)
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<std::uint16_t>(base + static_cast<int>(i) * row + s);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + row + 1);
            const auto d = static_cast<std::uint16_t>(a + row);
            if (std::fabs(profile[i + 1].r) > 1e-6f) m.indices.insert(m.indices.end(), {a, d, c});
            if (std::fabs(profile[i].r) > 1e-6f) m.indices.insert(m.indices.end(), {a, c, b});
        }
}

// A flat disc at height y facing up (ny = 1) or down (ny = -1).
void cap(MeshData& m, float radius, float y, float ny, int segments) {
    std::vector<ProfilePoint> p;
    if (ny > 0)
        p = {{radius, y, 0, 1}, {0, y, 0, 1}};
    else
        p = {{0, y, 0, -1}, {radius, y, 0, -1}};
    revolve(m, p, segments);
}

MeshData sphere_like(float radius, float half_straight, int segments) {
    // Two hemispheres of `radius` pulled apart by a straight section 2 * half_straight long.
    const int rings = segments / 2;
    std::vector<ProfilePoint> p;
    for (int i = 0; i <= rings; ++i) {
        const float t = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(rings);
        const float c = std::cos(t), s = std::sin(t);
        const float offset = i < rings / 2 ? -half_straight : half_straight;
        if (half_straight > 0 && i == rings / 2) {
            p.push_back({radius * c, -half_straight + radius * s, c, s});
            p.push_back({radius * c, half_straight + radius * s, c, s});
            continue;
        }
        p.push_back({radius * c, offset + radius * s, c, s});
    }
    MeshData m;
    revolve(m, p, segments);
    return m;
}

MeshData cylinder(int segments) {
    MeshData m;
    revolve(m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, segments);
    cap(m, 0.5f, -1, -1, segments);
    cap(m, 0.5f, 1, 1, segments);
    return m;
}

MeshData cone(int segments) {
    MeshData m;
    // The side's normal leans up by the slope: radius 0.5 over height 1.
    const float len = std::sqrt(1.0f + 0.25f);
    revolve(m, {{0.5f, -0.5f, 1 / len, 0.5f / len}, {0, 0.5f, 1 / len, 0.5f / len}}, segments);
    cap(m, 0.5f, -0.5f, -1, segments);
    return m;
}

}  // namespace

int detail_levels(Primitive shape) {
    return shape == Primitive::Box || shape == Primitive::Plane ? 1 : kDetailLevels;
}

MeshData make_primitive(Primitive shape, int detail) {
    const int segments = kSegmentsAt[std::clamp(detail, 0, detail_levels(shape) - 1)];
    switch (shape) {
        case Primitive::Box:
            return box();
        case Primitive::Sphere:
            return sphere_like(0.5f, 0, segments);
        case Primitive::Capsule:
            return sphere_like(0.5f, 0.5f, segments);
        case Primitive::Cylinder:
            return cylinder(segments);
        case Primitive::Plane:
            return plane();
        case Primitive::Cone:
            return cone(segments);
    }
    return box();
}

float bounding_radius(const MeshData& mesh) {
    float r2 = 0;
    for (const MeshVertex& v : mesh.vertices)
        r2 = std::max(r2, v.px * v.px + v.py * v.py + v.pz * v.pz);
    return std::sqrt(r2);
}

float round_share(Primitive shape) {
    switch (shape) {
        case Primitive::Capsule:
            return 0.5f;  // radius 0.5 of a reach of 1
        case Primitive::Cylinder:
            return 0.5f / std::sqrt(1.25f);
        case Primitive::Cone:
            return 0.5f / std::sqrt(0.5f);
        default:
            return 1.0f;
    }
}

int detail_for(float pixel_radius) {
    // A polygon of n sides strays r * (1 - cos(pi / n)) from the circle of radius r: each level
    // is taken while that stays within half a pixel.
    if (pixel_radius > 26) return 0;
    if (pixel_radius > 14.5f) return 1;
    if (pixel_radius > 6.5f) return 2;
    return 3;
}

}  // namespace render
