#include "platform/shooter/motor.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/world.hpp"
#include "platform/physics/physics_world.hpp"

namespace shooter {

using engine::Vec3;

namespace {

constexpr float kSkin = 0.002f;        // left between the capsule and what it rests on
constexpr float kProbe = 0.06f;        // how far below the feet still counts as standing
constexpr int kResolvePasses = 3;      // push-out passes per step: corners need more than one
constexpr float kGroundedFall = 1.0f;  // downward speed kept while standing (holds it on ramps)
constexpr double kRestRecheck = 0.5;   // seconds a resting character goes without a full step

bool part_of(const engine::GameObject& self, const engine::GameObject* o) {
    for (; o; o = o->parent())
        if (o == &self) return true;
    return false;
}

Vec3 vmin(Vec3 a, Vec3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vec3 vmax(Vec3 a, Vec3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

}  // namespace

CharacterMotor::Capsule CharacterMotor::capsule_of(engine::GameObject& self) const {
    Capsule c;
    if (auto* col = self.get_component<physics::CapsuleCollider>()) {
        c.offset = col->center;
        c.radius = std::max(0.05f, col->radius);
        c.height = std::max(2 * c.radius, col->height);
    } else {
        c.offset = {0, c.height / 2, 0};
    }
    return c;
}

physics::Shape CharacterMotor::shape_at(const Capsule& c, Vec3 feet, float height) const {
    // The capsule keeps its bottom where the collider's is: a shorter one loses its top.
    const float bottom = c.offset.y - c.height / 2;
    const Vec3 base = feet + Vec3(c.offset.x, bottom, c.offset.z);
    const float half_core = std::max(0.0f, height / 2 - c.radius);
    const Vec3 mid = base + Vec3(0, height / 2, 0);
    return physics::RoundShape{mid - Vec3(0, half_core, 0), mid + Vec3(0, half_core, 0), c.radius};
}

void CharacterMotor::gather(engine::GameObject& self, Vec3 from, Vec3 to, const Capsule& c) {
    near_.clear();
    const float reach = c.radius + step_height + kProbe + 0.1f;
    const Vec3 lo = vmin(from, to) +
                    Vec3(c.offset.x - reach, c.offset.y - c.height / 2 - reach, c.offset.z - reach);
    const Vec3 hi = vmax(from, to) +
                    Vec3(c.offset.x + reach, c.offset.y + c.height / 2 + reach, c.offset.z + reach);
    // Bounds only: resolve() and the ground probe test each shape exactly anyway.
    physics_->overlap_bounds({lo, hi}, kMotorLayers, false, near_);
    near_.erase(
        std::remove_if(near_.begin(), near_.end(),
                       [&](physics::Collider* col) { return part_of(self, &col->game_object()); }),
        near_.end());
    near_bounds_.clear();
    for (physics::Collider* col : near_) near_bounds_.push_back(col->bounds());
}

namespace {

// The shape's bounds with a little room: a neighbour whose bounds lie outside cannot touch it,
// so the exact test is spared; the room keeps rounding from ever sparing one that touches.
physics::Aabb reach_of(const physics::Shape& shape) {
    const physics::Aabb b = physics::bounds(shape);
    const Vec3 room{1e-3f, 1e-3f, 1e-3f};
    return {b.min - room, b.max + room};
}

}  // namespace

Vec3 CharacterMotor::resolve(engine::GameObject& /*self*/, Vec3 feet, const Capsule& c) {
    const float ground_cos = std::cos(slope_limit * 3.14159265f / 180.0f);
    for (int pass = 0; pass < kResolvePasses; ++pass) {
        bool moved = false;
        for (std::size_t i = 0; i < near_.size(); ++i) {
            physics::Collider* col = near_[i];
            const physics::Shape me = shape_at(c, feet, c.height);
            if (!reach_of(me).overlaps(near_bounds_[i])) continue;
            const physics::Shape& other = col->world_shape();
            auto m = physics::collide(me, other);
            if (!m || m->depth <= 0) continue;
            const Vec3 out = m->normal * -1.0f;  // pushes the capsule clear
            const float depth = m->depth + kSkin;
            if (out.y >= ground_cos) {
                // Ground: lift straight up, so standing on a ramp does not slide down it.
                feet.y += m->depth / out.y;
                if (vertical_speed < 0) vertical_speed = 0;
                grounded_ = true;
                ground_ = &col->game_object();
                ground_at_ = col->game_object().transform().position();
            } else if (out.y < -0.5f) {
                feet = feet + out * depth;  // a ceiling: stop rising
                if (vertical_speed > 0) vertical_speed = 0;
            } else {
                // A wall, or ground too steep to stand on. A low ledge is stepped onto.
                const float top = physics::bounds(other).max.y;
                const float rise = top - feet.y;
                if (grounded_ && rise > 0 && rise <= step_height && out.y > -0.1f) {
                    feet.y = top + kSkin;
                } else {
                    Vec3 flat{out.x, 0, out.z};
                    const float len = flat.length();
                    if (len < 1e-4f) continue;
                    flat = flat / len;
                    feet = feet + flat * (depth / std::max(len, 0.2f));
                }
            }
            moved = true;
        }
        if (!moved) break;
    }
    return feet;
}

bool CharacterMotor::probe_ground(engine::GameObject& /*self*/, Vec3 feet, const Capsule& c) {
    const float ground_cos = std::cos(slope_limit * 3.14159265f / 180.0f);
    const physics::Shape probe = shape_at(c, feet - Vec3(0, kProbe, 0), c.height);
    const physics::Aabb reach = reach_of(probe);
    for (std::size_t i = 0; i < near_.size(); ++i) {
        physics::Collider* col = near_[i];
        if (!reach.overlaps(near_bounds_[i])) continue;
        auto m = physics::collide(probe, col->world_shape());
        if (!m || m->depth <= 0) continue;
        if (-m->normal.y >= ground_cos) {
            ground_ = &col->game_object();
            ground_at_ = col->game_object().transform().position();
            return true;
        }
    }
    return false;
}

void CharacterMotor::move(engine::GameObject& self, Vec3 walk, float dt) {
    if (!(dt > 0)) return;
    if (!physics_) {
        physics_ = &self.world().service<physics::PhysicsWorld>();
        // Room for a crowded corner up front: the lists never grow in the middle of a fight.
        near_.reserve(48);
        near_bounds_.reserve(48);
        near_at_.reserve(48);
    }
    engine::Transform& t = self.transform();
    Vec3 feet = t.position();

    // Standing still on ground that has not moved: nothing can change, and a level holds
    // dozens of characters doing just that.
    // Anything near it that moves (a lift, a door) may push it, so everything it touched at
    // the last full step must still be where it was; and it looks around again now and then.
    const double now = self.world().time().time;
    if (walk.sqr_length() == 0 && grounded_ && vertical_speed <= 0 && use_gravity && !reshaped_ &&
        self.transform().position() == rested_at_ && now - full_step_at_ < kRestRecheck &&
        unmoved_neighbours()) {
        if (engine::GameObject* g = ground_.get();
            g && g->active_in_hierarchy() && g->transform().position() == ground_at_)
            return;
    }
    full_step_at_ = now;
    reshaped_ = false;

    // Carried by what it stood on last frame (the lift moved before the characters).
    if (engine::GameObject* g = ground_.get(); g && g->active_in_hierarchy()) {
        const Vec3 now = g->transform().position();
        feet = feet + (now - ground_at_);
        ground_at_ = now;
    }

    if (use_gravity) {
        const float g = physics_->gravity().y;
        vertical_speed += g * dt;
        if (grounded_ && vertical_speed < -kGroundedFall) vertical_speed = -kGroundedFall;
    } else {
        vertical_speed = 0;
    }
    const Capsule c = capsule_of(self);
    const Vec3 total = walk + Vec3(0, vertical_speed * dt, 0);
    gather(self, feet, feet + total, c);

    const bool was_grounded = grounded_;
    grounded_ = was_grounded && vertical_speed <= 0;
    ground_.reset();
    const float length = total.length();
    const int steps = std::clamp(static_cast<int>(std::ceil(length / (c.radius * 0.5f))), 1, 64);
    const Vec3 each = total / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) feet = resolve(self, feet + each, c);
    if (vertical_speed <= 0 && probe_ground(self, feet, c))
        grounded_ = true;
    else if (!ground_)
        grounded_ = false;
    t.set_position(feet);
    rested_at_ = t.position();
    near_at_.clear();
    for (physics::Collider* col : near_)
        near_at_.push_back(col->game_object().transform().position());
}

bool CharacterMotor::unmoved_neighbours() const {
    if (near_at_.size() != near_.size()) return false;
    for (std::size_t i = 0; i < near_.size(); ++i) {
        physics::Collider* col = near_[i];
        if (!col || !col->is_active_and_enabled()) return false;
        if (col->game_object().transform().position() != near_at_[i]) return false;
    }
    return true;
}

bool CharacterMotor::jump(float speed) {
    if (!grounded_) return false;
    vertical_speed = speed;
    grounded_ = false;
    ground_.reset();
    return true;
}

bool CharacterMotor::fits(engine::GameObject& self, float height) const {
    if (!physics_) return true;
    const Capsule c = capsule_of(self);
    const physics::Shape s = shape_at(c, self.transform().position() + Vec3(0, 0.01f, 0), height);
    std::vector<physics::Collider*> hits;
    physics_->overlap(s, kMotorLayers, false, hits);
    for (physics::Collider* col : hits)
        if (!part_of(self, &col->game_object())) return false;
    return true;
}

}  // namespace shooter
