// Enemy characters and civilians.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/shooter/door.hpp"
#include "platform/shooter/kit_world.hpp"
#include "platform/shooter/nav_grid.hpp"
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

}  // namespace

// ---- EnemyAI ---------------------------------------------------------------------------------

namespace {

constexpr float kCrouchHeight = 1.0f;   // an enemy's capsule behind cover
constexpr float kReplanTime = 1.0f;     // seconds between path searches toward a moving target
constexpr float kWaypointReach = 0.4f;  // metres from a waypoint that count as there
constexpr float kMissOffset = 1.2f;     // metres beside the player a missed shot aims at
constexpr float kSearchGiveUp = 8;      // seconds it searches the last known place
constexpr float kNoticeRange = 5;       // metres: a player this close with a clear line is noticed
                                        // whichever way it faces (heard, if not seen)
constexpr float kPointBlank = 4;        // metres: too close to walk off to cover; it fights
// Once fighting, it moves up again only when the player is this much past its attack range:
// a player standing right at the range would otherwise flip it between moving and shooting.
constexpr float kRangeSlack = 1.15f;
constexpr float kCoverInRange = 0.9f;  // share of the attack range a cover may lie from the player
constexpr int kMaxRestlessSwitches = 4;  // fight-state changes without a shot before it stands
constexpr float kStandAndFightTime = 8;  // seconds it then shoots from where it is, without cover

float chest(const FPSPlayer& p) {
    return p.crouched() ? 0.8f : 1.2f;
}

}  // namespace

void EnemyAI::describe(engine::Describer<EnemyAI>& d) {
    d.field("health", &EnemyAI::health)
        .field("sight_range", &EnemyAI::sight_range)
        .field("view_angle", &EnemyAI::view_angle)
        .field("hearing_range", &EnemyAI::hearing_range)
        .field("reaction_time", &EnemyAI::reaction_time)
        .field("attack_range", &EnemyAI::attack_range)
        .field("move_speed", &EnemyAI::move_speed)
        .field("fire_interval", &EnemyAI::fire_interval)
        .field("hit_chance", &EnemyAI::hit_chance)
        .field("close_range", &EnemyAI::close_range)
        .field("far_accuracy", &EnemyAI::far_accuracy)
        .field("moving_accuracy", &EnemyAI::moving_accuracy)
        .field("damage", &EnemyAI::damage)
        .field("eye_height", &EnemyAI::eye_height)
        .field("think_interval", &EnemyAI::think_interval)
        .field("cover_radius", &EnemyAI::cover_radius)
        .field("peek_time", &EnemyAI::peek_time)
        .field("body_time", &EnemyAI::body_time);
}

void EnemyAI::awake() {
    kit_ = &world().service<KitWorld>();
    path_.reserve(64);
}

void EnemyAI::on_enable() {
    world().service<KitWorld>().add_enemy(this);
}

void EnemyAI::on_disable() {
    if (auto* kit = world().find_service<KitWorld>()) kit->remove_enemy(this);
}

void EnemyAI::start() {
    // Spread the first look over one think interval, so a level's enemies cast their sight
    // rays in different frames from then on.
    next_think_ = world().time().time + std::max(0.0f, think_interval) * kit_->next_stagger();
    heard_at_ = world().time().time;  // shots fired before it was here were not heard
}

void EnemyAI::apply_damage(float amount, GameObject* source) {
    if (dead() || !(amount > 0)) return;
    health -= amount;
    last_hit_at_ = world().time().time;
    if (health <= 0) {
        die();
        return;
    }
    // Hit from somewhere: it knows where the shooter is, without waiting to spot them.
    if (source && !engaged_) {
        engaged_ = true;
        last_known_ = source->transform().position();
        react_at_ = world().time().time + std::max(0.0f, reaction_time);
    }
}

void EnemyAI::die() {
    state_ = State::Dead;
    kit_->count_kill();
    kit_->remove_enemy(this);
    sees_player_ = false;
    died_at_ = world().time().time;
    GameObject& o = game_object();
    // Out of the group now, not at the end of the frame: the group's enemy count reads its
    // children, and the level may be won by this very shot. The body falls and lies a while.
    o.set_parent(nullptr, true);
    disable_colliders(o);
    if (!(body_time > 0)) world().destroy(&o);
}

void EnemyAI::fall(float) {
    // The body's own death clip drops it to the ground (CharacterAnimator); the object stays
    // upright, so the model lies where it fell.
    if (world().time().time - died_at_ >= body_time) world().destroy(&game_object());
}

