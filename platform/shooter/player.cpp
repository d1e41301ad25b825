// The player rig and the kit's one call into the mission layer.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/device/log.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/particles.hpp"
#include "platform/shooter/door.hpp"
#include "platform/shooter/kit_world.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/button.hpp"

namespace shooter {

// ---- MissionLink -----------------------------------------------------------------------------

void MissionLink::report_failure(std::string reason) {
    reason_ = std::move(reason);
    // The receiver first: it shows its panel while the game is still running, then the halt
    // holds whatever it shows.
    if (receiver_) receiver_->levelfail();
    world_.set_time_scale(0);
}

// ---- KitWorld --------------------------------------------------------------------------------

device::SoundPlacement KitWorld::hear(engine::Vec3 at, int priority) const {
    device::SoundPlacement out;
    out.priority = priority;
    const FPSPlayer* p = player();
    if (!p) return out;
    const engine::Transform& ear = p->camera ? p->camera->transform() : p->transform();
    Vec3 to = at - ear.position();
    const float d = to.length();
    out.gain = 1.0f / (1.0f + d / 10.0f);
    to.y = 0;
    Vec3 fwd = ear.forward();
    fwd.y = 0;
    if (to.sqr_length() > 1e-6f && fwd.sqr_length() > 1e-6f) {
        const Vec3 right = engine::cross(Vec3::up(), fwd.normalized());
        out.pan = engine::dot(to.normalized(), right);
    }
    return out;
}

// ---- FPSPlayer -------------------------------------------------------------------------------

void FPSPlayer::describe(engine::Describer<FPSPlayer>& d) {
    d.field("health", &FPSPlayer::health)
        .field("max_health", &FPSPlayer::max_health)
        .field("walk_speed", &FPSPlayer::walk_speed)
        .field("sprint_factor", &FPSPlayer::sprint_factor)
        .field("look_speed", &FPSPlayer::look_speed)
        .field("min_pitch", &FPSPlayer::min_pitch)
        .field("max_pitch", &FPSPlayer::max_pitch)
        .field("jump_speed", &FPSPlayer::jump_speed)
        .field("crouch_height", &FPSPlayer::crouch_height)
        .field("crouch_factor", &FPSPlayer::crouch_factor)
        .field("grenades", &FPSPlayer::grenades)
        .field("grenade_pool", &FPSPlayer::grenade_pool)
        .field("throw_speed", &FPSPlayer::throw_speed)
        .field("use_reach", &FPSPlayer::use_reach)
        .field("stride", &FPSPlayer::stride)
        .field("regen_rate", &FPSPlayer::regen_rate)
        .field("regen_delay", &FPSPlayer::regen_delay)
        .field("camera", &FPSPlayer::camera);
}

void FPSPlayer::awake() {
    if (max_health > 0 && health > max_health) health = max_health;
}

void FPSPlayer::on_enable() {
    world().service<KitWorld>().add_player(this);
}

void FPSPlayer::on_disable() {
    if (auto* kit = world().find_service<KitWorld>()) kit->remove_player(this);
}

PlayerWeapons* FPSPlayer::weapons() const {
    if (!weapons_) weapons_ = game_object().get_component_in_children<PlayerWeapons>(true);
    return weapons_.get();
}

void FPSPlayer::apply_damage(float amount, GameObject* source) {
    if (restarting_ || dead() || !(amount > 0)) return;
    health = std::max(0.0f, health - amount);
    last_hit_ = world().time().time;
    last_damage_from_ = source ? source->transform().position() : transform().position();
    if (health > 0) return;
    // Set before reporting: the receiver may look at the rig, and a second hit in the same
    // frame must not report again.
    restarting_ = true;
    world().service<MissionLink>().report_failure(kReasonKilled);
}

void FPSPlayer::late_update() {
    const float dt = static_cast<float>(world().time().delta_time);
    // Halted (pause, level end) or dead: nothing the player does counts, and presses made
    // meanwhile must not fire once play resumes.
    if (!restarting_ && !dead() && world().time_scale() > 0) {
        // The shot goes where the view was when this frame's assisted fire looked along it, so
        // the view turns after it: turned first, a shot meant for an enemy could hit a
        // bystander the turn swept onto.
        walk(dt);
        use_weapons();
        look();
        if (regen_rate > 0 && health < max_health && world().time().time - last_hit_ >= regen_delay)
            health = std::min(max_health, health + regen_rate * dt);
    }
    input.fire_press = false;
    input.reload_press = false;
    input.jump_press = false;
    input.grenade_press = false;
    input.use_press = false;
    input.select_next = false;
    input.select_prev = false;
    input.select_weapon = -1;
}

void FPSPlayer::walk(float dt) {
    engine::Transform& t = transform();

    // Walk in the rig's own horizontal plane, whatever way the camera is pitched.
    Vec3 fwd = t.forward();
    fwd.y = 0;
    fwd = fwd.normalized();
    Vec3 right = engine::cross(Vec3::up(), fwd);
    Vec3 step = right * input.move_x + fwd * input.move_y;
    if (step.sqr_length() > 1) step = step.normalized();  // diagonals are no faster
    crouch(input.crouch_hold);
    const float pace = crouched_ ? crouch_factor : input.sprint_hold ? sprint_factor : 1.0f;
    if (input.jump_press && !crouched_) motor_.jump(jump_speed);
    if (input.grenade_press) throw_grenade();
    if (input.use_press) use_facing();
    moving_ = step.sqr_length() > 0.01f;
    const Vec3 walk = step * (walk_speed * pace * dt);
    const Vec3 before = t.position();
    motor_.move(game_object(), walk, dt);
    // What the legs covered: not more than asked (a lift carries without steps), not more than
    // done (a wall stops the feet).
    Vec3 done = t.position() - before;
    done.y = 0;
    footsteps(std::min(done.length(), walk.length()));
}

void FPSPlayer::look() {
    engine::Transform& t = transform();
    if (input.look_x != 0)
        t.set_rotation(engine::Quat::angle_axis(input.look_x * look_speed, Vec3::up()) *
                       t.rotation());

    if (!camera) {
        warned_camera_("FPSPlayer \"" + game_object().name() +
                       "\": no camera object set; looking up and down is off");
        return;
    }
    if (camera != camera_based_on_) {
        camera_base_ = camera->transform().local_rotation();
        camera_based_on_ = camera;
        pitch_ = 0;
    }
    const float lo = std::min(min_pitch, max_pitch), hi = std::max(min_pitch, max_pitch);
    const float next = std::clamp(pitch_ - input.look_y * look_speed, lo, hi);
    // A blast close by jolts the view for a moment; the aim comes back to where it was.
    const auto* fx = world().find_service<render::Effects>();
    const float shake = fx ? fx->shake_at(camera->transform().position()) : 0.0f;
    if (next != pitch_ || input.look_y != 0 || shake > 0 || shaken_) {
        pitch_ = next;
        const auto t = static_cast<float>(world().time().time);
        const float kick = 2.5f * shake;  // degrees at full strength
        camera->transform().set_local_rotation(
            camera_base_ * engine::Quat::euler(pitch_ + kick * std::sin(t * 71.0f),
                                               kick * std::sin(t * 53.0f + 1.3f), 0));
        shaken_ = shake > 0;
    }
}

void FPSPlayer::footsteps(float walked) {
    // One step a stride on the ground: a sprint covers strides faster, a crouch slower, and
    // standing or flying through the air makes none. Setting off, the first step comes half a
    // stride in.
    if (!motor_.grounded() || walked < 1e-4f) {
        if (motor_.grounded()) walked_ = stride * 0.5f;
        return;
    }
    walked_ += walked;
    if (!(stride > 0) || walked_ < stride) return;
    walked_ = std::fmod(walked_, stride);
    if (world().has_device()) world().device().audio().play_sound("footstep");
}

void FPSPlayer::crouch(bool down) {
    auto* col = game_object().get_component<physics::CapsuleCollider>();
    if (!col || down == crouched_) return;
    if (stand_height_ < 0) {
        stand_height_ = col->height;
        if (camera) stand_camera_y_ = camera->transform().local_position().y;
    }
    // Standing up needs the headroom for it.
    if (!down && !motor_.fits(game_object(), stand_height_)) return;
    const float height = down ? std::min(crouch_height, stand_height_) : stand_height_;
    const float bottom = col->center.y - col->height / 2;
    col->height = height;
    col->center.y = bottom + height / 2;
    if (camera) {
        Vec3 p = camera->transform().local_position();
        p.y = stand_camera_y_ - (stand_height_ - height);
        camera->transform().set_local_position(p);
    }
    crouched_ = down;
    motor_.reshaped();
}

void FPSPlayer::use_weapons() {
    PlayerWeapons* pw = weapons();
    if (!pw) return;
    if (input.select_weapon >= 0)
        pw->select(input.select_weapon);
    else if (input.select_next)
        pw->select_next(+1);
    else if (input.select_prev)
        pw->select_next(-1);
    // Ownership can change after the rig started (the shop's stored purchases); draw as soon as
    // something is owned.
    Weapon* w = pw->drawn();
    if (!w && pw->draw_first_owned()) w = pw->drawn();
    zoom(input.zoom_hold && w && w->zoom_fov > 0);
    if (w) w->trigger(input, &game_object());
}

void FPSPlayer::zoom(bool on) {
    auto* cam = camera ? camera->get_component<engine::Camera>() : nullptr;
    if (!cam) return;
    if (base_fov_ < 0) base_fov_ = cam->field_of_view;
    const PlayerWeapons* pw = weapons();
    const Weapon* w = pw ? pw->drawn() : nullptr;
    cam->field_of_view = on && w ? w->zoom_fov : base_fov_;
}

void FPSPlayer::throw_grenade() {
    if (grenades <= 0 || !camera) return;
    ObjectPool* pool = ObjectPool::instance;
    if (!pool || &pool->world() != &world()) return;
    const engine::Transform& cam = camera->transform();
    GameObject* g =
        pool->spawn(grenade_pool, cam.position() + cam.forward() * 0.6f, cam.rotation());
    if (!g) return;
    --grenades;
    if (auto* body = g->get_component<physics::Rigidbody>())
        body->velocity = (cam.forward() + Vec3(0, 0.25f, 0)).normalized() * throw_speed;
}

const char* FPSPlayer::use_verb_in_view() const {
    if (!camera) return nullptr;
    const engine::Transform& cam = camera->transform();
    const physics::LayerMask mask =
        physics::kDefaultRaycastLayers & ~physics::LayerMask::of(physics::layer::kPlayer);
    auto h = world().service<physics::PhysicsWorld>().raycast(cam.position(), cam.forward(),
                                                              use_reach, mask, true);
    if (!h || !h->object) return nullptr;
    if (auto* u = h->object->get_component_in_parent<Usable>()) return u->use_verb();
    if (auto* b = h->object->get_component_in_parent<ui::Button>(); b && b->interactable)
        return "Use";
    return nullptr;
}

void FPSPlayer::use_facing() {
    if (!camera) return;
    const engine::Transform& cam = camera->transform();
    const physics::LayerMask mask =
        physics::kDefaultRaycastLayers & ~physics::LayerMask::of(physics::layer::kPlayer);
    auto h = world().service<physics::PhysicsWorld>().raycast(cam.position(), cam.forward(),
                                                              use_reach, mask, true);
    if (!h || !h->object) return;
    // A door or a lever answers for itself; anything else that can be used carries a button,
    // and scene data says what pressing it does.
    if (auto* u = h->object->get_component_in_parent<Usable>(); u && u->use(&game_object())) return;
    if (auto* b = h->object->get_component_in_parent<ui::Button>()) b->click();
}

}  // namespace shooter
