// Weapons: the trigger, the magazine and the shot, and the rack of weapons the rig carries.

#include <algorithm>
#include <string>

#include "platform/device/log.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/world.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/scene_components.hpp"
#include "platform/shooter/kit_world.hpp"
#include "platform/shooter/shooter.hpp"

namespace shooter {

namespace {

// The virtual clock's 1/60 s steps do not add up to round tenths exactly; without slack a
// 0.1 s cadence would slip a frame now and then.
constexpr double kCadenceSlack = 1e-6;

// Sideways and upward speed of an ejected casing, in the weapon's own axes.
constexpr float kShellSideSpeed = 1.5f;
constexpr float kShellUpSpeed = 1.0f;

// Seconds the muzzle flash and the tracer stay on after a shot.
constexpr double kEffectTime = 0.05;

// Bullets pass through the rig that fires them.
constexpr physics::LayerMask kShotMask =
    physics::kDefaultRaycastLayers & ~physics::LayerMask::of(physics::layer::kPlayer);
// The level's own surfaces, under any character, for marks left on them.
constexpr physics::LayerMask kGroundMask = physics::LayerMask::of(physics::layer::kDefault);

}  // namespace

// ---- Weapon ----------------------------------------------------------------------------------

void Weapon::describe(engine::Describer<Weapon>& d) {
    // The timers next_shot_at_, reload_left_ and effects_until_ are left out of this list; they
    // are running state that the methods below set themselves.
    d.field("owned", &Weapon::owned)
        .field("display_name", &Weapon::display_name)
        .field("magazine", &Weapon::magazine)
        .field("ammo", &Weapon::ammo)
        .field("reserve_ammo", &Weapon::reserve_ammo)
        .field("reload_time", &Weapon::reload_time)
        .field("damage", &Weapon::damage)
        .field("fire_interval", &Weapon::fire_interval)
        .field("automatic", &Weapon::automatic)
        .field("sound", &Weapon::sound)
        .field("zoom_fov", &Weapon::zoom_fov)
        .field("muzzle_flash", &Weapon::muzzle_flash)
        .field("tracer", &Weapon::tracer)
        .field("impact_pool", &Weapon::impact_pool)
        .field("range", &Weapon::range)
        .field("shell_pool", &Weapon::shell_pool)
        .field("shell_port", &Weapon::shell_port);
    d.method("reload", &Weapon::reload);
}

// Returns the number of shots fired by this call, 0 or 1. A reload press is handled before fire,
// so pressing both in one frame starts the reload and a timed one holds the shot back.
int Weapon::trigger(const PlayerInput& in, GameObject* shooter_object) {
    // With time stopped, presses are dropped rather than kept for later, the reload press
    // included.
    if (!is_active_and_enabled() || world().time_scale() <= 0) return 0;
    if (in.reload_press) reload();
    if (ammo <= 0) reload();  // does nothing when the reserve is empty too
    if (reloading()) return 0;

    const double now = world().time().time;
    // A fresh press fires even before the weapon is ready; the interval limits held fire alone.
    // fire_hold repeats for any weapon, fire_down just for automatic ones.
    const bool ready = now + kCadenceSlack >= next_shot_at_;
    const bool held = in.fire_hold || (automatic && in.fire_down);
    if (!in.fire_press && !(held && ready)) return 0;
    if (!shoot(shooter_object)) return 0;

    // Held fire keeps its cadence from the previous shot; after a pause, or a press between
    // beats, it counts from now.
    const double interval = std::max(0.0f, fire_interval);
    // With an interval of 0.1 and a beat due at 1.0, a frame at 1.008 keeps base 1.0, so the next
    // beat is 1.1 and lateness does not add up. At 5.0 the old beat is long past, so the next one
    // is 5.1. A press at 0.95 is not ready and moves the beat to 1.05.
    const double base =
        ready && next_shot_at_ + interval > now + kCadenceSlack ? next_shot_at_ : now;
    next_shot_at_ = base + interval;
    // The last round starts the reload at once, without waiting for another pull of the trigger.
    if (ammo <= 0) reload();
    return 1;
}

// Does nothing while a reload runs, when the magazine is full or when the reserve is empty. Rounds
// move in finish_reload alone, so a reload that is broken off costs time but no ammo.
void Weapon::reload() {
    if (reloading() || ammo >= magazine || reserve_ammo <= 0) return;
    if (reload_time <= 0) {
        finish_reload();
        return;
    }
    // From here update() counts the time down and finishes the reload.
    reload_left_ = reload_time;
    if (world().has_device()) world().device().audio().play_sound("reload");
}

// Moves what fits and what the reserve can give. With magazine 30, ammo 7 and reserve 10, wanted
// is 23, taken is 10, and the result is ammo 17 and reserve 0. Negative ammo counts as an empty
// magazine.
void Weapon::finish_reload() {
    reload_left_ = 0;
    const int wanted = std::max(0, magazine - std::max(ammo, 0));
    const int taken = std::min(wanted, reserve_ammo);
    ammo = std::max(ammo, 0) + taken;
    reserve_ammo -= taken;
}

void Weapon::update() {
    // Zero means no effects are pending. The deadline is in world time, so the flash stays lit
    // while that time stands still.
    if (effects_until_ > 0 && world().time().time >= effects_until_) {
        effects_until_ = 0;
        if (muzzle_flash) muzzle_flash->set_active(false);
        if (tracer) tracer->set_active(false);
    }
    if (reloading()) {
        reload_left_ -= static_cast<float>(world().time().delta_time);
        // Float steps of 1/60 s leave a crumb of a second behind; a crumb is not a frame.
        if (reload_left_ <= 1e-5f) finish_reload();
    } else if (ammo <= 0 && reserve_ammo > 0) {
        reload();  // drawn empty
    }
}

// A weapon put away loses its reload progress and must start over. The effects are switched off
// here because update() is what would otherwise do it. next_shot_at_ stays, so putting a weapon
// away and drawing it again does not bring a held shot forward.
void Weapon::on_disable() {
    reload_left_ = 0;
    effects_until_ = 0;
    if (muzzle_flash) muzzle_flash->set_active(false);
    if (tracer) tracer->set_active(false);
}

namespace {

// What a shot throws up where it lands: people bleed, polished things spark, the rest is dust.
render::Surface surface_of(const GameObject* object) {
    if (!object) return render::Surface::Ground;
    for (const GameObject* o = object; o; o = o->parent())
        if (o->compare_tag(kCivilTag)) return render::Surface::Flesh;
    if (object->get_component_in_parent<Damageable>()) return render::Surface::Flesh;
    if (const auto* mesh = object->get_component<render::MeshRenderer>();
        mesh && mesh->gloss >= 0.5f)
        return render::Surface::Metal;
    return render::Surface::Ground;
}

}  // namespace

bool Weapon::shoot(GameObject* shooter_object) {
    if (ammo <= 0) {
        if (reserve_ammo <= 0 && world().has_device()) world().device().audio().play_sound("empty");
        return false;
    }
    --ammo;
    ++shots_;

    Vec3 origin, direction;
    if (const engine::Camera* cam = engine::Camera::main(world())) {
        origin = cam->transform().position();
        direction = cam->transform().forward();
    } else {
        warned_camera_("Weapon \"" + game_object().name() +
                       "\": no main camera; shooting along the weapon instead");
        origin = transform().position();
        direction = transform().forward();
    }
    world().service<KitWorld>().report_gunfire(origin, world().time().time, true);
    if (!sound.empty() && world().has_device())
        world().device().audio().play_sound(sound, {1, 0, device::kPriorityPlayer});
    auto& physics = world().service<physics::PhysicsWorld>();
    const Vec3 muzzle =
        muzzle_flash ? muzzle_flash->transform().position() : transform().position();
    auto& fx = world().service<render::Effects>();
    fx.muzzle_smoke(muzzle, direction);
    if (auto h = physics.raycast(origin, direction, std::max(0.0f, range), kShotMask)) {
        last_hit_point_ = h->point;
        show_effects(muzzle, h->point, true, h->normal);
        const render::Surface surface = surface_of(h->object);
        fx.impact(h->point, h->normal, surface);
        // Blood lands on the ground a little past a wounded body, where the shot carried it.
        if (surface == render::Surface::Flesh) {
            const Vec3 past = h->point + Vec3(direction.x, 0, direction.z).normalized() * 0.4f;
            if (auto g = physics.raycast(past, {0, -1, 0}, 3, kGroundMask))
                fx.blood(g->point, g->normal);
        }
        hit(h->object, shooter_object);
    } else {
        show_effects(muzzle, origin + direction.normalized() * std::min(range, 60.0f), false, {});
    }
    eject_shell();
    return true;
}

void Weapon::hit(GameObject* object, GameObject* source) {
    if (!object) return;
    for (GameObject* o = object; o; o = o->parent())
        if (o->compare_tag(kCivilTag)) {
            device::log("shot hit bystander \"" + o->name() + "\"");
            world().service<MissionLink>().report_failure(kReasonCivilian);
            return;
        }
    // A character is usually several colliders under one body: the body takes the damage.
    if (auto* d = object->get_component_in_parent<Damageable>()) {
        d->apply_damage(damage, source);
        world().service<KitWorld>().mark_hit(world().time().time);
        if (world().has_device()) world().device().audio().play_sound("hit");
    }
}

void Weapon::show_effects(Vec3 from, Vec3 to, bool struck, Vec3 normal) {
    // Each shot pushes the deadline on, so an earlier shot's deadline cannot cut a later flash
    // short.
    effects_until_ = world().time().time + kEffectTime;
    if (muzzle_flash) muzzle_flash->set_active(true);
    if (tracer) {
        const Vec3 d = to - from;
        const float len = d.length();
        // The tracer is centred between the two points and stretched along its z axis: from z 0 to
        // z 10 it sits at 5 with a z scale of 10. Points closer than 0.1 give no useful direction,
        // so it is left alone.
        if (len > 0.1f) {
            engine::Transform& t = tracer->transform();
            t.set_position(from + d * 0.5f);
            t.set_rotation(engine::Quat::look_rotation(d));
            t.set_local_scale({0.02f, 0.02f, len});
            tracer->set_active(true);
        }
    }
    ObjectPool* pool = ObjectPool::instance;
    // The shared pool may belong to another world, and spawning there would put the mark in the
    // wrong scene. The 0.01 offset lifts the mark off the surface, and a zero normal falls back to
    // +z because it gives no direction to face.
    if (struck && impact_pool >= 0 && pool && &pool->world() == &world())
        pool->spawn(impact_pool, to + normal * 0.01f,
                    engine::Quat::look_rotation(normal.sqr_length() > 0 ? normal : Vec3(0, 0, 1)));
}

// A negative shell_pool means the weapon throws no casings. Without a shell_port the casing leaves
// from the weapon itself.
void Weapon::eject_shell() {
    ObjectPool* pool = ObjectPool::instance;
    if (!pool || shell_pool < 0 || &pool->world() != &world()) return;
    const engine::Transform& from = shell_port ? shell_port->transform() : transform();
    GameObject* shell = pool->spawn(shell_pool, from.position(), from.rotation());
    if (!shell) return;
    // Velocity is assigned, not added, so a casing reused by the pool does not keep the speed of
    // its last flight.
    if (auto* body = shell->get_component<physics::Rigidbody>())
        body->velocity = from.right() * kShellSideSpeed + from.up() * kShellUpSpeed;
}

// ---- PlayerWeapons ---------------------------------------------------------------------------

void PlayerWeapons::describe(engine::Describer<PlayerWeapons>& d) {
    d.field("weapons", &PlayerWeapons::weapons).field("current", &PlayerWeapons::current);
}

// Checked afresh on each call, because current and weapons are open fields: a bad index, an empty
// slot or a weapon no longer owned gives null.
Weapon* PlayerWeapons::drawn() const {
    if (current < 0 || current >= static_cast<int>(weapons.size())) return nullptr;
    Weapon* w = weapons[static_cast<std::size_t>(current)];
    return w && w->owned ? w : nullptr;
}

// An index that matches no slot, such as -1, puts away every weapon this loop may switch.
void PlayerWeapons::show_only(int index) {
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        Weapon* w = weapons[i];
        // A weapon placed on the rack's own object cannot be put away without the rack.
        if (!w || &w->game_object() == &game_object()) continue;
        w->game_object().set_active(static_cast<int>(i) == index);
    }
}

