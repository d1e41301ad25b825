#pragma once
// Collider components. Each describes its shape in the object's own space; the world-space
// shape follows the object's position, rotation and lossy scale. It is derived again only
// when the transform's version or the collider's own fields changed since it was last asked
// for: most of a level stands still, and queries ask for the same shapes many times a frame.
// A collider takes part in contacts and queries only while it is active and enabled: it joins
// its world's PhysicsWorld in on_enable and leaves it in on_disable.

#include <array>
#include <cstdint>

#include "platform/engine/component.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/physics/shapes.hpp"

namespace physics {

class Rigidbody;

class Collider : public engine::Component {
  public:
    Vec3 center;              // offset in the object's space
    bool is_trigger = false;  // reports overlaps, never pushes

    const Shape& world_shape() const;
    Aabb bounds() const { return physics::bounds(world_shape()); }
    // Changes each time world_shape() derives the shape again.
    std::uint32_t shape_generation() const { return shape_generation_; }

    // Nearest live rigid body on this object or an ancestor: the body this collider moves with.
    Rigidbody* attached_rigidbody() const;

    void on_enable() override;
    void on_disable() override;

    // Set by PhysicsWorld on every registration, so a collider enabled again is a new contact
    // partner (and a recycled address can never look like an old one).
    std::uint64_t contact_serial() const { return serial_; }

  protected:
    // The collider's own fields that shape it, for telling whether they changed.
    using Inputs = std::array<float, 8>;
    virtual Inputs inputs() const = 0;
    virtual Shape derive_world_shape() const = 0;

  private:
    friend class PhysicsWorld;
    std::uint64_t serial_ = 0;
    std::uint32_t proxy_ = UINT32_MAX;  // slot in the PhysicsWorld while registered
    mutable Shape shape_;
    mutable Inputs shape_inputs_{};
    mutable std::uint32_t shape_version_ = 0;
    mutable std::uint32_t shape_generation_ = 0;
    mutable bool shape_known_ = false;
};

class BoxCollider final : public Collider {
  public:
    Vec3 size = Vec3::one();

    static void describe(engine::Describer<BoxCollider>& d) {
        d.field("center", &BoxCollider::center)
            .field("size", &BoxCollider::size)
            .field("is_trigger", &BoxCollider::is_trigger);
    }

  private:
    Inputs inputs() const override;
    Shape derive_world_shape() const override;
};

class SphereCollider final : public Collider {
  public:
    float radius = 0.5f;

    static void describe(engine::Describer<SphereCollider>& d) {
        d.field("center", &SphereCollider::center)
            .field("radius", &SphereCollider::radius)
            .field("is_trigger", &SphereCollider::is_trigger);
    }

  private:
    Inputs inputs() const override;
    Shape derive_world_shape() const override;
};

enum class Axis { X = 0, Y = 1, Z = 2 };

class CapsuleCollider final : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    Axis direction = Axis::Y;

    static void describe(engine::Describer<CapsuleCollider>& d) {
        d.field("center", &CapsuleCollider::center)
            .field("radius", &CapsuleCollider::radius)
            .field("height", &CapsuleCollider::height)
            .field("direction", &CapsuleCollider::direction, {{"X", 0}, {"Y", 1}, {"Z", 2}})
            .field("is_trigger", &CapsuleCollider::is_trigger);
    }

  private:
    Inputs inputs() const override;
    Shape derive_world_shape() const override;
};

}  // namespace physics
