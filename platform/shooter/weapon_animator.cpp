#include "platform/shooter/weapon_animator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/camera.hpp"
#include "platform/engine/world.hpp"
#include "platform/render/rigs.hpp"
#include "platform/shooter/shooter.hpp"

namespace shooter {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBobRate = 1.8f;     // steps a second while walking
constexpr float kDipDegrees = 28;    // how far it tips down while reloading
constexpr float kSwayLimit = 0.03f;  // metres
// With arms: the player's shoulders under the eye (the camera's space), which the reload's dip
// turns the weapon and arms about, so the arms stay on the body; and how far it turns.
constexpr Vec3 kShoulders{0, -0.3f, -0.08f};
constexpr float kArmsDipDegrees = 5;
constexpr float kArmsRollDegrees = 10;

}  // namespace

void WeaponAnimator::describe(engine::Describer<WeaponAnimator>& d) {
    d.field("kick", &WeaponAnimator::kick)
        .field("kick_pitch", &WeaponAnimator::kick_pitch)
        .field("recover", &WeaponAnimator::recover)
        .field("bob", &WeaponAnimator::bob)
        .field("sway", &WeaponAnimator::sway)
        .field("scope", &WeaponAnimator::scope);
}

void WeaponAnimator::start() {
    weapon_ = game_object().get_component<Weapon>();
    render::SkinnedModel* m = game_object().get_component_in_children<render::SkinnedModel>();
    model_ = m;
    if (m)
        for (engine::GameObject* child : m->game_object().children())
            if (auto* arms = child->get_component<render::SkinnedModel>()) arms_ = arms;
    player_ = game_object().get_component_in_parent<FPSPlayer>();
    if (m) {
        rest_position_ = m->transform().local_position();
        rest_rotation_ = m->transform().local_rotation();
    }
    last_forward_ = transform().forward();
    if (weapon_) shots_seen_ = weapon_->shots_fired();
    place_points();
    started_ = true;
}

void WeaponAnimator::place_points() {
    render::SkinnedModel* m = model_.get();
    if (!weapon_ || !m) return;
    const engine::Transform& t = m->transform();
    auto put = [&](GameObject* o, const char* name) {
        Vec3 p;
        if (!o || !m->point_local(name, p)) return;
        // The point in the model object's space, carried into the weapon object's space.
        const Vec3 local =
            t.local_position() + t.local_rotation() * engine::scale(p, t.local_scale());
        o->transform().set_local_position(local);
    };
    put(weapon_->muzzle_flash, render::point::kMuzzle);
    put(weapon_->shell_port, render::point::kShellPort);
}

void WeaponAnimator::on_disable() {
    kick_ = dip_ = 0;
    sway_ = {};
    reloading_ = false;
    if (scope) scope->set_active(false);
    if (render::SkinnedModel* m = started_ ? model_.get() : nullptr) {
        m->transform().set_local_position(rest_position_);
        m->transform().set_local_rotation(rest_rotation_);
        m->set_enabled(true);
    }
    // Drawn again holding the weapon, not halfway through a reload it no longer does.
    if (render::SkinnedModel* arms = started_ ? arms_.get() : nullptr) {
        arms->animator().stop_overlay();
        arms->animator().play(arms->clip_index(render::clip::kIdle), 0);
        arms->set_enabled(true);
    }
}

