/*
 * Runs a grenade from its fuse to its blast, and keeps the combat part of the HUD up to date.
 * CombatHud polls the player, KitWorld and physics and writes positions, texts and active flags
 * into the UI objects it was given, skipping those left unset. Its parts are tied together by
 * spotting: spot_enemies() marks enemies a few times a second, and the minimap and the arrow then
 * show marked enemies. Walls and arrow are updated from update_minimap(), so they stand still
 * without a minimap.
 */
#include "platform/shooter/combat.hpp"

#include <algorithm>
#include <cmath>

#include "platform/device/log.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/world.hpp"
#include "platform/input/controls.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/particles.hpp"
#include "platform/shooter/door.hpp"
#include "platform/shooter/kit_world.hpp"
#include "platform/shooter/nav_grid.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_layout.hpp"
#include "platform/ui/text.hpp"

namespace shooter {

namespace {

using engine::kPi;
constexpr double kHitMarkerTime = 0.15;  // seconds the hit marker shows
constexpr double kDamageTime = 1.0;      // seconds the damage direction shows
constexpr double kSpotInterval = 0.25;   // seconds between checks of what the player sees
constexpr float kWallHeight = 1.5f;      // what stands higher than this is drawn as a wall

// What shields from a blast: everything solid but characters and shells.
constexpr physics::LayerMask kBlastCover = physics::kDefaultRaycastLayers &
                                           ~physics::LayerMask::of(physics::layer::kShell) &
                                           ~physics::LayerMask::of(physics::layer::kPlayer) &
                                           ~physics::LayerMask::of(physics::layer::kEnemy) &
                                           ~physics::LayerMask::of(physics::layer::kCivil);

}  // namespace

// ---- Grenade ---------------------------------------------------------------------------------

void Grenade::describe(engine::Describer<Grenade>& d) {
    d.field("pool_index", &Grenade::pool_index)
        .field("fuse", &Grenade::fuse)
        .field("radius", &Grenade::radius)
        .field("damage", &Grenade::damage)
        .field("bounce", &Grenade::bounce);
    d.method("explode", &Grenade::explode);
}

// The fuse starts in the first update() after this, so a grenade enabled again does not keep the
// blow_at_ of its last throw, and a fuse value set in between still counts.
void Grenade::on_enable() {
    armed_ = false;
}

void Grenade::on_collision_enter(const engine::Contact& contact) {
    auto* body = game_object().get_component<physics::Rigidbody>();
    if (!body) return;
    const Vec3 v = contact.relative_velocity;
    const float into = engine::dot(v, contact.normal);
    // Already moving along the surface or away from it: mirroring now would send it back in.
    if (into >= 0) return;
    // Mirrors the velocity about the surface, then scales it. Landing at (3, -4, 0) on a floor
    // with normal (0, 1, 0) gives into = -4 and a mirrored (3, 4, 0); a bounce of 0.5 leaves (1.5,
    // 2, 0).
    body->velocity = (v - contact.normal * (2 * into)) * std::clamp(bounce, 0.0f, 1.0f);
}

void Grenade::update() {
    if (!armed_) {
        armed_ = true;
        blow_at_ = world().time().time + std::max(0.0f, fuse);
    }
    // The delta_time test keeps it from going off while time is halted, even with a fuse of zero.
    if (world().time().delta_time > 0 && world().time().time >= blow_at_) explode();
}

void Grenade::explode() {
    const Vec3 at = transform().position();
    if (world().has_device()) world().device().audio().play_sound("explosion");
    auto& fx = world().service<render::Effects>();
    fx.explosion(at);
    auto& kit = world().service<KitWorld>();
    // The blast is reported as gunfire because that is what civilians and enemies listen for.
    // EnemyAI::shoot passes false here for its own shots.
    kit.report_gunfire(at, world().time().time, true);
    auto& physics = world().service<physics::PhysicsWorld>();
    // The ray starts 0.3 m up, so a grenade lying on the ground still finds the surface under it.
    // A blast more than 2.2 m above the ground leaves no scorch.
    if (auto g = physics.raycast(at + Vec3(0, 0.3f, 0), {0, -1, 0}, 2.5f,
                                 physics::LayerMask::of(physics::layer::kDefault)))
        fx.scorch(g->point, g->normal);
    bool civilian_hurt = false;
    for (GameObject* o : physics.overlap_sphere(at, radius)) {
        auto* target = o->get_component_in_parent<Damageable>();
        const bool civil = o->compare_tag(kCivilTag);
        if (!target && !civil) continue;
        // Measured to a point a metre above the object's origin, because a character's origin is
        // at its feet and a ray to the feet would easily catch on the ground.
        const Vec3 centre = o->transform().position() + Vec3(0, 1, 0);
        const Vec3 to = centre - at;
        const float dist = to.length();
        // Behind a wall, a crate or a vehicle: the blast does not reach.
        if (dist > 1e-3f) {
            // The ray may end on the victim's own body; anything else in between shields it.
            auto h = physics.raycast(at, to, dist, kBlastCover);
            // People are not in kBlastCover, so one never shields another. A damageable thing on
            // another layer can stop the ray itself, perhaps with a child's collider; that is the
            // victim, not cover.
            if (h && h->object && h->object != o &&
                (!target || h->object->get_component_in_parent<Damageable>() != target))
                continue;
        }
        // Only noted here: a civilian takes no damage from the blast, and the failure is reported
        // once the loop is done.
        if (civil) {
            civilian_hurt = true;
            continue;
        }
        // Falls from full damage at the centre to a third at the radius. With damage 90 and radius
        // 6, a target 3 m away takes 60 and one at 6 m takes 30. The clamp keeps that third for a
        // target whose edge is inside the sphere but whose centre is outside.
        const float share =
            1 - (2.0f / 3.0f) * std::clamp(dist / std::max(radius, 0.01f), 0.0f, 1.0f);
        // The grenade is named as the source, so an enemy that survives and was not yet engaged
        // takes the place of the blast as the player's last known position.
        target->apply_damage(damage * share, &game_object());
    }
    // The pool is a global, so it may belong to another world; a grenade goes back only to a pool
    // of its own world and is destroyed otherwise.
    ObjectPool* pool = ObjectPool::instance;
    if (pool && &pool->world() == &world())
        pool->recycle(&game_object(), pool_index);
    else
        world().destroy(&game_object());
    // Reported once however many bystanders were caught, after the other targets have taken their
    // damage and the grenade has been handed back.
    if (civilian_hurt) {
        device::log("grenade hit a bystander");
        world().service<MissionLink>().report_failure(kReasonGrenadeCivilian);
    }
}

// ---- CombatHud -------------------------------------------------------------------------------

void CombatHud::describe(engine::Describer<CombatHud>& d) {
    d.field("player", &CombatHud::player)
        .field("hit_marker", &CombatHud::hit_marker)
        .field("damage_indicator", &CombatHud::damage_indicator)
        .field("low_health", &CombatHud::low_health)
        .field("kill_count", &CombatHud::kill_count)
        .field("minimap", &CombatHud::minimap)
        .field("minimap_range", &CombatHud::minimap_range)
        .field("minimap_walls", &CombatHud::minimap_walls)
        .field("objective_arrow", &CombatHud::objective_arrow)
        .field("reveal_after", &CombatHud::reveal_after)
        .field("low_health_below", &CombatHud::low_health_below)
        .field("indicator_radius", &CombatHud::indicator_radius)
        .field("crosshair", &CombatHud::crosshair)
        .field("crosshair_spread", &CombatHud::crosshair_spread)
        .field("crosshair_color", &CombatHud::crosshair_color)
        .field("crosshair_enemy_color", &CombatHud::crosshair_enemy_color)
        .field("weapon_name", &CombatHud::weapon_name)
        .field("grenade_count", &CombatHud::grenade_count)
        .field("use_prompt", &CombatHud::use_prompt)
        .field("use_key", &CombatHud::use_key);
}

void CombatHud::update() {
    auto& kit = world().service<KitWorld>();
    FPSPlayer* p = player ? player : kit.player();
    if (!p) return;
    const double now = world().time().time;
    auto show = [](GameObject* o, bool on) {
        if (o && o->active_self() != on) o->set_active(on);
    };
    // The marker hangs on the time of the last hit, not on a timer of its own, so another hit
    // simply extends it.
    show(hit_marker, now - kit.last_hit() < kHitMarkerTime);

    const bool hurt = now - p->last_damage_time() < kDamageTime;
    show(damage_indicator, hurt);
    if (hurt && damage_indicator) {
        // Where the hit came from, turned into the view: up on the screen is straight ahead.
        const Vec3 to = flat(p->last_damage_from() - p->transform().position());
        const Vec3 fwd = flat(p->transform().forward());
        // Both headings are measured from +z toward +x, so zero is straight ahead. Facing +z with
        // the attacker at +x gives a quarter turn: the indicator sits at (indicator_radius, 0), on
        // the right, rotated by -90 degrees. The difference may pass half a turn, which sine,
        // cosine and the rotation do not mind.
        const float angle = std::atan2(to.x, to.z) - std::atan2(fwd.x, fwd.z);
        if (auto* r = damage_indicator->get_component<ui::RectLayout>())
            r->position = {std::sin(angle) * indicator_radius, std::cos(angle) * indicator_radius};
        damage_indicator->transform().set_local_rotation(
            engine::Quat::euler(0, 0, -angle * 180 / kPi));
    }

    // A threshold of zero switches the warning off and also keeps the division below from dividing
    // by zero. With a threshold of 30 and health at 10 the alpha is 0.15 + 0.45 * 2/3 = 0.45.
    const bool low = p->health < low_health_below && low_health_below > 0;
    show(low_health, low);
    if (low && low_health)
        if (auto* img = low_health->get_component<ui::Image>())
            img->color.a = 0.15f + 0.45f * (1 - std::max(0.0f, p->health) / low_health_below);

    if (kill_count && kit.kills() != shown_kills_) {
        shown_kills_ = kit.kills();
        if (auto* t = kill_count->get_component<ui::Text>()) {
            kill_text_ = "Kills: " + std::to_string(shown_kills_);
            t->text = kill_text_;
        }
    }
    update_crosshair(*p, now);
    update_labels(*p);
    if (minimap) {
        // Spotting casts a ray per candidate, so it runs at intervals, while the minimap moves its
        // marks every frame.
        if (now >= next_spot_) {
            next_spot_ = now + kSpotInterval;
            spot_enemies(*p);
        }
        update_minimap(*p);
    }
}

void CombatHud::update_crosshair(FPSPlayer& p, double now) {
    if (!crosshair) return;
    const auto& marks = crosshair->children();
    // Remembers where the marks sit when closed. The spread is worked out from these positions
    // each frame; working from the current ones would push the marks further out every time.
    if (cross_rest_.size() != marks.size()) {
        cross_rest_.clear();
        for (GameObject* m : marks) {
            const auto* r = m->get_component<ui::RectLayout>();
            cross_rest_.push_back(r ? r->position : ui::Vec2{});
        }
    }
    // Moving spreads it part-way, a shot of the player's all the way; it closes again in a
    // fraction of a second, as the aim settles.
    const bool fired = now - world().service<KitWorld>().last_player_gunfire().time < 0.12;
    const float want = fired ? 1.0f : p.moving() ? 0.5f : 0.0f;
    const float dt = static_cast<float>(world().time().delta_time);
    // Opens at once but closes at 4 per second, so a full spread takes a quarter of a second to
    // close, and it stops at 0.5 while the player is moving.
    spread_ = want > spread_ ? want : std::max(want, spread_ - dt * 4);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        auto* r = marks[i]->get_component<ui::RectLayout>();
        if (!r) continue;
        const ui::Vec2 rest = cross_rest_[i];
        const float len = std::sqrt(rest.x * rest.x + rest.y * rest.y);
        if (len < 1e-3f) continue;  // a centre dot stays put
        // Dividing by len moves each mark outward by the same distance. A mark resting at (0, 10)
        // with crosshair_spread 12 and spread_ 0.5 gets out = 0.6 and lands at (0, 16), 6 units
        // further out.
        const float out = crosshair_spread * spread_ / len;
        r->position = {rest.x * (1 + out), rest.y * (1 + out)};
    }