bool EnemyAI::line_of_sight(const FPSPlayer& player, Vec3 eye, Vec3 target) const {
    const Vec3 to = target - eye;
    const float len = to.length();
    auto& physics = world().service<physics::PhysicsWorld>();
    auto h = physics.raycast(eye, to, len + kSightOvershoot, kSightMask);
    return h && h->object && h->object->get_component_in_parent<FPSPlayer>() == &player;
}

bool EnemyAI::in_view(Vec3 eye, Vec3 target) const {
    if (view_angle >= 360) return true;
    const Vec3 to = flat(target - eye);
    const float len = to.length();
    if (len < 1.5f) return true;  // right beside it: felt, if not seen
    const Vec3 fwd = flat(transform().forward()).normalized();
    const float cos_half =
        std::cos(std::clamp(view_angle, 0.0f, 360.0f) * 0.5f * 3.14159265f / 180.0f);
    return engine::dot(fwd, to / len) >= cos_half;
}

void EnemyAI::face(Vec3 flat_direction) {
    if (flat_direction.sqr_length() > 1e-8f)
        transform().set_rotation(engine::Quat::look_rotation(flat_direction));
}

void EnemyAI::crouch(bool down) {
    if (down == crouched_) return;
    auto* col = game_object().get_component<physics::CapsuleCollider>();
    if (!col) return;
    if (stand_height_ < 0) stand_height_ = col->height;
    const float height = down ? std::min(kCrouchHeight, stand_height_) : stand_height_;
    const float bottom = col->center.y - col->height / 2;
    col->height = height;
    col->center.y = bottom + height / 2;
    crouched_ = down;
    motor_.reshaped();
}

namespace {
constexpr float kStride = 1.8f;  // metres an enemy walks per footstep
}  // namespace

bool EnemyAI::walk_to(Vec3 goal, float dt) {
    const Vec3 feet = transform().position();
    Vec3 aim = goal;
    bool way = true;
    if (NavGrid* nav = kit_->nav()) {
        const double now = world().time().time;
        const bool moved_goal = flat(goal - path_goal_).sqr_length() > 1.0f;
        if ((moved_goal && now >= replan_at_) || path_.empty()) {
            replan_at_ = now + kReplanTime;
            path_goal_ = goal;
            path_next_ = 0;
            if (!nav->find_path(feet, goal, path_)) path_.clear();
        }
        if (path_.empty()) way = false;
        while (path_next_ < path_.size() &&
               flat(path_[path_next_] - feet).length() < kWaypointReach &&
               path_next_ + 1 < path_.size())
            ++path_next_;
        if (path_next_ < path_.size()) aim = path_[path_next_];
    }
    const Vec3 ahead = flat(aim - feet);
    const float len = ahead.length();
    const float step = std::min(std::max(0.0f, move_speed) * dt, len);
    open_doors_ahead(feet, ahead);
    face(ahead);
    motor_.move(game_object(), len > 1e-6f ? ahead * (step / len) : Vec3{}, dt);
    // Footsteps the player can place by ear; far ones are not worth a voice.
    walked_ += step;
    if (walked_ >= kStride) {
        walked_ = std::fmod(walked_, kStride);
        const device::SoundPlacement heard = kit_->hear(feet, device::kPriorityAmbient);
        if (heard.gain > 0.25f && world().has_device())
            world().device().audio().play_sound("footstep", heard);
    }
    return way;
}

void EnemyAI::open_doors_ahead(Vec3 feet, Vec3 ahead) {
    // The grid's paths lead through doors: a shut one right ahead is opened, as a person
    // would, from the side it stands on. Gates are not for it to open.
    constexpr float kReach = 1.6f;
    const float len = ahead.length();
    if (len < 1e-4f) return;
    for (Door* d : kit_->doors()) {
        if (!d->usable || d->is_open()) continue;
        // The hinge is within a doorway's width of the panel's middle: far doors cost no more.
        if (flat(d->transform().position() - feet).sqr_length() > 16.0f) continue;
        const Vec3 to = flat(d->centre() - feet);
        const float dist = to.length();
        if (dist > kReach || engine::dot(to, ahead) < 0.3f * dist * len) continue;
        d->open_from(feet);
    }
}

bool EnemyAI::pick_cover(Vec3 target) {
    NavGrid* nav = kit_->nav();
    if (!nav || !(cover_radius > 0)) return false;
    auto& physics = world().service<physics::PhysicsWorld>();
    // Low cover: hidden when crouched, a clear shot when standing up.
    const float in_range = std::max(0.0f, attack_range) * kCoverInRange;
    auto covered = [&](Vec3 c) {
        // Cover out of its attack range is no place to fight from: it would walk there, find
        // the player too far, walk up again and never shoot.
        if ((target - (c + Vec3(0, eye_height, 0))).sqr_length() > in_range * in_range)
            return false;
        const Vec3 low = c + Vec3(0, 0.7f, 0), high = c + Vec3(0, eye_height, 0);
        const Vec3 to_low = target - low, to_high = target - high;
        auto h_low = physics.raycast(low, to_low, to_low.length(), kSightMask);
        if (!h_low || h_low->object->get_component_in_parent<FPSPlayer>()) return false;
        if (h_low->distance > 2.0f) return false;  // the cover must be right in front
        auto h_high =
            physics.raycast(high, to_high, to_high.length() + kSightOvershoot, kSightMask);
        return h_high && h_high->object->get_component_in_parent<FPSPlayer>() != nullptr;
    };
    has_cover_ = nav->find_cover(transform().position(), cover_radius, 24, covered, cover_);
    return has_cover_;
}

