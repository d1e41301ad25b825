/*
 * Turns a character's movement and AI state into calls on its model's animator. start() looks up
 * the components and clip indices once; after that update() measures ground speed from the change
 * in position and choose() picks a base clip, then lays shots, hits and reloads over it. The AI
 * sends no events: a shot or a hit is noticed because its time is later than the last one seen
 * here.
 */
#include "platform/shooter/character_animator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/world.hpp"
#include "platform/render/rigs.hpp"
#include "platform/shooter/shooter.hpp"

namespace shooter {

namespace {

// Below this ground speed a character counts as standing; between walking and running the
// clip changes half-way.
constexpr float kStandSpeed = 0.25f;

}  // namespace

void CharacterAnimator::describe(engine::Describer<CharacterAnimator>& d) {
    d.field("walk_speed", &CharacterAnimator::walk_speed)
        .field("run_speed", &CharacterAnimator::run_speed)
        .field("fade", &CharacterAnimator::fade);
}

void CharacterAnimator::start() {
    enemy_ = game_object().get_component<EnemyAI>();
    civilian_ = game_object().get_component<Civilian>();
    render::SkinnedModel* m = game_object().get_component_in_children<render::SkinnedModel>();
    model_ = m;
    last_position_ = transform().position();
    if (!m || !m->data()) return;
    namespace clip = render::clip;
    clips_ = {
        m->clip_index(clip::kIdle),   m->clip_index(clip::kWalk),   m->clip_index(clip::kRun),
        m->clip_index(clip::kCrouch), m->clip_index(clip::kAim),    m->clip_index(clip::kFire),
        m->clip_index(clip::kHit),    m->clip_index(clip::kReload), m->clip_index(clip::kDeath)};
    const render::Skeleton& sk = m->data()->skeleton;
    const int roots[] = {sk.find(render::joint::kSpine), sk.find(render::joint::kWeapon)};
    upper_body_ = render::joint_mask(sk, roots);
    // Shots and hits from before this point count as already seen, so they are not played late.
    if (enemy_) {
        seen_shot_ = enemy_->last_shot_time();
        seen_hit_ = enemy_->last_hit_time();
    }
    m->animator().play(clips_.idle, 0);
}

void CharacterAnimator::update() {
    const float dt = static_cast<float>(world().time().delta_time);
    // Halted time would make the division below blow up. The negated test also turns away a NaN.
    if (!(dt > 0)) return;
    const Vec3 here = transform().position();
    const float moved = engine::flat(here - last_position_).length() / dt;
    last_position_ = here;
    // Smoothed, so one frame's stop at a waypoint does not flick to idle and back.
    speed_ += (moved - speed_) * std::min(1.0f, dt * 8);
    choose(dt);
}

void CharacterAnimator::choose(float) {
    render::SkinnedModel* m = model_.get();
    if (!m || !m->data() || dead_) return;
    render::Animator& a = m->animator();
    // Death is played once, without looping, and dead_ then makes later calls return early, so
    // nothing replaces the final pose.
    if (enemy_ && enemy_->dead()) {
        dead_ = true;
        a.stop_overlay();
        a.play(clips_.death, 0.12f, false);
        return;
    }
    const bool crouched = enemy_ && enemy_->crouched();
    const bool aiming = enemy_ && enemy_->state() == EnemyAI::State::Shoot;
    const bool fleeing = civilian_ && civilian_->fleeing();
    if (crouched && clips_.crouch >= 0) {
        a.play(clips_.crouch, fade);
    } else if (speed_ > kStandSpeed) {
        // With the default speeds the switch comes at 0.5 * (1.2 + 3.0) = 2.1 m/s. At 1.8 m/s it
        // walks, at a pace of 1.8 / 1.2 = 1.5.
        const bool run = fleeing || speed_ > 0.5f * (walk_speed + run_speed);
        const int clip = run ? clips_.run : clips_.walk;
        // Feet match the ground: the clip's pace follows the speed, within reason.
        const float pace =
            std::clamp(speed_ / std::max(0.1f, run ? run_speed : walk_speed), 0.6f, 1.6f);
        a.play(clip, fade, true, pace);
    } else {
        a.play(aiming && clips_.aim >= 0 ? clips_.aim : clips_.idle, fade);
    }
    if (!enemy_) return;
    if (enemy_->last_shot_time() > seen_shot_) {
        seen_shot_ = enemy_->last_shot_time();
        a.play_overlay(clips_.fire, 0.03f, upper_body_);
    }
    if (enemy_->last_hit_time() > seen_hit_) {
        seen_hit_ = enemy_->last_hit_time();
        a.play_overlay(clips_.hit, 0.06f, {});
    }
    // Ducking behind cover is when a soldier changes magazines.
    if (crouched && !was_crouched_ && a.overlay_clip() < 0)
        a.play_overlay(clips_.reload, 0.15f, upper_body_, 1.4f);
    // Updated even when a running overlay blocked the reload: that reload is skipped for this
    // crouch, not played later.
    was_crouched_ = crouched;
}

}  // namespace shooter