    auto hit = world().service<physics::PhysicsWorld>().raycast_from_main_camera();
    const bool red = hit && (hit->object ? hit->object->layer() : hit->layer) == kEnemyLayer;
    // cross_tinted_ forces the first colouring, when cross_red_ does not yet stand for anything
    // painted. Later the images are touched only when the aim moves on or off an enemy, so a
    // changed colour setting shows at the next such switch.
    if (cross_tinted_ && red == cross_red_) return;
    cross_tinted_ = true;
    cross_red_ = red;
    for (GameObject* m : marks)
        if (auto* img = m->get_component<ui::Image>())
            img->color = red ? crosshair_enemy_color : crosshair_color;
}

void CombatHud::update_labels(FPSPlayer& p) {
    auto text_of = [](GameObject* o) { return o ? o->get_component<ui::Text>() : nullptr; };
    // Texts change only when what they show changes: no string is built on a steady frame.
    if (ui::Text* t = text_of(weapon_name)) {
        PlayerWeapons* rack = p.weapons();
        const Weapon* w = rack ? rack->drawn() : nullptr;
        // Only the pointer is compared, so renaming the weapon in hand does not refresh the label.
        if (w != shown_weapon_) {
            shown_weapon_ = w;
            t->text = w ? w->display_name : std::string();
        }
    }
    if (ui::Text* t = text_of(grenade_count); t && p.grenades != shown_grenades_) {
        shown_grenades_ = p.grenades;
        t->text = "Grenades " + std::to_string(std::max(0, p.grenades));
    }
    if (use_prompt) {
        const char* verb = p.use_verb_in_view();
        const auto* controls = world().find_service<input::Controls>();
        const bool touch = controls && controls->touch_screen();
        // The verb is compared by address; equal text at another address merely costs a rewrite.
        // Touch is compared too, because the wording differs between a touch screen and a key.
        if (verb != shown_verb_ || touch != shown_touch_) {
            shown_verb_ = verb;
            shown_touch_ = touch;
            if (verb)
                if (ui::Text* t = text_of(use_prompt))
                    t->text = touch ? std::string("Use: ") + verb : use_key + " " + verb;
        }
        if (use_prompt->active_self() != (verb != nullptr)) use_prompt->set_active(verb != nullptr);
    }
}

