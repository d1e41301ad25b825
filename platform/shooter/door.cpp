/*
 * Moves a panel between a recorded shut pose and an open one, and lets a lever drive such a panel.
 * Opening and closing set the goal in open_; update then steps amount_ towards 1 or 0 and rebuilds
 * the pose from the shut one, so no error builds up. For a door not usable by hand, the navigation
 * grid is told to refresh at two moments: when update brings it fully open, and as soon as it is
 * told to close.
 */
#include "platform/shooter/door.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/shooter/kit_world.hpp"
#include "platform/shooter/nav_grid.hpp"
#include "platform/shooter/shooter.hpp"

namespace shooter {

namespace {
void play(engine::World& w, const char* sound) {
    if (w.has_device()) w.device().audio().play_sound(sound);
}
}  // namespace

// ---- Door ------------------------------------------------------------------------------------

void Door::describe(engine::Describer<Door>& d) {
    d.field("open_angle", &Door::open_angle)
        .field("slide", &Door::slide)
        .field("swing_time", &Door::swing_time)
        .field("usable", &Door::usable)
        .field("start_open", &Door::start_open);
    d.method("open", &Door::open).method("close", &Door::close).method("toggle", &Door::toggle);
}

// The shut pose has to be recorded before start_open moves the panel, or the open pose would be
// taken for the shut one.
void Door::awake() {
    shut_rotation_ = transform().local_rotation();
    shut_position_ = transform().local_position();
    posed_ = true;
    if (start_open) {
        open_ = true;
        amount_ = 1;
        set_pose();
    }
}

void Door::on_enable() {
    world().service<KitWorld>().add_door(this);
}

void Door::on_disable() {
    if (auto* kit = world().find_service<KitWorld>()) kit->remove_door(this);
}

// Taken from the panel's current world bounds, so the result moves with the door. The collider is
// looked up again whenever the weak reference is empty.
Vec3 Door::centre() const {
    // The panel is the door's first collider; without one, the hinge itself.
    if (!panel_) panel_ = game_object().get_component_in_children<physics::Collider>();
    if (const physics::Collider* c = panel_.get()) {
        const physics::Aabb b = c->bounds();
        return (b.min + b.max) * 0.5f;
    }
    return transform().position();
}

void Door::set_pose() {
    if (!posed_) return;
    if (slide != 0) {
        transform().set_local_position(shut_position_ +
                                       shut_rotation_ * (Vec3::right() * (slide * amount_)));
    } else {
        transform().set_local_rotation(
            shut_rotation_ * engine::Quat::angle_axis(side_ * open_angle * amount_, Vec3::up()));
    }
}

void Door::update() {
    const float dt = static_cast<float>(world().time().delta_time);
    const float target = open_ ? 1.0f : 0.0f;
    if (!(dt > 0) || amount_ == target) return;
    const bool blocked_before = blocks_way();
    // With swing_time 0.6 and a dt of 0.15 the step is 0.25, four updates from shut to open; a
    // swing_time of zero or less gets there in one.
    const float step = swing_time > 0 ? dt / swing_time : 1.0f;
    amount_ = open_ ? std::min(1.0f, amount_ + step) : std::max(0.0f, amount_ - step);
    set_pose();
    // Only opening can differ here, on the update that brings amount_ to 1: a closing door already
    // counted as blocking before the step.
    if (blocked_before != blocks_way()) changed();
}

void Door::changed() {
    // A gate is a wall on the grid until it stands fully open.
    if (usable) return;
    if (NavGrid* nav = world().service<KitWorld>().nav()) nav->refresh_gates();
}

void Door::open_from(Vec3 from) {
    if (open_) return;
    // The side is chosen only from fully shut. A panel caught half closed keeps side_, or its pose
    // would jump across the doorway.
    if (slide == 0 && amount_ <= 0) {
        // Swing away from whoever opens it: of the two ways, the one whose panel ends up
        // farther from them.
        const GameObject* parent = game_object().parent();
        const engine::Quat base =
            (parent ? parent->transform().rotation() : engine::Quat::identity()) * shut_rotation_;
        const Vec3 hinge = transform().position();
        const Vec3 half = (centre() - hinge);
        // The minimum of 0.3 keeps the two ends apart when the centre lies on the hinge, as it
        // does without a collider.
        const float reach = std::max(0.3f, std::sqrt(half.x * half.x + half.z * half.z));
        auto end = [&](float s) {
            return hinge + base * engine::Quat::angle_axis(s * open_angle, Vec3::up()) *
                               (Vec3::right() * reach);
        };
        auto flat_dist = [&](Vec3 p) {
            const Vec3 d = p - from;
            return d.x * d.x + d.z * d.z;
        };
        side_ = flat_dist(end(1)) >= flat_dist(end(-1)) ? 1.0f : -1.0f;
    }
    open_ = true;
    play(world(), "door");
}

void Door::open() {
    const FPSPlayer* p = world().service<KitWorld>().player();
    open_from(p ? p->transform().position() : transform().position());
}

void Door::close() {
    if (!open_) return;
    // Cleared before changed() runs, because the grid's refresh asks blocks_way(), which reads
    // open_.
    open_ = false;
    play(world(), "door");
    if (!usable) changed();  // closing: a wall again from the first moment
}

void Door::toggle() {
    open_ ? close() : open();
}

bool Door::use(GameObject* user) {
    if (!usable) return false;
    if (open_)
        close();
    else
        open_from(user ? user->transform().position() : transform().position());
    return true;
}

// ---- Lever -----------------------------------------------------------------------------------

void Lever::describe(engine::Describer<Lever>& d) {
    d.field("gate", &Lever::gate)
        .field("handle", &Lever::handle)
        .field("throw_angle", &Lever::throw_angle);
    d.method("pull", &Lever::pull);
}

bool Lever::use(GameObject* /*user*/) {
    pull();
    return true;
}

// The handle turns relative to its current rotation: with a throw_angle of 70, one pull adds -70
// and the next +70 brings it back. pulled_ alone picks open or close, whatever state the gate is
// in.
void Lever::pull() {
    pulled_ = !pulled_;
    if (handle) {
        const float a = pulled_ ? -throw_angle : throw_angle;
        handle->transform().set_local_rotation(handle->transform().local_rotation() *
                                               engine::Quat::angle_axis(a, Vec3::right()));
    }
    play(world(), "click");
    if (!gate) return;
    if (pulled_)
        gate->open();
    else
        gate->close();
}

}  // namespace shooter
