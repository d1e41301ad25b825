/*
 * Turns the colliders' local fields into world-space shapes and ties their PhysicsWorld membership
 * to being enabled. When the kept shape is out of date, derive_and_keep() calls the concrete
 * type's derive_world_shape() and records the state it came from. Spheres and capsules share
 * RoundShape, a segment with a radius, whose ends coincide for a sphere.
 */
#include "platform/physics/colliders.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace physics {

namespace {

float max3(Vec3 v) {
    return std::max(v.x, std::max(v.y, v.z));
}

}  // namespace

Rigidbody* Collider::attached_rigidbody() const {
    // Asked for every collider on every step: walk the components without building lists.
    for (engine::GameObject* o = &game_object(); o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* b = dynamic_cast<Rigidbody*>(c.get()); b && b->is_active_and_enabled())
                return b;
    return nullptr;
}

void Collider::on_enable() {
    world().service<PhysicsWorld>().add(this);
}

void Collider::on_disable() {
    if (auto* p = world().find_service<PhysicsWorld>()) p->remove(this);
}

const Shape& Collider::derive_and_keep() const {
    shape_ = derive_world_shape();
    shape_inputs_ = current_inputs();
    // A NaN here makes same_inputs() skip its byte comparison, so the shape is derived again on
    // every request.
    inputs_have_nan_ = std::any_of(shape_inputs_.begin(), shape_inputs_.end(),
                                   [](float v) { return std::isnan(v); });
    // Read after deriving: deriving reads the pose, which leaves the transform current.
    shape_version_ = game_object().transform().version();
    shape_known_ = true;
    ++shape_generation_;
    return shape_;
}

Shape BoxCollider::derive_world_shape() const {
    const auto& t = transform();
    // The absolute value keeps half extents non-negative under a mirroring scale: size 2 at scale
    // -3 gives 3.
    return BoxShape{t.transform_point(center), abs3(engine::scale(t.lossy_scale(), size)) * 0.5f,
                    t.rotation()};
}

Shape SphereCollider::derive_world_shape() const {
    const auto& t = transform();
    Vec3 c = t.transform_point(center);
    // A sphere stays a sphere: the largest scale axis wins, so it never shrinks out of view.
    return RoundShape{c, c, std::fabs(radius) * max3(abs3(t.lossy_scale()))};
}

Shape CapsuleCollider::derive_world_shape() const {
    const auto& t = transform();
    Vec3 s = abs3(t.lossy_scale());
    const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    const float scales[3] = {s.x, s.y, s.z};
    // An out-of-range direction would otherwise index past both arrays.
    const int k = std::clamp(static_cast<int>(direction), 0, 2);
    const float along = scales[k];
    const float across = std::max(scales[(k + 1) % 3], scales[(k + 2) % 3]);
    const Vec3 axis = axes[k];
    float r = std::fabs(radius) * across;
    // Height includes the caps: at unit scale, height 2 and radius 0.5 give 1 - 0.5 = 0.5. Heights
    // below the diameter clamp to 0, leaving a sphere.
    float half_segment = std::max(std::fabs(height) * along * 0.5f - r, 0.0f);
    Vec3 c = t.transform_point(center);
    Vec3 d = t.rotation() * axis * half_segment;
    return RoundShape{c - d, c + d, r};
}

}  // namespace physics