void CombatHud::spot_enemies(FPSPlayer& p) {
    const engine::Camera* cam = p.camera ? p.camera->get_component<engine::Camera>() : nullptr;
    if (!cam) return;
    const engine::Transform& t = p.camera->transform();
    const Vec3 eye = t.position(), fwd = t.forward();
    // The camera's angle is halved, then widened by 1.8 and capped at 90 degrees: a field of view
    // of 60 gives a cone of 54 degrees to each side.
    const float half = cam->field_of_view * 0.5f * kPi / 180;
    const float cos_wide = std::cos(std::min(half * 1.8f, kPi / 2));  // the view is wider than tall
    auto& physics = world().service<physics::PhysicsWorld>();
    // The camera sits within the player's body, which must not be the first thing the ray meets.
    const physics::LayerMask mask =
        physics::kDefaultRaycastLayers & ~physics::LayerMask::of(physics::layer::kPlayer);
    for (EnemyAI* e : world().service<KitWorld>().enemies()) {
        if (e->spotted() || e->dead()) continue;
        const Vec3 to = e->transform().position() + Vec3(0, 1.2f, 0) - eye;
        const float len = to.length();
        if (len < 1e-3f || engine::dot(to / len, fwd) < cos_wide) continue;
        // The ray runs a metre past the aim point and must meet this very enemy first: a wall or
        // another enemy in front leaves it unmarked.
        auto h = physics.raycast(eye, to, len + 1, mask);
        if (h && h->object && h->object->get_component_in_parent<EnemyAI>() == e) e->mark_spotted();
    }
    // A quiet spell (nobody new in view, no hit taken) ends with the nearest enemy left marked:
    // the player learns where to go instead of walking the streets for minutes.
    const double now = world().time().time;
    int spotted = 0;
    for (EnemyAI* e : world().service<KitWorld>().enemies())
        if (e->spotted() && !e->dead()) ++spotted;
    // A rise in the count means someone new was marked; a kill lowers it and does not restart the
    // quiet spell. The damage window is two checks long, so a hit between checks is not missed.
    if (spotted > spotted_count_ || now - p.last_damage_time() < kSpotInterval * 2)
        quiet_since_ = now;
    spotted_count_ = spotted;
    // Needs no living enemy to be marked at the moment, but time that passed while one was marked
    // counts toward the wait. A reveal_after of zero turns this off.
    if (reveal_after > 0 && spotted == 0 && now - quiet_since_ >= reveal_after) {
        EnemyAI* nearest = nullptr;
        float best = 0;
        for (EnemyAI* e : world().service<KitWorld>().enemies()) {
            if (e->dead()) continue;
            const float d = flat(e->transform().position() - p.transform().position()).sqr_length();
            if (!nearest || d < best) nearest = e, best = d;
        }
        if (nearest) nearest->mark_spotted();
        quiet_since_ = now;
    }
}

