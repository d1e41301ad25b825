#pragma once
// Collider components. Each describes its shape in the object's own space; the world-space
// shape follows the object's position, rotation and lossy scale. It is derived again only
// when the transform's version or the collider's own fields changed since it was last asked
// for: most of a level stands still, and queries ask for the same shapes many times a frame.
// A collider takes part in contacts and queries only while it is active and enabled: it joins
// its world's PhysicsWorld in on_enable and leaves it in on_disable.

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/physics/shapes.hpp"

namespace physics {

class Rigidbody;

class Collider : public engine::Component {
  public:
    Vec3 center;              // offset in the object's space
    bool is_trigger = false;  // reports overlaps, never pushes

    // Inline: the check that nothing changed runs for every collider on every sync and for
    // every candidate of every query, and is almost always true.
    const Shape& world_shape() const {
        if (shape_known_ && game_object().transform().version() == shape_version_ &&
            same_inputs(current_inputs()))
            return shape_;
        return derive_and_keep();
    }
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
    using Inputs = std::array<float, 6>;
    enum class Kind : std::uint8_t { Box, Sphere, Capsule };
    explicit Collider(Kind kind) : kind_(kind) {}
    virtual Shape derive_world_shape() const = 0;

  private:
    friend class PhysicsWorld;
    // Read by the inline check, kept beside `center` and `is_trigger`: together they mostly
    // share one cache line, and the sync reads them for every collider every frame.
    Kind kind_;
    mutable bool shape_known_ = false;
    mutable bool inputs_have_nan_ = false;  // then they never equal themselves
    mutable std::uint32_t shape_version_ = 0;
    mutable Inputs shape_inputs_{};
    mutable std::uint32_t shape_generation_ = 0;
    std::uint32_t proxy_ = UINT32_MAX;  // slot in the PhysicsWorld while registered
    std::uint64_t serial_ = 0;
    mutable Shape shape_;

    // The fields of the concrete type; a switch rather than a virtual call, so it inlines.
    Inputs current_inputs() const;
    bool same_inputs(const Inputs& now) const;
    const Shape& derive_and_keep() const;
};

class BoxCollider final : public Collider {
  public:
    BoxCollider() : Collider(Kind::Box) {}
    Vec3 size = Vec3::one();

    static void describe(engine::Describer<BoxCollider>& d) {
        d.field("center", &BoxCollider::center)
            .field("size", &BoxCollider::size)
            .field("is_trigger", &BoxCollider::is_trigger);
    }

  private:
    friend class Collider;
    Inputs inputs() const;
    Shape derive_world_shape() const override;
};

class SphereCollider final : public Collider {
  public:
    SphereCollider() : Collider(Kind::Sphere) {}
    float radius = 0.5f;

    static void describe(engine::Describer<SphereCollider>& d) {
        d.field("center", &SphereCollider::center)
            .field("radius", &SphereCollider::radius)
            .field("is_trigger", &SphereCollider::is_trigger);
    }

  private:
    friend class Collider;
    Inputs inputs() const;
    Shape derive_world_shape() const override;
};

enum class Axis { X = 0, Y = 1, Z = 2 };

class CapsuleCollider final : public Collider {
  public:
    CapsuleCollider() : Collider(Kind::Capsule) {}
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
    friend class Collider;
    Inputs inputs() const;
    Shape derive_world_shape() const override;
};

inline Collider::Inputs BoxCollider::inputs() const {
    return {center.x, center.y, center.z, size.x, size.y, size.z};
}

inline Collider::Inputs SphereCollider::inputs() const {
    return {center.x, center.y, center.z, radius, 0, 0};
}

inline Collider::Inputs CapsuleCollider::inputs() const {
    return {center.x, center.y, center.z, radius, height, static_cast<float>(direction)};
}

inline Collider::Inputs Collider::current_inputs() const {
    switch (kind_) {
        case Kind::Box:
            return static_cast<const BoxCollider*>(this)->inputs();
        case Kind::Sphere:
            return static_cast<const SphereCollider*>(this)->inputs();
        case Kind::Capsule:
            break;
    }
    return static_cast<const CapsuleCollider*>(this)->inputs();
}

// Equal as numbers. Comparing the bytes first answers the usual case in two vector compares
// rather than six compare-and-branch pairs; it agrees with comparing numbers whenever the kept
// inputs hold no NaN, and differing bytes (0 against -0) fall back to the numbers.
inline bool Collider::same_inputs(const Inputs& now) const {
    if (!inputs_have_nan_ && std::memcmp(now.data(), shape_inputs_.data(), sizeof(Inputs)) == 0)
        return true;
    return now == shape_inputs_;
}

}  // namespace physics
