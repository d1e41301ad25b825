#pragma once
// World-space collision shapes and the exact tests between them. Two kinds cover every
// collider: a round shape (every point within `radius` of the segment a-b: a sphere when
// a == b, a capsule otherwise) and an oriented box. Keeping spheres and capsules one kind
// halves the number of pair tests and keeps the sphere a true special case of the capsule.

#include <optional>
#include <variant>

#include "platform/engine/math.hpp"

namespace physics {

using engine::Quat;
using engine::Vec3;

struct RoundShape {
    Vec3 a;
    Vec3 b;
    float radius = 0;
};

struct BoxShape {
    Vec3 center;
    Vec3 half_extents;  // along the box's own axes, never negative
    Quat rotation;
};

using Shape = std::variant<RoundShape, BoxShape>;

struct Aabb {
    Vec3 min;
    Vec3 max;
    bool overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
};

Aabb bounds(const Shape& s);

// How two shapes touch. `normal` is the unit direction that separates b from a (move b along
// +normal, or a along -normal, by `depth` and they just touch); `point` lies between them.
// A negative depth means they are apart by that much; see collide().
struct Manifold {
    Vec3 normal;
    float depth = 0;
    Vec3 point;
};

// Contact when the shapes are closer than `margin` (depth > -margin), else nothing. With a
// zero margin only shapes that really overlap touch.
std::optional<Manifold> collide(const Shape& a, const Shape& b, float margin = 0);

struct RayResult {
    float distance = 0;
    Vec3 point;
    Vec3 normal;  // outward surface normal at the hit
};

// Nearest entry of the ray into the shape within max_distance. The direction must be a unit
// vector. A ray that starts inside a shape does not hit it: casts from a camera inside the
// player's own capsule should see the world, not the capsule.
std::optional<RayResult> raycast(const Shape& s, Vec3 origin, Vec3 direction, float max_distance);

// The shape moved by `offset`.
Shape translated(const Shape& s, Vec3 offset);

// First touch of `moving` swept along the unit `direction` against `target` within
// max_distance: the distance travelled, the contact point and the target's surface normal
// there (pointing towards the mover). Shapes already touching at the start count as a hit at
// distance 0 only when the motion goes into the target; moving away or along its surface is
// free, so something resting on a floor can slide over it. The distance is found by
// conservative advancement and may fall short of the exact touch by up to 0.1 mm.
std::optional<RayResult> shape_cast(const Shape& moving, Vec3 direction, float max_distance,
                                    const Shape& target);

// Distance helpers the tests above are made of, exposed for reuse (queries, gizmos).
Vec3 closest_point_on_segment(Vec3 p, Vec3 a, Vec3 b);
bool contains(const Shape& s, Vec3 p);

}  // namespace physics