void CombatHud::update_minimap(FPSPlayer& p) {
    const auto& marks = minimap->children();
    if (marks.empty()) return;
    const auto* frame = minimap->get_component<ui::RectLayout>();
    const float half = frame ? std::min(frame->size.x, frame->size.y) * 0.5f : 100;
    const Vec3 at = p.transform().position();
    const Vec3 fwd = flat(p.transform().forward()).normalized();
    const Vec3 right = engine::cross(Vec3::up(), fwd);
    // Units per metre. With half = 100 and a range of 50 the scale is 2, so an enemy 60 m straight
    // ahead comes out at y = 120 and is pulled back to 100 on the rim.
    const float scale = half / std::max(1.0f, minimap_range);
    std::size_t next = 1;  // marks[0] is the player, always in the middle
    for (EnemyAI* e : world().service<KitWorld>().enemies()) {
        // With more spotted enemies than marks, the order of KitWorld's list decides who is shown,
        // not the distance.
        if (next >= marks.size()) break;
        if (!e->spotted() || e->dead()) continue;
        const Vec3 d = flat(e->transform().position() - at);
        float x = engine::dot(d, right) * scale, y = engine::dot(d, fwd) * scale;
        const float r = std::sqrt(x * x + y * y);
        if (r > half) x *= half / r, y *= half / r;  // kept on the rim when out of range
        GameObject* m = marks[next++];
        if (auto* rl = m->get_component<ui::RectLayout>()) rl->position = {x, y};
        if (!m->active_self()) m->set_active(true);
    }
    // Carries on from the first unused mark, hiding those left over from enemies that have died.
    for (; next < marks.size(); ++next)
        if (marks[next]->active_self()) marks[next]->set_active(false);
    if (minimap_walls) update_walls(p, scale);
    if (objective_arrow) update_arrow(p, half);
}