void EnemyAI::shoot(FPSPlayer& player, Vec3 eye, Vec3 target, float reach) {
    float chance = std::clamp(hit_chance, 0.0f, 1.0f);
    if (reach > close_range && sight_range > close_range) {
        const float t = std::clamp((reach - close_range) / (sight_range - close_range), 0.0f, 1.0f);
        chance *= 1 - t * (1 - std::clamp(far_accuracy, 0.0f, 1.0f));
    }
    if (player.moving()) chance *= std::clamp(moving_accuracy, 0.0f, 1.0f);
    const bool on_target = chance > 0 && (chance >= 1 || kit_->random().value() < chance);
    last_shot_at_ = world().time().time;
    if (world().has_device())
        world().device().audio().play_sound("enemy_shot", kit_->hear(eye, device::kPriorityWorld));
    kit_->report_gunfire(eye, world().time().time, false);
    // The shot is a ray: whatever stands between takes it instead.
    Vec3 aim = target;
    if (!on_target) {
        const Vec3 side = engine::cross(Vec3::up(), flat(target - eye)).normalized();
        aim = target + side * (kit_->random().value() < 0.5 ? -kMissOffset : kMissOffset) +
              Vec3(0, 0.6f, 0);
    }
    const Vec3 to = aim - eye;
    auto& physics = world().service<physics::PhysicsWorld>();
    auto h = physics.raycast(eye, to, to.length() + kSightOvershoot, kSightMask);
    if (on_target && h && h->object && h->object->get_component_in_parent<FPSPlayer>() == &player)
        player.apply_damage(damage, &game_object());
}

void EnemyAI::update() {
    if (state_ == State::Dead) {
        const float dt = static_cast<float>(world().time().delta_time);
        if (dt > 0) fall(dt);
        return;
    }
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
        sees_player_ = engaged_ = false;
        state_ = State::Idle;
        crouch(false);
        motor_.move(game_object(), {}, dt);
        return;
    }
    const Vec3 feet = transform().position();
    const Vec3 stand_eye = feet + Vec3(0, eye_height, 0);
    const Vec3 target = player->transform().position() + Vec3(0, chest(*player), 0);
    const float reach = (target - stand_eye).length();
    const bool in_range = reach <= sight_range;

    if (now + kTimeSlack >= next_think_) {
        next_think_ = now + std::max(0.0f, think_interval);
        const bool was = sees_player_;
        // Once it has noticed the player it keeps turning toward them, so the cone only
        // decides the first sighting.
        sees_player_ = in_range &&
                       (engaged_ || reach <= kNoticeRange || in_view(stand_eye, target)) &&
                       (reach < 1.2f || line_of_sight(*player, stand_eye, target));
        if (sees_player_) {
            last_known_ = player->transform().position();
            if (!was && !engaged_) react_at_ = now + std::max(0.0f, reaction_time);
            engaged_ = true;
        }
        const Gunfire& shot = kit_->last_player_gunfire();
        if (shot.time > heard_at_ &&
            (shot.at - stand_eye).sqr_length() <= hearing_range * hearing_range) {
            heard_at_ = shot.time;
            if (!sees_player_) {
                if (!engaged_) react_at_ = now + std::max(0.0f, reaction_time);
                engaged_ = true;
                last_known_ = shot.at;
            }
        }
    }
    if (!in_range && sees_player_) sees_player_ = false;

    if (!engaged_) {
        state_ = State::Idle;
        motor_.move(game_object(), {}, dt);
        return;
    }
    if (!sees_player_) {
        // Go and look where the player was last seen or heard.
        crouch(false);
        has_cover_ = false;
        const Vec3 to = flat(last_known_ - feet);
        if (to.length() > 1.5f && now - std::max(heard_at_, react_at_) < kSearchGiveUp + 20) {
            set_state(State::Search, now);
            walk_to(last_known_, dt);
        } else {
            state_ = State::Idle;
            engaged_ = false;
            motor_.move(game_object(), {}, dt);
        }
        return;
    }

    const bool fighting = state_ == State::Shoot || state_ == State::Cover;
    if (reach > attack_range * (fighting ? kRangeSlack : 1.0f)) {
        set_state(State::Approach, now);
        crouch(false);
        has_cover_ = false;
        walk_to(player->transform().position(), dt);
        face(flat(target - feet));
        return;
    }

    const bool point_blank = reach <= kPointBlank;
    if (point_blank) has_cover_ = false;
    if (!has_cover_ && !point_blank && !fighting && now >= stand_until_ && pick_cover(target))
        cover_by_ = now + flat(cover_ - feet).length() / std::max(0.5f, move_speed) * 2 + 1.5;
    if (has_cover_ && flat(cover_ - feet).length() > kWaypointReach) {
        set_state(State::Cover, now);
        crouch(false);
        // A cover it cannot get to (no way there, or too slow on the way) is given up: it
        // shoots from where it stands instead.
        if (walk_to(cover_, dt) && now <= cover_by_ && now >= stand_until_) {
            face(flat(target - feet));
            return;
        }
        has_cover_ = false;
        stand_until_ = now + kStandAndFightTime;
    }
    face(flat(target - feet));
    motor_.move(game_object(), {}, dt);
    if (has_cover_) {
        // Up and shooting, then down behind the cover, in turns.
        if (now >= peek_at_) peek_at_ = now + std::max(0.2f, peek_time) * 2;
        crouch(peek_at_ - now > std::max(0.2f, peek_time));
    } else {
        crouch(false);
    }
    if (state_ != State::Shoot)
        next_shot_ = std::max(next_shot_, now + std::max(0.0f, fire_interval));
    set_state(State::Shoot, now);
    if (crouched_ || now + kTimeSlack < next_shot_ || now + kTimeSlack < react_at_) return;
    next_shot_ = now + std::max(0.0f, fire_interval);
    restless_ = 0;
    shoot(*player, stand_eye, target, reach);
}

