// Enemy characters and civilians.

#include <algorithm>
#include <string>

#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/shooter/kit_world.hpp"
#include "platform/shooter/shooter.hpp"

namespace shooter {

namespace {

constexpr double kTimeSlack = 1e-6;

// What blocks a character's view: walls and props, the player, civilians. Other enemies do
// not (a squad would otherwise hide the player from everyone behind its front man), nor do
// spent shells rolling about.
constexpr physics::LayerMask kSightMask = physics::kDefaultRaycastLayers &
                                          ~physics::LayerMask::of(physics::layer::kEnemy) &
                                          ~physics::LayerMask::of(physics::layer::kShell);

// The sight ray runs a little past the point it aims at, so a camera sitting inside the
// rig's own collider still finds that collider.
constexpr float kSightOvershoot = 1.0f;

void disable_colliders(GameObject& o) {
    for (const auto& c : o.components())
        if (auto* col = dynamic_cast<physics::Collider*>(c.get())) col->set_enabled(false);
    for (GameObject* child : o.children()) disable_colliders(*child);
}

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

// ---- EnemyAI ---------------------------------------------------------------------------------

void EnemyAI::describe(engine::Describer<EnemyAI>& d) {
    d.field("health", &EnemyAI::health)
        .field("sight_range", &EnemyAI::sight_range)
        .field("attack_range", &EnemyAI::attack_range)
        .field("move_speed", &EnemyAI::move_speed)
        .field("fire_interval", &EnemyAI::fire_interval)
        .field("hit_chance", &EnemyAI::hit_chance)
        .field("damage", &EnemyAI::damage)
        .field("eye_height", &EnemyAI::eye_height)
        .field("think_interval", &EnemyAI::think_interval);
}

void EnemyAI::awake() {
    kit_ = &world().service<KitWorld>();
}

void EnemyAI::start() {
    // Spread the first look over one think interval, so a level's enemies cast their sight
    // rays in different frames from then on.
    next_think_ = world().time().time + std::max(0.0f, think_interval) * kit_->next_stagger();
}

void EnemyAI::apply_damage(float amount, GameObject* /*source*/) {
    if (dead() || !(amount > 0)) return;
    health -= amount;
    if (health <= 0) die();
}

void EnemyAI::die() {
    state_ = State::Dead;
    sees_player_ = false;
    GameObject& o = game_object();
    // Out of the group now, not at the end of the frame: the group's enemy count reads its
    // children, and the level may be won by this very shot.
    o.set_parent(nullptr, true);
    disable_colliders(o);
    world().destroy(&o);
}

bool EnemyAI::line_of_sight(const FPSPlayer& player, Vec3 eye, Vec3 target) const {
    const Vec3 to = target - eye;
    const float len = to.length();
    auto& physics = world().service<physics::PhysicsWorld>();
    auto h = physics.raycast(eye, to, len + kSightOvershoot, kSightMask);
    return h && h->object && h->object->get_component_in_parent<FPSPlayer>() == &player;
}

void EnemyAI::face(Vec3 flat_direction) {
    if (flat_direction.sqr_length() > 1e-8f)
        transform().set_rotation(engine::Quat::look_rotation(flat_direction));
}

void EnemyAI::update() {
    if (state_ == State::Dead) return;
    if (health <= 0) {  // set to zero by other code
        die();
        return;
    }
    const auto& time = world().time();
    const float dt = static_cast<float>(time.delta_time);
    if (dt <= 0) return;  // halted: nobody moves, looks or shoots
    const double now = time.time;

    FPSPlayer* player = kit_->player();
    if (!player || player->dead()) {
        sees_player_ = false;
        state_ = State::Idle;
        return;
    }
    const Vec3 feet = transform().position();
    const Vec3 eye = feet + Vec3(0, eye_height, 0);
    const Vec3 target =
        player->camera ? player->camera->transform().position() : player->transform().position();
    const bool in_range = (target - eye).sqr_length() <= sight_range * sight_range;

    if (now + kTimeSlack >= next_think_) {
        next_think_ = now + std::max(0.0f, think_interval);
        sees_player_ = in_range && line_of_sight(*player, eye, target);
    }
    if (!sees_player_ || !in_range) {
        state_ = State::Idle;
        return;
    }

    const Vec3 ahead = flat(target - feet);
    face(ahead);
    const float reach = (target - eye).length();
    if (reach > attack_range) {
        state_ = State::Approach;
        const float len = ahead.length();
        const float step = std::min(std::max(0.0f, move_speed) * dt, len);
        if (len > 1e-6f) transform().translate(ahead * (step / len));
        return;
    }

    if (state_ != State::Shoot)
        next_shot_ = std::max(next_shot_, now + std::max(0.0f, fire_interval));
    state_ = State::Shoot;
    if (now + kTimeSlack < next_shot_) return;
    next_shot_ = now + std::max(0.0f, fire_interval);
    if (hit_chance > 0 && (hit_chance >= 1 || kit_->random().value() < hit_chance))
        player->apply_damage(damage, &game_object());
}

// ---- Civilian --------------------------------------------------------------------------------

void Civilian::describe(engine::Describer<Civilian>& d) {
    d.field("walk_speed", &Civilian::walk_speed).field("path", &Civilian::path);
}

void Civilian::awake() {
    if (!game_object().compare_tag(kCivilTag))
        device::log("Civilian \"" + game_object().name() + "\": object is not tagged \"" +
                    kCivilTag + "\"; shooting it will not fail the mission");
}

void Civilian::update() {
    if (path.empty()) return;
    const float dt = static_cast<float>(world().time().delta_time);
    if (dt <= 0) return;
    if (next_ >= path.size()) next_ = 0;
    engine::Transform& t = transform();
    const Vec3 to = path[next_] - t.position();
    const float len = to.length();
    const float step = std::max(0.0f, walk_speed) * dt;
    const Vec3 ahead = flat(to);
    if (ahead.sqr_length() > 1e-8f) t.set_rotation(engine::Quat::look_rotation(ahead));
    if (len <= step) {
        t.set_position(path[next_]);
        next_ = (next_ + 1) % path.size();
    } else {
        t.translate(to * (step / len));
    }
}

}  // namespace shooter