void CombatHud::gather_walls() {
    walls_.clear();
    // Heights are judged from the nav grid's own level, or from zero when there is no grid.
    const float ground =
        walls_of_ ? static_cast<const NavGrid*>(walls_of_)->transform().position().y : 0.0f;
    for (physics::Collider* c : world().service<physics::PhysicsWorld>().colliders()) {
        if (!c || c->is_trigger || !c->is_active_and_enabled()) continue;
        const int layer = c->game_object().layer();
        if (layer != physics::layer::kDefault && layer != physics::layer::kWater) continue;
        // What moves is not drawn where it stood when the level began: doors, bodies.
        if (c->attached_rigidbody() || c->game_object().get_component_in_parent<Door>()) continue;
        const physics::Aabb b = c->bounds();
        // With the ground at 0, a crate 1 m high is left out, a wall 3 m high is kept, and a roof
        // that starts at 9 m is left out.
        if (b.max.y < ground + kWallHeight || b.min.y > ground + 8) continue;
        // The footprint is the axis-aligned box, so a wall standing at an angle is drawn as the
        // larger box around it.
        walls_.push_back({b.min.x, b.min.z, b.max.x, b.max.z});
    }
}

void CombatHud::update_walls(FPSPlayer& p, float scale) {
    const void* level = world().service<KitWorld>().nav();
    // The nav grid's address stands for the level: walls are gathered when it changes, and
    // colliders added later in the same level do not appear.
    if (level != walls_of_) {
        walls_of_ = level;
        gather_walls();
    }
    const auto& pieces = minimap_walls->children();
    const Vec3 at = p.transform().position();
    const Vec3 fwd = flat(p.transform().forward()).normalized();
    const Vec3 right = engine::cross(Vec3::up(), fwd);
    const float heading = std::atan2(fwd.x, fwd.z);
    // Cut to the square that fits inside the minimap's circle at any heading.
    const float reach = std::max(1.0f, minimap_range) * 0.7f;
    std::size_t next = 0;
    for (const Footprint& w : walls_) {
        if (next >= pieces.size()) break;
        // With a range of 50 the reach is 35, whose corners lie about 49.5 m out, just inside the
        // rim. For a player at x = 0, a wall from 20 to 80 is cut to 20 to 35 and drawn 15 m wide
        // around 27.5.
        const float x0 = std::max(w.x0, at.x - reach), x1 = std::min(w.x1, at.x + reach);
        const float z0 = std::max(w.z0, at.z - reach), z1 = std::min(w.z1, at.z + reach);
        // Nothing is left after the cut, so the wall takes up no piece.
        if (x0 >= x1 || z0 >= z1) continue;
        const Vec3 d{(x0 + x1) * 0.5f - at.x, 0, (z0 + z1) * 0.5f - at.z};
        GameObject* piece = pieces[next++];
        if (auto* rl = piece->get_component<ui::RectLayout>()) {
            rl->position = {engine::dot(d, right) * scale, engine::dot(d, fwd) * scale};
            // The minimum size keeps a thin wall visible when the scale is small.
            rl->size = {std::max(1.5f, (x1 - x0) * scale), std::max(1.5f, (z1 - z0) * scale)};
        }
        // Heading up: the world's north turns against the player's heading.
        piece->transform().set_local_rotation(engine::Quat::euler(0, 0, heading * 180 / kPi));
        if (!piece->active_self()) piece->set_active(true);
    }
    for (; next < pieces.size(); ++next)
        if (pieces[next]->active_self()) pieces[next]->set_active(false);
}

