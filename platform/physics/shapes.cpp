#include "platform/physics/shapes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace physics {

using engine::cross;
using engine::dot;

namespace {

constexpr float kEps = 1e-12f;
// Fallback direction for shapes whose centres coincide: pushing up is what a game expects
// from something spawned inside the floor.
constexpr Vec3 kFallbackNormal{0, 1, 0};

float component(Vec3 v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

Vec3 axis_vector(int i, float s) {
    return i == 0 ? Vec3{s, 0, 0} : (i == 1 ? Vec3{0, s, 0} : Vec3{0, 0, s});
}

Vec3 clamp3(Vec3 p, Vec3 h) {
    return {std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y), std::clamp(p.z, -h.z, h.z)};
}

std::array<Vec3, 3> box_axes(const BoxShape& b) {
    return {b.rotation * Vec3::right(), b.rotation * Vec3::up(), b.rotation * Vec3::forward()};
}

Vec3 to_local(const BoxShape& b, Vec3 p) {
    return b.rotation.inverse() * (p - b.center);
}
Vec3 to_world(const BoxShape& b, Vec3 p) {
    return b.center + b.rotation * p;
}

// Signed distance from a point in box space to the box: negative inside.
float box_sdf(Vec3 p, Vec3 h) {
    Vec3 q = abs3(p) - h;
    Vec3 out{std::max(q.x, 0.0f), std::max(q.y, 0.0f), std::max(q.z, 0.0f)};
    return out.length() + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
}

// Outward direction of steepest distance increase at a box-space point.
Vec3 box_sdf_normal(Vec3 p, Vec3 h) {
    Vec3 q = abs3(p) - h;
    if (q.x > 0 || q.y > 0 || q.z > 0) {
        Vec3 n = (p - clamp3(p, h)).normalized();
        if (n.sqr_length() > 0) return n;
    }
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (component(q, i) > component(q, k)) k = i;
    return axis_vector(k, component(p, k) < 0 ? -1.0f : 1.0f);
}

void closest_between_segments(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3& c1, Vec3& c2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
    float s = 0, t = 0;
    if (a <= kEps && e <= kEps) {
        s = t = 0;
    } else if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = dot(d1, d2);
            float denom = a * e - b * b;
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

std::optional<Manifold> round_round(const RoundShape& a, const RoundShape& b, float margin) {
    Vec3 ca, cb;
    closest_between_segments(a.a, a.b, b.a, b.b, ca, cb);
    Vec3 d = cb - ca;
    float dist = d.length();
    float depth = a.radius + b.radius - dist;
    if (depth <= -margin) return std::nullopt;
    Vec3 n = dist > 1e-6f ? d / dist : kFallbackNormal;
    return Manifold{n, depth, ca + n * (a.radius - depth * 0.5f)};
}

// Normal points from the box to the round shape.
std::optional<Manifold> box_round(const BoxShape& box, const RoundShape& r, float margin) {
    const Vec3 h = box.half_extents;
    const Vec3 la = to_local(box, r.a);
    const Vec3 lb = r.b == r.a ? la : to_local(box, r.b);  // a sphere: one point
    Vec3 p = la;
    if ((lb - la).sqr_length() > kEps) {
        // The signed distance to a convex set is convex along a line, so the deepest point of
        // the segment is found by bracketing. The distance changes at most as fast as the
        // point moves, so a slope test at each end settles the common case (a capsule standing
        // on its end) in four evaluations, and the search stops at 0.01 mm.
        const float len = (lb - la).length();
        auto at = [&](float t) { return la + (lb - la) * t; };
        auto f = [&](float t) { return box_sdf(at(t), h); };
        const float probe = std::min(1e-5f / len, 0.5f);
        if (f(probe) >= f(0)) {
            p = la;
        } else if (f(1 - probe) >= f(1)) {
            p = lb;
        } else {
            constexpr float kGolden = 0.618034f;
            float lo = 0, hi = 1;
            float x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
            float f1 = f(x1), f2 = f(x2);
            for (int i = 0; i < 64 && (hi - lo) * len > 1e-5f; ++i) {
                if (f1 <= f2) {  // the minimum is left of x2
                    hi = x2;
                    x2 = x1;
                    f2 = f1;
                    x1 = hi - kGolden * (hi - lo);
                    f1 = f(x1);
                } else {
                    lo = x1;
                    x1 = x2;
                    f1 = f2;
                    x2 = lo + kGolden * (hi - lo);
                    f2 = f(x2);
                }
            }
            p = at((lo + hi) * 0.5f);
        }
    }
    float sd = box_sdf(p, h);
    float depth = r.radius - sd;
    if (depth <= -margin) return std::nullopt;
    Vec3 nl = box_sdf_normal(p, h);
    Vec3 surface = to_world(box, p - nl * sd);
    Vec3 n = box.rotation * nl;
    return Manifold{n, depth, surface - n * (depth * 0.5f)};
}

std::optional<Manifold> box_box(const BoxShape& a, const BoxShape& b, float margin) {
    auto ua = box_axes(a), ub = box_axes(b);
    Vec3 d = b.center - a.center;
    float best = std::numeric_limits<float>::infinity();
    Vec3 best_axis = kFallbackNormal;
    auto test = [&](Vec3 axis, bool edge) {
        float len = axis.length();
        if (len < 1e-6f) return true;  // parallel edges: the face axes already cover it
        axis = axis / len;
        float ra = std::fabs(dot(axis, ua[0])) * a.half_extents.x +
                   std::fabs(dot(axis, ua[1])) * a.half_extents.y +
                   std::fabs(dot(axis, ua[2])) * a.half_extents.z;
        float rb = std::fabs(dot(axis, ub[0])) * b.half_extents.x +
                   std::fabs(dot(axis, ub[1])) * b.half_extents.y +
                   std::fabs(dot(axis, ub[2])) * b.half_extents.z;
        float s = dot(d, axis);
        float overlap = ra + rb - std::fabs(s);
        if (overlap <= -margin) return false;
        // Face normals win ties with edge normals: resting boxes then push straight up instead
        // of sliding along an edge direction that is only numerically shorter.
        if (edge ? overlap + 1e-4f < best : overlap < best) {
            best = overlap;
            best_axis = s < 0 ? -axis : axis;
        }
        return true;
    };
    for (int i = 0; i < 3; ++i)
        if (!test(ua[i], false)) return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if (!test(ub[i], false)) return std::nullopt;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(cross(ua[i], ub[j]), true)) return std::nullopt;
    Vec3 on_a = to_world(a, clamp3(to_local(a, b.center), a.half_extents));
    Vec3 on_b = to_world(b, clamp3(to_local(b, on_a), b.half_extents));
    return Manifold{best_axis, best, (on_a + on_b) * 0.5f};
}

std::optional<RayResult> ray_sphere(Vec3 c, float r, Vec3 o, Vec3 d, float max_distance) {
    Vec3 oc = o - c;
    float b = dot(oc, d);
    float cc = dot(oc, oc) - r * r;
    if (cc < 0) return std::nullopt;  // starts inside
    float disc = b * b - cc;
    if (disc < 0 || b > 0) return std::nullopt;
    float t = std::max(-b - std::sqrt(disc), 0.0f);
    if (t > max_distance) return std::nullopt;
    Vec3 p = o + d * t;
    Vec3 n = (p - c).normalized();
    return RayResult{t, p, n.sqr_length() > 0 ? n : -d};
}

std::optional<RayResult> ray_capsule(const RoundShape& s, Vec3 o, Vec3 d, float max_distance) {
    if ((o - closest_point_on_segment(o, s.a, s.b)).sqr_length() < s.radius * s.radius)
        return std::nullopt;
    // A capsule is the union of a finite cylinder and two end spheres; from outside, the ray's
    // first entry into a union is the earliest entry into any part.
    float best = std::numeric_limits<float>::infinity();
    for (Vec3 c : {s.a, s.b})
        if (auto h = ray_sphere(c, s.radius, o, d, max_distance))
            best = std::min(best, h->distance);
    Vec3 ba = s.b - s.a;
    float len = ba.length();
    Vec3 u = ba / len;
    Vec3 oa = o - s.a;
    Vec3 dp = d - u * dot(d, u);
    Vec3 op = oa - u * dot(oa, u);
    float A = dot(dp, dp);
    if (A > kEps) {
        float B = dot(op, dp);
        float C = dot(op, op) - s.radius * s.radius;
        float disc = B * B - A * C;
        if (disc >= 0) {
            float t = (-B - std::sqrt(disc)) / A;
            float y = dot(oa + d * t, u);
            if (t >= 0 && y >= 0 && y <= len) best = std::min(best, t);
        }
    }
    if (std::isinf(best) || best > max_distance) return std::nullopt;
    Vec3 p = o + d * best;
    Vec3 n = (p - closest_point_on_segment(p, s.a, s.b)).normalized();
    return RayResult{best, p, n.sqr_length() > 0 ? n : -d};
}

std::optional<RayResult> ray_box(const BoxShape& box, Vec3 o, Vec3 d, float max_distance) {
    Vec3 lo = to_local(box, o);
    Vec3 ld = box.rotation.inverse() * d;
    float tmin = -std::numeric_limits<float>::infinity();
    float tmax = std::numeric_limits<float>::infinity();
    int enter_axis = -1;
    float enter_sign = 0;
    for (int i = 0; i < 3; ++i) {
        float oi = component(lo, i), di = component(ld, i), hi = component(box.half_extents, i);
        if (std::fabs(di) < 1e-9f) {
            if (oi < -hi || oi > hi) return std::nullopt;
            continue;
        }
        float t1 = (-hi - oi) / di, t2 = (hi - oi) / di;
        float sign = -1;  // entering through the -hi face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            enter_axis = i;
            enter_sign = sign;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    // Starting inside (or on a face and leaving) is not a hit, matching the round shapes.
    if (enter_axis < 0 || tmin < 0 || tmin > max_distance) return std::nullopt;
    return RayResult{tmin, o + d * tmin, box.rotation * axis_vector(enter_axis, enter_sign)};
}

}  // namespace

Vec3 closest_point_on_segment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float l2 = dot(ab, ab);
    if (l2 <= kEps) return a;
    return a + ab * std::clamp(dot(p - a, ab) / l2, 0.0f, 1.0f);
}

