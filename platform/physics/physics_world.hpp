#pragma once
// Physics for one world: rigid bodies, contacts, trigger and collision events, ray casts and
// overlap queries.
//
// Our own module rather than a physics library: a mobile shooter needs box, sphere and capsule
// overlap, ray casts and simple rigid bodies, which a few hundred lines cover. Owning them
// keeps results deterministic (same inputs, same contacts, same order of events on every
// device), adds no dependency to the build, and lets contacts be delivered at a fixed point of
// our frame loop: the Physics phase, before start and update.
//
// Each frame with a non-zero scaled delta time, the Physics hook:
//   1. integrates every body (gravity, forces, drag) on the scaled delta time
//   2. finds overlapping collider pairs
//   3. pushes bodies out of solid colliders and cancels their velocity into the surface
//   4. delivers one ENTER event per pair that was not touching in the previous step:
//      on_trigger_enter when either collider is a trigger, on_collision_enter when neither is
//      and at least one has a rigid body; both objects' live components receive it.
// At time scale 0 nothing moves and no events arrive; contacts resume where they were.
//
// Contact seen by a receiving component: `other` and `other_collider` are the other side,
// `normal` points from the other collider towards the receiver, `relative_velocity` is the
// receiver's velocity minus the other's.

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/math.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/rigidbody.hpp"

namespace engine {
class World;
}

namespace physics {

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    engine::GameObject* object = nullptr;
    int layer = 0;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body, if any
};

class PhysicsWorld {
  public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    explicit PhysicsWorld(engine::World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity() const { return gravity_; }
    void set_gravity(Vec3 g) { gravity_ = g; }

    // Nearest hit along the ray. A zero direction hits nothing; other directions need not be
    // unit length. Colliders the ray starts inside are not hit.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance = kInfinity,
                                      LayerMask mask = kDefaultRaycastLayers,
                                      bool hit_triggers = false) const;
    // From the main camera's position along its forward axis; nothing without a main camera.
    std::optional<RaycastHit> raycast_from_main_camera(
        LayerMask mask = kDefaultRaycastLayers) const;
    // Objects with a collider touching the sphere, each once, in the order their colliders
    // joined.
    std::vector<engine::GameObject*> overlap_sphere(Vec3 center, float radius,
                                                    LayerMask mask = kAllLayers,
                                                    bool hit_triggers = false) const;

    // Brute-force stand-ins until the broadphase lands (platform/physics/queries_fallback.cpp).
    // Colliders touching the shape, in the order they joined, appended to `out`.
    void overlap(const Shape& shape, LayerMask mask, bool hit_triggers,
                 std::vector<Collider*>& out) const;
    // First collider the shape meets when swept along the direction (need not be unit length)
    // for at most max_distance; colliders it starts in are not hit.
    std::optional<RaycastHit> shape_cast(const Shape& shape, Vec3 direction, float max_distance,
                                         LayerMask mask = kDefaultRaycastLayers,
                                         bool hit_triggers = false) const;

    // Live colliders, in the order they joined.
    const std::vector<Collider*>& colliders() const { return colliders_; }
    // Pairs found touching in the last step (triggers included).
    std::size_t contact_count() const { return touching_.size(); }

    // Called by the components' on_enable and on_disable.
    void add(Collider* c);
    void remove(Collider* c);
    void add(Rigidbody* b);
    void remove(Rigidbody* b);

  private:
    struct Proxy;
    struct Pair;

    void step();
    void integrate(float dt);
    void find_pairs(std::vector<Proxy>& proxies, std::vector<Pair>& pairs) const;
    void resolve(std::vector<Pair>& pairs, const std::vector<Proxy>& proxies);
    void deliver(const std::vector<Pair>& fresh, const std::vector<Proxy>& proxies);

    engine::World& world_;
    int hook_ = 0;
    Vec3 gravity_{0, -9.81f, 0};
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::uint64_t next_serial_ = 1;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> touching_;  // sorted serial pairs
};

}  // namespace physics
