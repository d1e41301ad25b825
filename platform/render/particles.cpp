/*
 * Simulates short-lived sprites in a fixed pool and turns game events into bursts of them. Effects
 * first catches up with the world's clock in sync(), then hands a Burst to ParticleField::emit(),
 * which fills free slots after the living ones; step() moves and ages them and closes the gaps
 * left by the dead. A reader calls sync(), walks live(), and asks strength() and tint() how each
 * particle looks at its age. Field, decals and clock_ are stepped together, so the camera shake,
 * timed on clock_, keeps pace with the sprites.
 */
#include "platform/render/particles.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/world.hpp"

namespace render {

using engine::Color;
using engine::Vec3;

ParticleField::ParticleField(std::size_t capacity) : pool_(capacity) {}

// Returns a value in [0, 1): the top 24 bits fit a float exactly, so the largest result is just
// under 1. seed_ must not be 0, since the shifts would then give 0 for ever.
float ParticleField::random01() {
    // xorshift: cheap, and the same sequence every run so frames can be compared.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

// With 1020 of 1024 slots taken, a burst of 20 emits 4 and adds 16 to dropped_. A negative count
// emits nothing and drops nothing.
int ParticleField::emit(const Burst& b) {
    const int room = static_cast<int>(pool_.size() - count_);
    const int n = std::clamp(b.count, 0, room);
    dropped_ += static_cast<std::uint64_t>(std::max(0, b.count - n));
    // A direction too short to normalize falls back to straight up.
    Vec3 axis = b.direction.sqr_length() > 1e-8f ? b.direction.normalized() : Vec3(0, 1, 0);
    for (int i = 0; i < n; ++i) {
        // A random direction, pulled toward the axis as the spread narrows.
        Vec3 r(random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1);
        if (r.sqr_length() < 1e-6f) r = axis;
        Vec3 dir = (axis * (1 - b.spread) + r.normalized() * b.spread);
        // Around a spread of 0.5 a random direction opposite the axis can cancel it out, leaving
        // nothing to normalize.
        if (dir.sqr_length() < 1e-6f) dir = axis;
        dir = dir.normalized();
        // The slot may still hold a dead particle's values, so each field is assigned below; a
        // field added to Particle needs its line here too.
        Particle& p = pool_[count_++];
        p.position = b.position + Vec3(random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1) *
                                      b.position_jitter;
        // Jitter only slows: a speed of 5 with the default 0.5 gives between 2.5 and 5.
        p.velocity = dir * (b.speed * (1 - b.speed_jitter * random01()));
        p.color = b.color;
        p.size = b.size;
        p.grow = b.grow;
        p.age = 0;
        // The floor keeps life above zero, because strength() and tint() divide by it.
        p.life = std::max(0.01f, b.life * (1 - b.life_jitter * random01()));
        p.gravity = b.gravity;
        p.drag = b.drag;
        p.fade_in = b.fade_in;
        p.glow = b.glow;
        p.flame = b.flame;
    }
    return n;
}

void ParticleField::step(float dt) {
    if (dt <= 0) return;
    std::size_t i = 0;
    while (i < count_) {
        Particle& p = pool_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last living one takes its place: the living stay packed at the front.
            p = pool_[--count_];
            // i stays put, so the particle just moved into this slot gets its own step too.
            continue;
        }
        p.velocity.y -= p.gravity * dt;
        // Dividing, rather than subtracting a share, keeps the velocity from reversing on a long
        // step: drag 3 over 2 seconds leaves a seventh of it.
        p.velocity *= 1 / (1 + p.drag * dt);
        p.position += p.velocity * dt;
        p.size = std::max(0.0f, p.size + p.grow * dt);
        ++i;
    }
}

// Halfway through its life, past its fade-in, a particle of alpha 0.8 shows 0.8 * 0.5 * 0.75 =
// 0.3. The fade-in counts in seconds, not as a share of life.
float ParticleField::strength(const Particle& p) {
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    const float in = p.fade_in > 0 ? std::min(1.0f, p.age / p.fade_in) : 1.0f;
    return p.color.a * in * (1 - t) * (1 - t * 0.5f);
}

Color ParticleField::tint(const Particle& p) {
    if (!p.flame) return p.color;
    // Values before the tone curve: the core's 1.6 comes out near full red, its green about
    // three quarters, so the middle of the ball reads yellow-orange and never white.
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    const Color ember{0.9f, 0.22f, 0.04f, p.color.a}, soot{0.22f, 0.12f, 0.07f, p.color.a};
    auto mix = [](const Color& a, const Color& b, float k) {
        return Color{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a};
    };
    // Both branches give ember at 0.55, so the colour does not jump. At 0.775 the second is half
    // way to soot, with red at 0.56.
    if (t < 0.55f) return mix(p.color, ember, t / 0.55f);
    return mix(ember, soot, (t - 0.55f) / 0.45f);
}

void Effects::sync() const {
    if (!world_) return;
    const double now = world_->time().time;
    // The first call only notes the time, and a second call at the same time changes nothing. If
    // the clock has gone back, the new time is taken without a step.
    if (synced_at_ >= 0 && now > synced_at_) {
        // A long hitch (a load, a pause) ages everything out rather than simulating it.
        const auto dt = static_cast<float>(std::min(now - synced_at_, 2.0));
        field_.step(dt);
        decals_.step(dt);
        clock_ += dt;
    }
    synced_at_ = now;
}

void Effects::step(float seconds) {
    field_.step(seconds);
    decals_.step(seconds);
    // Ignores negative time, as the field's own step does.
    clock_ += std::max(0.0f, seconds);
}

void Effects::muzzle_smoke(Vec3 muzzle, Vec3 direction) {
    // Catching up before emitting matters: otherwise the next sync would age the new particles by
    // time that passed before they existed.
    sync();
    field_.emit({.position = muzzle + direction.normalized() * 0.05f,
                 .direction = direction + Vec3(0, 0.4f, 0),
                 .spread = 0.35f,
                 .speed = 0.8f,
                 .count = 3,
                 .life = 0.6f,
                 .size = 0.03f,
                 .grow = 0.25f,
                 .color = Color{0.75f, 0.75f, 0.72f, 0.35f},
                 .gravity = -0.3f,  // warm smoke rises a little
                 .drag = 3,
                 .fade_in = 0.05f});
}

void Effects::impact(Vec3 point, Vec3 normal, Surface surface) {
    sync();
    // Lifts the burst off the surface along the normal, which should be of unit length for the
    // offset to hold.
    const Vec3 at = point + normal * 0.03f;
    // A body keeps no hole: the game marks the ground by it instead (blood()).
    if (surface != Surface::Flesh)
        decals_.add(DecalKind::BulletHole, point, normal, 0.06f,
                    surface == Surface::Metal ? Color{0.16f, 0.15f, 0.14f, 0.95f}
                                              : Color{0.08f, 0.07f, 0.06f, 0.9f},
                    8, 3);
    switch (surface) {
        case Surface::Metal:  // sparks
            field_.emit({.position = at,
                         .direction = normal,
                         .spread = 0.6f,
                         .speed = 5,
                         .count = 8,
                         .life = 0.35f,
                         .size = 0.015f,
                         .color = Color{1.0f, 0.8f, 0.4f, 1},
                         .gravity = 9.8f,
                         .drag = 1,
                         .glow = true});
            break;
        case Surface::Flesh:  // a puff
            field_.emit({.position = at,
                         .direction = normal,
                         .spread = 0.5f,
                         .speed = 1.2f,
                         .count = 5,
                         .life = 0.4f,
                         .size = 0.04f,
                         .grow = 0.15f,
                         .color = Color{0.55f, 0.05f, 0.04f, 0.8f},
                         .gravity = 3,
                         .drag = 4});
            break;
        case Surface::Ground:  // dust
            field_.emit({.position = at,
                         .direction = normal,
                         .spread = 0.45f,
                         .speed = 1.6f,
                         .count = 6,
                         .life = 0.8f,
                         .size = 0.05f,
                         .grow = 0.3f,
                         .color = Color{0.62f, 0.55f, 0.45f, 0.6f},
                         .gravity = 1.5f,
                         .drag = 3,
                         .fade_in = 0.04f});
            break;
    }
}

// Takes up to 53 slots, and when the pool is nearly full the later bursts, debris first of all,
// are the ones cut short.
void Effects::explosion(Vec3 centre) {
    sync();
    // Smoke first: the pool draws in order, so the fire lies over its own smoke until it
    // cools, and the smoke thickens as the fire goes.
    field_.emit({.position = centre + Vec3(0, 0.6f, 0),  // smoke
                 .direction = {0, 1, 0},
                 .spread = 0.8f,
                 .speed = 2,
                 .count = 20,
                 .life = 2.5f,
                 .size = 0.5f,
                 .grow = 0.9f,
                 .position_jitter = 0.5f,
                 .color = Color{0.45f, 0.43f, 0.41f, 0.7f},
                 .gravity = -0.6f,
                 .drag = 1.5f,
                 .fade_in = 0.35f});
    // A brief flash, warm and small enough that the tone curve keeps it yellow.
    field_.emit({.position = centre + Vec3(0, 0.3f, 0),
                 .spread = 1,
                 .speed = 0.2f,
                 .count = 1,
                 .life = 0.12f,
                 .life_jitter = 0,
                 .size = 1.4f,
                 .grow = 4,
                 .color = Color{0.55f, 0.36f, 0.1f, 0.8f},
                 .glow = true});
    field_.emit({.position = centre + Vec3(0, 0.4f, 0),  // the fireball's body
                 .spread = 1,
                 .speed = 3.2f,
                 .count = 20,
                 .life = 0.7f,
                 .size = 0.5f,
                 .grow = 1.1f,
                 .position_jitter = 0.3f,
                 .color = Color{1.6f, 0.85f, 0.22f, 0.95f},
                 .gravity = -2.5f,
                 .drag = 3,
                 .flame = true});
    field_.emit({.position = centre + Vec3(0, 0.2f, 0),  // debris
                 .direction = {0, 1, 0},
                 .spread = 0.7f,
                 .speed = 7,
                 .count = 12,
                 .life = 1.1f,
                 .size = 0.04f,
                 .color = Color{0.2f, 0.17f, 0.14f, 1},
                 .gravity = 9.8f,
                 .drag = 0.5f});

    blast_at_ = centre;
    // Only the latest blast is remembered, so a new one replaces the shake of the one before.
    // clock_ is current here because of the sync above.
    blast_time_ = clock_;
}

void Effects::scorch(Vec3 point, Vec3 normal) {
    sync();
    decals_.add(DecalKind::Scorch, point, normal, 1.3f, Color{0.04f, 0.035f, 0.03f, 0.85f}, 14, 5);
}

void Effects::blood(Vec3 point, Vec3 normal) {
    sync();
    decals_.add(DecalKind::Blood, point, normal, 0.32f, Color{0.32f, 0.02f, 0.02f, 0.85f}, 12, 4);
}

float Effects::shake_at(Vec3 eye) const {
    sync();
    constexpr float kShakeSeconds = 0.5f, kShakeReach = 15;
    // Subtracted as doubles before narrowing, so a long-running clock loses no precision. Before
    // the first blast the difference is huge and the result is 0.
    const auto since = static_cast<float>(clock_ - blast_time_);
    if (since < 0 || since >= kShakeSeconds) return 0;
    const float near = 1 - std::clamp((eye - blast_at_).length() / kShakeReach, 0.0f, 1.0f);
    // At 6 units from the blast and 0.1 seconds after it: 0.6 * 0.8 = 0.48.
    return near * (1 - since / kShakeSeconds);
}

}  // namespace render