bool contains(const Shape& s, Vec3 p) {
    if (auto* r = std::get_if<RoundShape>(&s))
        return (p - closest_point_on_segment(p, r->a, r->b)).sqr_length() <= r->radius * r->radius;
    const auto& b = std::get<BoxShape>(s);
    Vec3 q = abs3(to_local(b, p));
    return q.x <= b.half_extents.x && q.y <= b.half_extents.y && q.z <= b.half_extents.z;
}

Aabb bounds(const Shape& s) {
    if (auto* r = std::get_if<RoundShape>(&s)) {
        Vec3 lo{std::min(r->a.x, r->b.x), std::min(r->a.y, r->b.y), std::min(r->a.z, r->b.z)};
        Vec3 hi{std::max(r->a.x, r->b.x), std::max(r->a.y, r->b.y), std::max(r->a.z, r->b.z)};
        Vec3 rad{r->radius, r->radius, r->radius};
        return {lo - rad, hi + rad};
    }
    const auto& b = std::get<BoxShape>(s);
    auto ax = box_axes(b);
    Vec3 e = abs3(ax[0]) * b.half_extents.x + abs3(ax[1]) * b.half_extents.y +
             abs3(ax[2]) * b.half_extents.z;
    return {b.center - e, b.center + e};
}

std::optional<Manifold> collide(const Shape& a, const Shape& b, float margin) {
    auto flip = [](std::optional<Manifold> m) {
        if (m) m->normal = -m->normal;
        return m;
    };
    const auto* ra = std::get_if<RoundShape>(&a);
    const auto* rb = std::get_if<RoundShape>(&b);
    if (ra && rb) return round_round(*ra, *rb, margin);
    if (rb) return box_round(std::get<BoxShape>(a), *rb, margin);
    if (ra) return flip(box_round(std::get<BoxShape>(b), *ra, margin));
    return box_box(std::get<BoxShape>(a), std::get<BoxShape>(b), margin);
}

