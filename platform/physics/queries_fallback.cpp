// Shape queries by testing every live collider: correct, and quick enough for the few hundred
// colliders of one level. The broadphase replaces this file.

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.hpp"

namespace physics {

namespace {

// Null and inactive entries are dropped first, so the trigger and layer tests read only enabled
// colliders.
bool usable(const Collider* c, LayerMask mask, bool hit_triggers) {
    if (!c || !c->is_active_and_enabled()) return false;
    if (c->is_trigger && !hit_triggers) return false;
    return mask.contains(c->game_object().layer());
}

Shape moved(const Shape& s, Vec3 by) {
    if (const auto* r = std::get_if<RoundShape>(&s))
        return RoundShape{r->a + by, r->b + by, r->radius};
    const auto& b = std::get<BoxShape>(s);
    return BoxShape{b.center + by, b.half_extents, b.rotation};
}

// For a box this is a half extent: one 0.2 thick gives 0.1, just as a sphere of that width gives
// its radius.
float smallest_extent(const Shape& s) {
    if (const auto* r = std::get_if<RoundShape>(&s)) return r->radius;
    const auto& b = std::get<BoxShape>(s);
    return std::min({b.half_extents.x, b.half_extents.y, b.half_extents.z});
}

}  // namespace

void PhysicsWorld::overlap(const Shape& shape, LayerMask mask, bool hit_triggers,
                           std::vector<Collider*>& out) const {
    const Aabb box = bounds(shape);
    for (Collider* c : colliders_) {
        if (!usable(c, mask, hit_triggers)) continue;
        const Shape other = c->world_shape();
        if (!box.overlaps(bounds(other))) continue;
        if (collide(shape, other)) out.push_back(c);
    }
}

std::optional<RaycastHit> PhysicsWorld::shape_cast(const Shape& shape, Vec3 direction,
                                                   float max_distance, LayerMask mask,
                                                   bool hit_triggers) const {
    const float len = direction.length();
    // The negated comparisons reject NaN along with zero and negative values, so the division
    // below has a positive length.
    if (!(len > 0) || !(max_distance > 0)) return std::nullopt;
    const Vec3 dir = direction / len;
    // The march needs a finite end, so an infinite distance is searched only up to 1000.
    const float reach = std::isfinite(max_distance) ? max_distance : 1000.0f;
    // March in steps of half the shape's thinnest extent, so nothing thicker than that is
    // stepped over; then halve the last step to find the first touching distance.
    const float step = std::max(0.01f, smallest_extent(shape) * 0.5f);
    // The motion is a straight translation, so a box around the start and end bounds encloses
    // every pose between them.
    Aabb sweep = bounds(shape);
    const Aabb end = bounds(moved(shape, dir * reach));
    sweep.min = {std::min(sweep.min.x, end.min.x), std::min(sweep.min.y, end.min.y),
                 std::min(sweep.min.z, end.min.z)};
    sweep.max = {std::max(sweep.max.x, end.max.x), std::max(sweep.max.y, end.max.y),
                 std::max(sweep.max.z, end.max.z)};
    std::optional<RaycastHit> best;
    for (Collider* c : colliders_) {
        if (!usable(c, mask, hit_triggers)) continue;
        const Shape other = c->world_shape();
        if (!sweep.overlaps(bounds(other)) || collide(shape, other)) continue;
        // lo is the last distance found clear and hi the first found touching; hi stays -1 when
        // the march meets nothing.
        float lo = 0, hi = -1;
        // The bound runs one step past reach and the distance is clamped, so the end pose itself
        // is tested: reach 1 with step 0.3 samples 0.3, 0.6, 0.9 and 1.
        for (float d = step; d < reach + step; d += step) {
            const float at = std::min(d, reach);
            if (collide(moved(shape, dir * at), other)) {
                hi = at;
                break;
            }
            lo = at;
            if (at >= reach) break;
        }
        if (hi < 0 || (best && lo >= best->distance)) continue;
        // Twelve halvings shrink the bracket 4096 times, from 0.25 to about 0.00006, while lo
        // stays clear and hi stays touching.
        for (int i = 0; i < 12; ++i) {
            const float mid = (lo + hi) * 0.5f;
            (collide(moved(shape, dir * mid), other) ? hi : lo) = mid;
        }
        RaycastHit h;
        h.distance = lo;
        h.collider = c;
        h.object = &c->game_object();
        h.layer = h.object->layer();
        h.rigidbody = c->attached_rigidbody();
        // Contact is taken at hi because at lo the shapes are still apart and collide returns
        // nothing.
        if (auto m = collide(moved(shape, dir * hi), other)) {
            h.point = m->point;
            h.normal = m->normal * -1.0f;  // facing back toward the swept shape
        }
        best = h;
    }
    return best;
}

}  // namespace physics