void EnemyAI::set_state(State s, double now) {
    if (s == state_) return;
    // Changing between moving up, taking cover and shooting without ever firing is a loop:
    // after a few such changes it stands and fights where it is for a while.
    if (s != State::Idle && s != State::Dead && state_ != State::Idle &&
        ++restless_ >= kMaxRestlessSwitches) {
        restless_ = 0;
        stand_until_ = now + kStandAndFightTime;
        has_cover_ = false;
    }
    state_ = s;
}

// ---- Civilian --------------------------------------------------------------------------------

void Civilian::describe(engine::Describer<Civilian>& d) {
    d.field("walk_speed", &Civilian::walk_speed)
        .field("flee_speed", &Civilian::flee_speed)
        .field("hearing_range", &Civilian::hearing_range)
        .field("flee_time", &Civilian::flee_time)
        .field("path", &Civilian::path);
}

void Civilian::awake() {
    if (!game_object().compare_tag(kCivilTag))
        device::log("Civilian \"" + game_object().name() + "\": object is not tagged \"" +
                    kCivilTag + "\"; shooting it will not fail the mission");
    heard_at_ = world().time().time;
}

void Civilian::update() {
    const float dt = static_cast<float>(world().time().delta_time);
    if (dt <= 0) return;
    engine::Transform& t = transform();
    const double now = world().time().time;
    auto& kit = world().service<KitWorld>();
    const Gunfire& shot = kit.last_gunfire();
    if (shot.time > heard_at_) {
        heard_at_ = shot.time;
        const Vec3 away = flat(t.position() - shot.at);
        if (away.sqr_length() <= hearing_range * hearing_range) {
            flee_until_ = now + std::max(0.0f, flee_time);
            flee_dir_ =
                away.sqr_length() > 1e-6f ? away.normalized() : flat(t.forward()).normalized();
        }
    }
    if (flee_until_ > 0) {
        if (now >= flee_until_) {
            flee_until_ = 0;
        } else {
            t.set_rotation(engine::Quat::look_rotation(flee_dir_));
            motor_.move(game_object(), flee_dir_ * (std::max(0.0f, flee_speed) * dt), dt);
            return;
        }
    }
    if (path.empty()) {
        motor_.move(game_object(), {}, dt);
        return;
    }
    if (next_ >= path.size()) next_ = 0;
    const Vec3 to = flat(path[next_] - t.position());
    const float len = to.length();
    const float step = std::max(0.0f, walk_speed) * dt;
    if (to.sqr_length() > 1e-8f) t.set_rotation(engine::Quat::look_rotation(to));
    if (len <= step) {
        motor_.move(game_object(), to, dt);
        next_ = (next_ + 1) % path.size();
    } else {
        motor_.move(game_object(), to * (step / len), dt);
    }
}

}  // namespace shooter