Shape translated(const Shape& s, Vec3 offset) {
    if (auto* r = std::get_if<RoundShape>(&s))
        return RoundShape{r->a + offset, r->b + offset, r->radius};
    const auto& b = std::get<BoxShape>(s);
    return BoxShape{b.center + offset, b.half_extents, b.rotation};
}

std::optional<RayResult> shape_cast(const Shape& moving, Vec3 direction, float max_distance,
                                    const Shape& target) {
    if (!(max_distance >= 0)) return std::nullopt;
    // The mover's bounds must overlap the target's somewhere along the way: the slab test of
    // the two boxes gives the stretch [enter, leave] where a touch is possible at all, which
    // also ends the search for a cast that passes the target by.
    const Aabb mb = bounds(moving), tb = bounds(target);
    float enter = 0, leave = max_distance;
    for (int i = 0; i < 3; ++i) {
        const float d = component(direction, i);
        const float lo = component(tb.min, i) - component(mb.max, i);
        const float hi = component(tb.max, i) - component(mb.min, i);
        if (std::fabs(d) < 1e-9f) {
            if (lo > 0 || hi < 0) return std::nullopt;
            continue;
        }
        float t1 = lo / d, t2 = hi / d;
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (!(enter <= leave)) return std::nullopt;
    }
    // Each step moves by the separation, which the mover cannot cover without touching; the
    // separation of two boxes is the largest gap along their separating axes, a lower bound,
    // so the advance never passes through the target.
    constexpr float kTouch = 1e-4f;
    constexpr int kMaxSteps = 64;
    constexpr float kFar = std::numeric_limits<float>::max();
    float t = enter;
    for (int step = 0; step < kMaxSteps && t <= leave; ++step) {
        auto m = collide(target, translated(moving, direction * t), kFar);
        if (!m) return std::nullopt;
        const float gap = -m->depth;
        if (gap <= kTouch) {
            if (t == 0 && dot(direction, m->normal) >= 0) return std::nullopt;  // leaving
            return RayResult{t, m->point, m->normal};
        }
        t += gap;
    }
    return std::nullopt;
}

std::optional<RayResult> raycast(const Shape& s, Vec3 origin, Vec3 direction, float max_distance) {
    if (auto* r = std::get_if<RoundShape>(&s)) {
        if ((r->b - r->a).sqr_length() <= kEps)
            return ray_sphere(r->a, r->radius, origin, direction, max_distance);
        return ray_capsule(*r, origin, direction, max_distance);
    }
    const auto& box = std::get<BoxShape>(s);
    // Most boxes of a level are nowhere near the ray: its enclosing sphere rejects them cheaply.
    const Vec3 oc = box.center - origin;
    const float along = dot(oc, direction);
    const float reach = box.half_extents.length();
    if (along < -reach || along - reach > max_distance ||
        oc.sqr_length() - along * along > reach * reach)
        return std::nullopt;
    return ray_box(box, origin, direction, max_distance);
}

}  // namespace physics