void WeaponAnimator::update() {
    const float dt = static_cast<float>(world().time().delta_time);
    render::SkinnedModel* m = model_.get();
    if (!(dt > 0) || !weapon_ || !m) return;
    render::SkinnedModel* arms = arms_.get();
    // A shot: the action cycles and the whole gun kicks.
    if (weapon_->shots_fired() != shots_seen_) {
        shots_seen_ = weapon_->shots_fired();
        kick_ = std::min(1.5f, kick_ + 1);
        for (render::SkinnedModel* s : {m, arms})
            if (s) s->animator().play_overlay(s->clip_index(render::clip::kFire), 0.01f, {});
    }
    kick_ *= std::exp(-recover * dt);
    if (weapon_->reloading() && !reloading_) {
        // The arms' reload is as long as the weapon's, so both play at the weapon's pace.
        const int clip = m->clip_index(render::clip::kReload);
        const float length =
            clip >= 0 ? m->data()->clips[static_cast<std::size_t>(clip)].duration : 1;
        const float speed = length / std::max(0.1f, weapon_->reload_time);
        for (render::SkinnedModel* s : {m, arms})
            if (s) {
                s->animator().play(s->clip_index(render::clip::kReload), 0, false, speed);
                s->animator().rewind();
            }
    } else if (!weapon_->reloading() && reloading_ && arms) {
        arms->animator().play(arms->clip_index(render::clip::kIdle), 0.1f);
    }
    reloading_ = weapon_->reloading();
    dip_ += ((reloading_ ? 1.0f : 0.0f) - dip_) * std::min(1.0f, dt * 8);

    // Bob while walking, fading in and out with the walk.
    const FPSPlayer* player = player_.get();
    const bool walking = player && player->moving();
    bob_weight_ += ((walking ? 1.0f : 0.0f) - bob_weight_) * std::min(1.0f, dt * 6);
    bob_phase_ = std::fmod(bob_phase_ + dt * kBobRate * 2 * kPi, 4 * kPi);
    const float bx = bob * bob_weight_ * std::sin(bob_phase_ / 2);
    const float by = -bob * bob_weight_ * std::abs(std::cos(bob_phase_ / 2));

    // Sway: the gun lags behind a turn of the view, then catches up.
    const Vec3 forward = transform().forward();
    const Vec3 turn = transform().rotation().inverse() * (forward - last_forward_);
    last_forward_ = forward;
    const float deg_per_s = 57.3f / dt;
    Vec3 target{std::clamp(-turn.x * deg_per_s * sway, -kSwayLimit, kSwayLimit),
                std::clamp(-turn.y * deg_per_s * sway, -kSwayLimit, kSwayLimit), 0};
    sway_ = engine::lerp(sway_, target, std::min(1.0f, dt * 10));

    if (!arms) {
        const Vec3 offset{bx + sway_.x, by + sway_.y - 0.06f * dip_, -kick * kick_};
        m->transform().set_local_position(rest_position_ + offset);
        m->transform().set_local_rotation(
            rest_rotation_ *
            engine::Quat::euler(-kick_pitch * kick_ + kDipDegrees * dip_, 0, -18 * dip_));
    } else {
        // Tipping the gun about its grip would swing the shoulders up into view: the dip
        // turns gun and arms together about the shoulders instead.
        const Vec3 offset{bx + sway_.x, by + sway_.y, -kick * kick_};
        const Vec3 pivot = kShoulders - transform().local_position();
        const engine::Quat dip =
            engine::Quat::euler(kArmsDipDegrees * dip_, 0, -kArmsRollDegrees * dip_);
        m->transform().set_local_position(pivot + dip * (rest_position_ + offset - pivot));
        m->transform().set_local_rotation(dip * rest_rotation_ *
                                          engine::Quat::euler(-kick_pitch * kick_, 0, 0));
    }

    // The scope picture replaces the gun while the camera is zoomed to this weapon's view.
    bool zoomed = false;
    if (weapon_->zoom_fov > 0)
        if (const auto* cam = game_object().get_component_in_parent<engine::Camera>())
            zoomed = std::abs(cam->field_of_view - weapon_->zoom_fov) < 0.01f;
    if (scope && scope->active_self() != zoomed) scope->set_active(zoomed);
    if (m->enabled() == zoomed) m->set_enabled(!zoomed);
    if (arms && arms->enabled() == zoomed) arms->set_enabled(!zoomed);
}

}  // namespace shooter