// On failure nothing changes: current and the weapon on show stay as they were.
bool PlayerWeapons::select(int index) {
    if (index < 0 || index >= static_cast<int>(weapons.size())) return false;
    Weapon* w = weapons[static_cast<std::size_t>(index)];
    if (!w || !w->owned) return false;
    current = index;
    show_only(index);
    return true;
}

bool PlayerWeapons::select_next(int step) {
    const int n = static_cast<int>(weapons.size());
    if (n == 0) return false;
    const int dir = step >= 0 ? 1 : -1;
    const bool valid = current >= 0 && current < n;
    // Just the sign of step counts, so a step of 3 still moves to the next owned weapon. With no
    // valid current, the search starts just outside the rack, so forward tries slot 0 first and
    // backward tries slot n - 1.
    const int from = valid ? current : (dir > 0 ? -1 : n);
    for (int k = 1; k <= n; ++k) {
        // The added n keeps the index positive when going backward: from 0 in a rack of 3, -1 % 3
        // is -1, which becomes 2.
        const int i = ((from + dir * k) % n + n) % n;
        if (valid && i == current) return false;  // the drawn one is the only one owned
        Weapon* w = weapons[static_cast<std::size_t>(i)];
        if (w && w->owned) return select(i);
    }
    return false;
}

bool PlayerWeapons::draw_first_owned() {
    for (std::size_t i = 0; i < weapons.size(); ++i)
        if (weapons[i] && weapons[i]->owned) return select(static_cast<int>(i));
    // Nothing is owned: -1 makes drawn() return null and lets select_next() start from an end of
    // the rack.
    current = -1;
    show_only(-1);
    return false;
}

// Overrides whatever current held before, so the rack starts on its lowest owned slot.
void PlayerWeapons::start() {
    draw_first_owned();
}

}  // namespace shooter