void CombatHud::update_arrow(FPSPlayer& p, float half) {
    const Vec3 at = p.transform().position();
    EnemyAI* nearest = nullptr;
    float best = 0;
    int left = 0;
    for (EnemyAI* e : world().service<KitWorld>().enemies()) {
        if (e->dead()) continue;
        // Counts living enemies whether spotted or not, so the label gives the true number left
        // while the arrow points only at one already marked.
        ++left;
        if (!e->spotted()) continue;
        const float d = flat(e->transform().position() - at).sqr_length();
        if (!nearest || d < best) nearest = e, best = d;
    }
    // The mission's own objective, when it has one, before any enemy.
    Vec3 goal;
    const bool objective = world().service<KitWorld>().objective(goal);
    if (!objective && nearest) goal = nearest->transform().position();
    const bool show = objective || nearest != nullptr;
    if (objective_arrow->active_self() != show) objective_arrow->set_active(show);
    if (!show) return;
    // The order of the children matters: the first is the pointer, the second the label.
    const auto& parts = objective_arrow->children();
    if (parts.size() > 1)
        if (auto* t = parts[1]->get_component<ui::Text>()) {
            left_text_ = objective
                             ? std::string("Extraction")
                             : std::to_string(left) + (left == 1 ? " enemy left" : " enemies left");
            if (t->text != left_text_) t->text = left_text_;
        }
    if (parts.empty()) return;
    const Vec3 to = flat(goal - at);
    const Vec3 fwd = flat(p.transform().forward());
    // The same angle as for the damage indicator, placed 10 units outside the minimap's rim so
    // that it does not cover the marks.
    const float angle = std::atan2(to.x, to.z) - std::atan2(fwd.x, fwd.z);
    GameObject* pointer = parts[0];
    if (auto* r = pointer->get_component<ui::RectLayout>())
        r->position = {std::sin(angle) * (half + 10), std::cos(angle) * (half + 10)};
    pointer->transform().set_local_rotation(engine::Quat::euler(0, 0, -angle * 180 / kPi));
}

}  // namespace shooter
