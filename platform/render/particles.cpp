#include "platform/render/particles.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/world.hpp"

namespace render {

using engine::Color;
using engine::Vec3;

ParticleField::ParticleField(std::size_t capacity) : pool_(capacity) {}

float ParticleField::random01() {
    // xorshift: cheap, and the same sequence every run so frames can be compared.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

int ParticleField::emit(const Burst& b) {
    const int room = static_cast<int>(pool_.size() - count_);
    const int n = std::clamp(b.count, 0, room);
    dropped_ += static_cast<std::uint64_t>(std::max(0, b.count - n));
    Vec3 axis = b.direction.sqr_length() > 1e-8f ? b.direction.normalized() : Vec3(0, 1, 0);
    for (int i = 0; i < n; ++i) {
        // A random direction, pulled toward the axis as the spread narrows.
        Vec3 r(random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1);
        if (r.sqr_length() < 1e-6f) r = axis;
        Vec3 dir = (axis * (1 - b.spread) + r.normalized() * b.spread);
        if (dir.sqr_length() < 1e-6f) dir = axis;
        dir = dir.normalized();
        Particle& p = pool_[count_++];
        p.position = b.position + Vec3(random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1) *
                                      b.position_jitter;
        p.velocity = dir * (b.speed * (1 - b.speed_jitter * random01()));
        p.color = b.color;
        p.size = b.size;
        p.grow = b.grow;
        p.age = 0;
        p.life = std::max(0.01f, b.life * (1 - b.life_jitter * random01()));
        p.gravity = b.gravity;
        p.drag = b.drag;
        p.fade_in = b.fade_in;
        p.glow = b.glow;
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
            continue;
        }
        p.velocity.y -= p.gravity * dt;
        p.velocity *= 1 / (1 + p.drag * dt);
        p.position += p.velocity * dt;
        p.size = std::max(0.0f, p.size + p.grow * dt);
        ++i;
    }
}

float ParticleField::strength(const Particle& p) {
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    const float in = p.fade_in > 0 ? std::min(1.0f, p.age / p.fade_in) : 1.0f;
    return p.color.a * in * (1 - t) * (1 - t * 0.5f);
}

void Effects::sync() const {
    if (!world_) return;
    const double now = world_->time().time;
    if (synced_at_ >= 0 && now > synced_at_) {
        // A long hitch (a load, a pause) ages everything out rather than simulating it.
        const auto dt = static_cast<float>(std::min(now - synced_at_, 2.0));
        field_.step(dt);
        clock_ += dt;
    }
    synced_at_ = now;
}

void Effects::step(float seconds) {
    field_.step(seconds);
    clock_ += std::max(0.0f, seconds);
}

void Effects::muzzle_smoke(Vec3 muzzle, Vec3 direction) {
    sync();
    Burst b;
    b.position = muzzle + direction.normalized() * 0.05f;
    b.direction = direction + Vec3(0, 0.4f, 0);
    b.spread = 0.35f;
    b.speed = 0.8f;
    b.count = 3;
    b.life = 0.6f;
    b.size = 0.03f;
    b.grow = 0.25f;
    b.color = Color{0.75f, 0.75f, 0.72f, 0.35f};
    b.gravity = -0.3f;  // warm smoke rises a little
    b.drag = 3;
    b.fade_in = 0.05f;
    field_.emit(b);
}

void Effects::impact(Vec3 point, Vec3 normal, Surface surface) {
    sync();
    Burst b;
    b.position = point + normal * 0.03f;
    b.direction = normal;
    switch (surface) {
        case Surface::Metal:
            b.spread = 0.6f;
            b.speed = 5;
            b.count = 8;
            b.life = 0.35f;
            b.size = 0.015f;
            b.color = Color{1.0f, 0.8f, 0.4f, 1};
            b.gravity = 9.8f;
            b.drag = 1;
            b.glow = true;
            break;
        case Surface::Flesh:
            b.spread = 0.5f;
            b.speed = 1.2f;
            b.count = 5;
            b.life = 0.4f;
            b.size = 0.04f;
            b.grow = 0.15f;
            b.color = Color{0.55f, 0.05f, 0.04f, 0.8f};
            b.gravity = 3;
            b.drag = 4;
            break;
        case Surface::Ground:
            b.spread = 0.45f;
            b.speed = 1.6f;
            b.count = 6;
            b.life = 0.8f;
            b.size = 0.05f;
            b.grow = 0.3f;
            b.color = Color{0.62f, 0.55f, 0.45f, 0.6f};
            b.gravity = 1.5f;
            b.drag = 3;
            b.fade_in = 0.04f;
            break;
    }
    field_.emit(b);
}

void Effects::explosion(Vec3 centre) {
    sync();
    Burst flash;  // a brief ball of light that hides the first frames of the fireball
    flash.position = centre + Vec3(0, 0.3f, 0);
    flash.spread = 1;
    flash.speed = 0.2f;
    flash.count = 2;
    flash.life = 0.15f;
    flash.life_jitter = 0;
    flash.size = 1.6f;
    flash.grow = 4;
    flash.color = Color{1, 0.95f, 0.8f, 1};
    flash.glow = true;
    field_.emit(flash);

    Burst fire;
    fire.position = centre + Vec3(0, 0.4f, 0);
    fire.spread = 1;
    fire.speed = 3.5f;
    fire.count = 24;
    fire.life = 0.55f;
    fire.size = 0.45f;
    fire.grow = 1.2f;
    fire.position_jitter = 0.3f;
    fire.color = Color{1, 0.55f, 0.15f, 0.9f};
    fire.gravity = -2;
    fire.drag = 3;
    fire.glow = true;
    field_.emit(fire);

    Burst smoke;
    smoke.position = centre + Vec3(0, 0.6f, 0);
    smoke.direction = {0, 1, 0};
    smoke.spread = 0.8f;
    smoke.speed = 2;
    smoke.count = 20;
    smoke.life = 2.5f;
    smoke.size = 0.5f;
    smoke.grow = 0.9f;
    smoke.position_jitter = 0.5f;
    smoke.color = Color{0.25f, 0.24f, 0.23f, 0.7f};
    smoke.gravity = -0.6f;
    smoke.drag = 1.5f;
    smoke.fade_in = 0.35f;  // the fireball shows through first
    field_.emit(smoke);

    Burst debris;
    debris.position = centre + Vec3(0, 0.2f, 0);
    debris.direction = {0, 1, 0};
    debris.spread = 0.7f;
    debris.speed = 7;
    debris.count = 12;
    debris.life = 1.1f;
    debris.size = 0.04f;
    debris.color = Color{0.2f, 0.17f, 0.14f, 1};
    debris.gravity = 9.8f;
    debris.drag = 0.5f;
    field_.emit(debris);

    blast_at_ = centre;
    blast_time_ = clock_;
}

float Effects::shake_at(Vec3 eye) const {
    sync();
    constexpr float kShakeSeconds = 0.5f, kShakeReach = 15;
    const auto since = static_cast<float>(clock_ - blast_time_);
    if (since < 0 || since >= kShakeSeconds) return 0;
    const float near = 1 - std::clamp((eye - blast_at_).length() / kShakeReach, 0.0f, 1.0f);
    return near * (1 - since / kShakeSeconds);
}

}  // namespace render
