#include "apps/adgame/autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/mission/game_manager.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/world.hpp"
#include "platform/input/controls.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/shooter/door.hpp"
#include "platform/shooter/kit_world.hpp"
#include "platform/shooter/nav_grid.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui.hpp"

namespace adgame {

namespace {

using engine::Vec3;

using engine::kPi;
constexpr float kAimHeight = 1.2f;        // chest height above an enemy's feet
constexpr double kReadPause = 0.5;        // real seconds an objective stays unchanged before OK
constexpr double kReaction = 0.25;        // seconds from an enemy coming into view to acting on it
constexpr double kMemory = 30;            // seconds a sighting is worth following up
constexpr float kViewDistance = 150;      // metres: farther than this nothing is made out
constexpr float kCloseEnough = 14;        // metres: no need to walk closer to a visible enemy
constexpr float kArrived = 2.0f;          // metres from a remembered place that count as there
constexpr float kWaypointReach = 0.8f;    // metres from a waypoint that count as there
constexpr double kErrorRedraw = 0.35;     // seconds between new directions of the aim's wander
constexpr double kSteadyTime = 0.7;       // seconds for the wander to fall to about a third
constexpr float kExploreSpacing = 12;     // metres between the places it explores
constexpr float kLowHealth = 35;          // backs off below this much health
constexpr double kRetryUnreachable = 20;  // seconds before a goal no way led to is tried again

using engine::degrees;

// Heading of a horizontal direction, degrees from +z toward +x.
float heading(Vec3 v) {
    return degrees(std::atan2(v.x, v.z));
}

float wrap180(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

shooter::FPSPlayer* live_player(engine::World& w) {
    auto* p = w.find_object_of_type<shooter::FPSPlayer>();
    return p && !p->dead() && !p->restarting() ? p : nullptr;
}

std::uint64_t shots_of(shooter::FPSPlayer* player) {
    std::uint64_t n = 0;
    if (auto* rack = player ? player->weapons() : nullptr)
        for (auto* w : rack->weapons)
            if (w) n += w->shots_fired();
    return n;
}

}  // namespace

MissionState mission_state(engine::World& world) {
    auto* gm = game::GameManager::instance.get();
    if (!gm || gm->game_object().destroyed()) return MissionState::None;
    if (gm->level_failed_panel && gm->level_failed_panel->active_self())
        return MissionState::Failed;
    if (gm->level_complete_panel && gm->level_complete_panel->active_self())
        return MissionState::Complete;
    (void)world;
    return MissionState::Playing;
}

int mission_level(engine::World& world) {
    return mission_state(world) == MissionState::None ? 0 : game::GameManager::level_number;
}

Autopilot::Autopilot(engine::World& world) : world_(world) {
    // Set at the end of a frame, the controls are latched at the start of the next one.
    hook_ = world_.add_frame_hook(engine::FramePhase::End, [this](engine::World&) {
        if (enabled_) steer();
    });
}

Autopilot::~Autopilot() {
    world_.remove_frame_hook(hook_);
}

void Autopilot::set_enabled(bool on) {
    if (enabled_ && !on) release_controls();
    enabled_ = on;
}

void Autopilot::set_move(float x, float y) {
    auto& in = world_.service<input::Controls>().scripted();
    in.set_axis("Joystick Move X", std::clamp(x, -1.0f, 1.0f));
    in.set_axis("Joystick Move Y", std::clamp(y, -1.0f, 1.0f));
}

void Autopilot::release_controls() {
    auto& in = world_.service<input::Controls>().scripted();
    in.set_axis("Mouse X", 0);
    in.set_axis("Mouse Y", 0);
    set_move(0, 0);
    if (sprinting_) in.release("Sprint");
    sprinting_ = false;
}

bool Autopilot::read_objective() {
    auto* gm = game::GameManager::instance.get();
    if (!gm || !gm->objective_panel || !gm->objective_panel->active_in_hierarchy()) return false;
    // Read the objective as a player would: once it has stopped typing for a moment, press OK.
    const double now = world_.time().unscaled_time;
    const std::size_t typed = gm->objtext ? gm->objtext->text.size() : 0;
    if (typed != objective_typed_) {
        objective_typed_ = typed;
        objective_changed_ = now;
    } else if (typed > 0 && now - objective_changed_ >= kReadPause) {
        ui::click_by_name(world_, "Ok");
        objective_typed_ = 0;
    }
    return true;
}

void Autopilot::begin_mission(shooter::FPSPlayer* player) {
    steering_ = true;
    mission_started_ = world_.time().time;
    last_health_ = player ? player->health : 0;
    health_lost_ = 0;
    shots_at_start_ = shots_of(player);
    sightings_.clear();
    target_.reset();
    path_.clear();
    explore_.clear();
    unreachable_.clear();
    blocked_at_ = -1e9;
    last_damage_seen_ = player ? player->last_damage_time() : -1e9;
    device::log("autoplay: playing level " + std::to_string(game::GameManager::level_number));
    weapon_chosen_ = false;
}

void Autopilot::choose_weapon(shooter::FPSPlayer& player) {
    weapon_chosen_ = true;
    // Draw the owned weapon that deals the most damage per second: what a player who has
    // tried them all would carry into a fight against a squad.
    if (auto* rack = player.weapons()) {
        int best = -1;
        float best_rate = 0;
        for (std::size_t i = 0; i < rack->weapons.size() && i < 9; ++i) {
            const shooter::Weapon* w = rack->weapons[i];
            if (!w || !w->owned) continue;
            const float rate = w->damage / std::max(0.05f, w->fire_interval);
            if (best < 0 || rate > best_rate) best = static_cast<int>(i), best_rate = rate;
        }
        if (best > 0)
            world_.service<input::Controls>().scripted().tap("Select Weapon " +
                                                             std::to_string(best + 1));
    }
}

void Autopilot::end_mission(bool won) {
    MissionResult r;
    r.level = game::GameManager::level_number;
    r.won = won;
    r.seconds = world_.time().time - mission_started_;
    r.health_lost = health_lost_;
    r.shots = shots_of(world_.find_object_of_type<shooter::FPSPlayer>()) - shots_at_start_;
    results_.push_back(r);
    device::log("autoplay: level " + std::to_string(r.level) + (r.won ? " won" : " lost"));
}

void Autopilot::steer() {
    const MissionState state = mission_state(world_);
    if (state != MissionState::Playing) {
        if (steering_ && state != MissionState::None) {
            if (auto* p = world_.find_object_of_type<shooter::FPSPlayer>();
                p && p->health < last_health_)
                health_lost_ += last_health_ - p->health;
            end_mission(state == MissionState::Complete);
        }
        if (steering_) release_controls();
        steering_ = false;
        return;
    }
    shooter::FPSPlayer* player = live_player(world_);
    if (!steering_) begin_mission(player);
    if (player) {
        if (player->health < last_health_) health_lost_ += last_health_ - player->health;
        last_health_ = player->health;
    }
    if (read_objective()) {
        release_controls();
        return;
    }
    if (!player || !player->camera || world_.time_scale() == 0) {
        release_controls();
        return;
    }
    // A mission button that has come up on screen (the charge under the landed helicopter).
    if (auto* det = world_.find("Detonate"); det && det->active_in_hierarchy())
        ui::click_by_name(world_, "Detonate");

    // Chosen once the game runs: a press while it is halted counts for nothing.
    if (!weapon_chosen_) choose_weapon(*player);
    if (frame_++ % 3 == 0) refresh_sightings(*player);
    aim_and_move(*player);
}

void Autopilot::refresh_sightings(shooter::FPSPlayer& player) {
    const double now = world_.time().time;
    const engine::Transform& cam = player.camera->transform();
    const Vec3 eye = cam.position(), fwd = cam.forward(), right = cam.right(), up = cam.up();
    float fov = 60, aspect = 16.0f / 9.0f;
    if (auto* c = player.camera->get_component<engine::Camera>()) {
        fov = c->field_of_view;
        if (c->aspect > 0) aspect = c->aspect;
    }
    const float tan_v = std::tan(fov * 0.5f * kPi / 180.0f), tan_h = tan_v * aspect;
    const physics::LayerMask sight =
        physics::kDefaultRaycastLayers & ~physics::LayerMask::of(physics::layer::kPlayer);
    auto& physics = world_.service<physics::PhysicsWorld>();

    for (auto& s : sightings_) s.visible = false;
    for (auto* e : world_.find_objects_of_type<shooter::EnemyAI>()) {
        if (e->dead()) continue;
        const Vec3 chest = e->transform().position() + Vec3{0, kAimHeight, 0};
        const Vec3 d = chest - eye;
        const float dist = d.length();
        if (dist > kViewDistance) continue;
        const float f = engine::dot(d, fwd);
        if (f < 0.1f) continue;
        if (std::fabs(engine::dot(d, right)) > f * tan_h ||
            std::fabs(engine::dot(d, up)) > f * tan_v)
            continue;
        auto hit = physics.raycast(eye, d, dist + 1, sight);
        if (!hit || !hit->object || hit->object->get_component_in_parent<shooter::EnemyAI>() != e)
            continue;
        auto it = std::find_if(sightings_.begin(), sightings_.end(),
                               [&](const Sighting& s) { return s.enemy.get() == e; });
        if (it == sightings_.end()) {
            sightings_.push_back({e, {}, -1e9, -1e9, false});
            it = sightings_.end() - 1;
        }
        if (now - it->seen > 0.5) it->noticed = now;  // out of view long enough: a new sighting
        it->where = e->transform().position();
        it->seen = now;
        it->visible = true;
    }
    // Forget the dead, and whoever was not found where last seen.
    sightings_.erase(std::remove_if(sightings_.begin(), sightings_.end(),
                                    [&](const Sighting& s) {
                                        auto* e = s.enemy.get();
                                        return !e || e->dead() || now - s.seen > kMemory;
                                    }),
                     sightings_.end());
}

void Autopilot::turn_toward(shooter::FPSPlayer& player, Vec3 point) {
    auto& in = world_.service<input::Controls>().scripted();
    const Vec3 eye = player.camera->transform().position();
    const Vec3 aim = point - eye;
    const Vec3 forward = player.camera->transform().forward();
    const float flat_len = std::sqrt(aim.x * aim.x + aim.z * aim.z);
    const float yaw_error = wrap180(heading(aim) - heading(forward));
    const float elevation = degrees(std::atan2(aim.y, flat_len));
    const float current = degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
    const float per_unit = player.look_speed > 0 ? player.look_speed : 1.0f;
    // A hand on the stick closes about half the gap each frame, at most 180 degrees a second.
    in.set_axis("Mouse X", std::clamp(0.5f * yaw_error / per_unit, -1.0f, 1.0f));
    in.set_axis("Mouse Y", std::clamp(0.5f * (elevation - current) / per_unit, -1.0f, 1.0f));
}

void Autopilot::use_on(shooter::FPSPlayer& player, Vec3 point) {
    set_move(0, 0);
    turn_toward(player, point);
    const Vec3 aim = point - player.camera->transform().position();
    const float yaw_error = wrap180(heading(aim) - heading(player.camera->transform().forward()));
    const double now = world_.time().time;
    if (std::fabs(yaw_error) < 12 && now - used_at_ > 0.8) {
        used_at_ = now;
        world_.service<input::Controls>().scripted().tap("Use");
    }
}

// A lever in sight whose gate is shut: what a player exploring would try.
shooter::Lever* Autopilot::lever_in_sight(shooter::FPSPlayer& player) {
    const Vec3 eye = player.camera->transform().position();
    const physics::LayerMask sight =
        physics::kDefaultRaycastLayers & ~physics::LayerMask::of(physics::layer::kPlayer);
    auto& physics = world_.service<physics::PhysicsWorld>();
    for (auto* lever : world_.find_objects_of_type<shooter::Lever>()) {
        if (!lever->gate || !lever->gate->blocks_way() || lever->pulled()) continue;
        const Vec3 d = lever->transform().position() - eye;
        const float dist = d.length();
        if (dist > 30) continue;
        auto hit = physics.raycast(eye, d, dist + 0.5f, sight);
        if (!hit || !hit->object || hit->object->get_component_in_parent<shooter::Lever>() != lever)
            continue;
        return lever;
    }
    return nullptr;
}

double Autopilot::unreachable_until(shooter::EnemyAI* e) {
    const double now = world_.time().time;
    unreachable_.erase(
        std::remove_if(unreachable_.begin(), unreachable_.end(),
                       [&](const Unreachable& u) { return !u.enemy.get() || u.until <= now; }),
        unreachable_.end());
    for (const Unreachable& u : unreachable_)
        if (u.enemy.get() == e) return u.until;
    return -1e9;
}

// The nearest lever still holding its gate shut, wherever it is: once a goal has proved to lie
// behind a gate, finding its lever is the way on.
shooter::Lever* Autopilot::shut_gate_lever(Vec3 from) {
    shooter::Lever* best = nullptr;
    for (auto* lever : world_.find_objects_of_type<shooter::Lever>()) {
        if (!lever->gate || !lever->gate->blocks_way() || lever->pulled()) continue;
        if (!best || flat(lever->transform().position() - from).sqr_length() <
                         flat(best->transform().position() - from).sqr_length())
            best = lever;
    }
    return best;
}

bool Autopilot::next_explore_goal(Vec3 from, Vec3& goal) {
    auto* nav = world_.service<shooter::KitWorld>().nav();
    if (!nav) return false;
    if (explore_.empty()) {
        const Vec3 lo = nav->min_corner(), hi = nav->max_corner();
        for (float z = lo.z + kExploreSpacing / 2; z < hi.z; z += kExploreSpacing)
            for (float x = lo.x + kExploreSpacing / 2; x < hi.x; x += kExploreSpacing) {
                Vec3 p;
                if (nav->nearest_open({x, lo.y, z}, p)) explore_.push_back(p);
            }
        if (explore_.empty()) return false;
    }
    auto nearest = std::min_element(explore_.begin(), explore_.end(), [&](Vec3 a, Vec3 b) {
        return flat(a - from).sqr_length() < flat(b - from).sqr_length();
    });
    // Seen from close by, not through the wall of a house beside it.
    if (flat(*nearest - from).length() < 4 && nav->clear_line(from, *nearest)) {
        explore_.erase(nearest);
        return next_explore_goal(from, goal);
    }
    goal = *nearest;
    return true;
}

bool Autopilot::walk_toward(shooter::FPSPlayer& player, Vec3 goal, bool face_it) {
    const double now = world_.time().time;
    const Vec3 at = player.transform().position();
    Vec3 waypoint = goal;
    if (auto* nav = world_.service<shooter::KitWorld>().nav()) {
        if (flat(goal - path_goal_).length() > 2 || now - path_at_ > 2 ||
            path_next_ >= path_.size()) {
            path_goal_ = goal;
            path_at_ = now;
            path_next_ = 0;
            if (!nav->find_path(at, goal, path_)) path_.clear();
        }
        // No way there (behind a shut gate, or inside something): pushing straight at it would
        // press against the wall for ever. The caller picks another goal.
        if (path_.empty()) {
            set_move(0, 0);
            return false;
        }
        while (path_next_ + 1 < path_.size() &&
               flat(path_[path_next_] - at).length() < kWaypointReach)
            ++path_next_;
        if (path_next_ < path_.size()) waypoint = path_[path_next_];
    }
    // Not getting anywhere (a corner, a bystander): plan again and side-step.
    if (flat(at - last_pos_).length() > 0.5f) {
        last_pos_ = at;
        stuck_since_ = now;
    } else if (now - stuck_since_ > 1.5) {
        path_at_ = -1e9;
        stuck_since_ = now;
        strafe_dir_ = -strafe_dir_;
    }
    const Vec3 dir = flat(waypoint - at);
    const float len = dir.length();
    if (len < 1e-3f) {
        set_move(0, 0);
        return true;
    }
    const Vec3 d = dir / len;
    // A shut door on the way: face it and press "Use", as a player would.
    for (shooter::Door* door : world_.service<shooter::KitWorld>().doors()) {
        if (!door->usable || door->is_open()) continue;
        const Vec3 to = flat(door->centre() - at);
        const float dist = to.length();
        if (dist > 2.2f || engine::dot(to, d) < 0.3f * dist) continue;
        use_on(player, door->centre());
        return true;
    }
    const bool stuck = now - stuck_since_ > 0.8;
    if (face_it) {
        turn_toward(player, waypoint + Vec3{0, 1.0f, 0});
        const float yaw_error = wrap180(heading(d) - heading(player.camera->transform().forward()));
        set_move(stuck ? strafe_dir_ : 0, std::fabs(yaw_error) < 45 ? 1.0f : 0.3f);
    } else {
        const Vec3 f = flat(player.transform().forward()).normalized();
        const Vec3 r = engine::cross(Vec3::up(), f);
        set_move(engine::dot(d, r) + (stuck ? strafe_dir_ : 0), engine::dot(d, f));
    }
    return true;
}

void Autopilot::aim_and_move(shooter::FPSPlayer& player) {
    const double now = world_.time().time;
    auto& in = world_.service<input::Controls>().scripted();
    const Vec3 eye = player.camera->transform().position();
    const Vec3 at = player.transform().position();

    // The nearest enemy in view for longer than the reaction time.
    const Sighting* best = nullptr;
    float best_d = std::numeric_limits<float>::max();
    for (const auto& s : sightings_) {
        if (!s.visible || now - s.noticed < kReaction) continue;
        const float d = flat(s.where - at).length();
        if (d < best_d) best_d = d, best = &s;
    }
    const bool want_sprint = best == nullptr;
    if (want_sprint != sprinting_) {
        want_sprint ? in.press("Sprint") : in.release("Sprint");
        sprinting_ = want_sprint;
    }

    if (best) {
        shooter::EnemyAI* e = best->enemy.get();
        if (target_.get() != e) {
            target_ = e;
            target_since_ = now;
            error_drawn_ = -1e9;
        }
        const Vec3 chest = e->transform().position() + Vec3{0, kAimHeight, 0};
        const float dist = (chest - eye).length();
        // The aim wanders off the chest and settles the longer it holds on the target.
        if (now - error_drawn_ >= kErrorRedraw) {
            error_drawn_ = now;
            auto& rnd = world_.device().random();
            const float held = static_cast<float>(now - target_since_);
            const float size =
                (0.3f + 0.045f * dist) * std::exp(-held / static_cast<float>(kSteadyTime)) + 0.06f +
                (player.moving() ? 0.12f : 0.0f);
            const float a = rnd.range(0.0f, 2 * kPi);
            // Never above the chest: a view on open sky keeps the assisted fire going.
            aim_error_ = (player.camera->transform().right() * std::cos(a) -
                          Vec3::up() * std::fabs(std::sin(a)) * 0.6f) *
                         size * rnd.range(0.5f, 1.0f);
        }
        // A bystander near the line of fire: hold the aim off the target until the way is clear.
        Vec3 aim_at = chest + aim_error_;
        const Vec3 line = chest - eye;
        for (auto* c : world_.find_objects_of_type<shooter::Civilian>()) {
            const Vec3 p = c->transform().position() + Vec3{0, 1.0f, 0} - eye;
            const float along = engine::dot(p, line) / std::max(1e-4f, line.sqr_length());
            if (along <= 0 || along >= 1.05f) continue;
            if ((p - line * along).length() < 1.3f) {
                // Down at the ground beside it: a view on open sky would keep the assisted
                // fire going.
                aim_at = e->transform().position() + player.camera->transform().right() * 3.0f -
                         Vec3{0, 0.5f, 0};
                break;
            }
        }
        turn_toward(player, aim_at);
        if (player.health < kLowHealth) {
            // Hurt: back away out of the fight and let the health come back.
            set_move(0, -1);
        } else if (best_d > kCloseEnough) {
            walk_toward(player, best->where, false);
        } else {
            if (now >= strafe_flip_) {
                strafe_flip_ = now + 1.5;
                strafe_dir_ = -strafe_dir_;
            }
            set_move(0.6f * strafe_dir_, 0);
        }
        return;
    }
    target_.reset();

    // Hit by someone out of view: turn where the damage indicator points.
    if (player.last_damage_time() > last_damage_seen_ && now - player.last_damage_time() < 1.5) {
        turn_toward(player, player.last_damage_from() + Vec3{0, 1.2f, 0});
        set_move(0, 0);
        if (now - player.last_damage_time() > 1.0) last_damage_seen_ = player.last_damage_time();
        return;
    }

    // The mission's objective, when it shows one (the extraction point once it is open).
    if (Vec3 objective; world_.service<shooter::KitWorld>().objective(objective) &&
                        walk_toward(player, objective, true))
        return;

    // Someone seen before: go where they were last seen, unless no way leads there.
    // One seen through a window of a shut-in place stays remembered (it is shot at when in
    // view) but is not walked to again for a while.
    const Sighting* recent = nullptr;
    for (const auto& s : sightings_)
        if ((!recent || s.seen > recent->seen) && now >= unreachable_until(s.enemy.get()))
            recent = &s;
    if (recent) {
        if (flat(recent->where - at).length() < kArrived) {
            sightings_.erase(sightings_.begin() + (recent - sightings_.data()));
            return;
        }
        if (walk_toward(player, recent->where, true)) return;
        unreachable_.push_back({recent->enemy, now + kRetryUnreachable});
        blocked_at_ = now;
    }

    // An enemy marked on the minimap (seen before, or shown after a quiet spell): a player
    // heads for the mark, opening doors on the way.
    shooter::EnemyAI* marked = nullptr;
    for (shooter::EnemyAI* e : world_.service<shooter::KitWorld>().enemies()) {
        if (e->dead() || !e->spotted() || now < unreachable_until(e)) continue;
        if (!marked || flat(e->transform().position() - at).sqr_length() <
                           flat(marked->transform().position() - at).sqr_length())
            marked = e;
    }
    if (marked) {
        if (walk_toward(player, marked->transform().position(), true)) return;
        unreachable_.push_back({marked, now + kRetryUnreachable});
        blocked_at_ = now;
    }

    // Nobody known: pull a lever that keeps a gate shut (one in sight, or any once a goal
    // proved to lie behind a gate), else explore the level.
    shooter::Lever* lever = lever_in_sight(player);
    if (!lever && now - blocked_at_ < kRetryUnreachable) lever = shut_gate_lever(at);
    if (lever) {
        const Vec3 handle = lever->transform().position();
        Vec3 stand = handle;
        if (auto* nav = world_.service<shooter::KitWorld>().nav())
            nav->nearest_open(handle, stand, 3);
        if (flat(handle - at).length() < 2.0f) {
            use_on(player, handle);
            return;
        }
        if (walk_toward(player, stand, true)) return;
    }
    Vec3 goal;
    if (next_explore_goal(at, goal)) {
        // A place no way leads to is struck off; the others are still to see.
        if (!walk_toward(player, goal, true)) {
            blocked_at_ = now;
            explore_.erase(std::remove_if(explore_.begin(), explore_.end(),
                                          [&](Vec3 p) { return flat(p - goal).length() < 0.5f; }),
                           explore_.end());
        }
    } else {
        set_move(0, 0);
        in.set_axis("Mouse X", 0.5f);  // look around
        in.set_axis("Mouse Y", 0);
    }
}

}  // namespace adgame
