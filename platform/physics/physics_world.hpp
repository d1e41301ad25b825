#pragma once
// Physics for one world: rigid bodies, contacts, trigger and collision events, ray casts and
// overlap queries.
//
// Our own module rather than a physics library: a mobile shooter needs box, sphere and capsule
// overlap, ray casts and simple rigid bodies, which a few hundred lines cover. Owning them
// keeps results deterministic (same inputs, same contacts, same order of events on every
// device), adds no dependency to the build, and lets contacts be delivered at a fixed point of
// our frame loop: the Physics phase, before start and update. bench/physics measures it beside
// Bullet on the same scenes.
//
// Colliders are found through two bounding-volume trees (aabb_tree.hpp): one for scenery
// (solid, no body), one for bodies' colliders and triggers. Scenery never meets scenery, so
// the pair search starts only from the second tree, and pairs whose tree boxes overlap are
// kept from step to step; ray casts, shape casts and overlaps walk both trees. Colliders that
// join wait until the next step or query, which places them all at once: a level of n
// colliders loads in O(n), and one joining a loaded level costs O(log n), as does leaving.
//
// The Physics hook steps at a fixed 60 Hz of scaled time, so a body moves the same at any
// frame rate: each frame runs as many whole steps as the frame's scaled time adds up to (at
// most four; the rest of a slower frame is dropped), and each step:
//   1. integrates every body (gravity, forces, drag) over 1/60 s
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
#include <memory>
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

struct BroadphaseProxy;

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

    // Every collider whose shape overlaps `shape` (world space), each once, in the order they
    // joined. Replaces the contents of `out`, so one vector can serve every call.
    void overlap(const Shape& shape, LayerMask mask, bool hit_triggers,
                 std::vector<Collider*>& out) const;
    // Every collider whose bounds (the world-aligned box around its shape) overlap `box`, each
    // once, in the order they joined: more than overlap() finds, for a caller that tests the
    // shapes exactly itself, at the cost of no exact test.
    void overlap_bounds(const Aabb& box, LayerMask mask, bool hit_triggers,
                        std::vector<Collider*>& out) const;
    // `shape` moved from its pose along `direction` (any length but zero) up to max_distance:
    // the first collider it touches, with the distance travelled, the contact point and the
    // collider's surface normal there. Colliders it already touches count at distance 0 when
    // the motion goes into them and not at all when it leaves or slides along them; see
    // physics::shape_cast(). Equal distances go to the collider that joined first.
    std::optional<RaycastHit> shape_cast(const Shape& shape, Vec3 direction, float max_distance,
                                         LayerMask mask = kDefaultRaycastLayers,
                                         bool hit_triggers = false) const;

    // Live colliders, in the order they joined. Valid until the next collider joins or leaves.
    const std::vector<Collider*>& colliders() const;
    // Pairs found touching in the last step (triggers included).
    std::size_t contact_count() const;

    // Queries find colliders through a tree of their bounds, which the physics step and the
    // first query of each frame bring up to date; a collider game code moved since then by
    // less than 0.15 m is still found. Call this after teleporting colliders when a query of
    // the same frame must see them at their new place.
    void sync_poses() { sync(); }

    // Called by the components' on_enable and on_disable; see the top of this file for costs.
    void add(Collider* c);
    void remove(Collider* c);
    void add(Rigidbody* b);
    void remove(Rigidbody* b);

  private:
    struct State;

    void step();
    void sync() const;
    void sync_if_stale() const;
    void measure(std::uint32_t slot) const;
    static bool unchanged(const BroadphaseProxy& p, std::uint32_t body_epoch);
    void integrate(float dt);
    void find_pairs();
    void resolve();
    bool bodies_nested() const;
    void remember_and_deliver();
    Rigidbody* body_of(const Collider& c) const;
    void compact_bodies();
    static bool passes(const Collider& c, LayerMask mask, bool hit_triggers);
    RaycastHit hit_on(Collider& c, const RayResult& r) const;

    engine::World& world_;
    int hook_ = 0;
    Vec3 gravity_{0, -9.81f, 0};
    // Broadphase, registered colliders and bodies, and the step's reusable buffers.
    std::unique_ptr<State> state_;
};

}  // namespace physics
