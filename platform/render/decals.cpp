/*
 * Keeps marks in a fixed array where born is both the free flag and the age order. add, step and
 * clear keep live_ equal to the number of slots with a nonzero born.
 */
#include "platform/render/decals.hpp"

#include <algorithm>

namespace render {

using engine::Vec3;

// At least one slot, since add dereferences the slot it finds.
DecalField::DecalField(std::size_t capacity) : pool_(std::max<std::size_t>(capacity, 1)) {}

void DecalField::add(DecalKind kind, Vec3 position, Vec3 normal, float size, engine::Color color,
                     float life, float fade) {
    Decal* slot = nullptr;
    for (Decal& d : pool_) {
        if (d.born == 0) {
            slot = &d;
            break;
        }
        if (!slot || d.born < slot->born) slot = &d;
    }
    // Overwriting a live mark leaves the count unchanged. Below, fade is clamped to life so that a
    // new mark starts at full strength.
    if (slot->born == 0) ++live_;
    // xorshift, the same every run so frames compare.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    *slot = Decal{.position = position,
                  .normal = normal.sqr_length() > 1e-8f ? normal.normalized() : Vec3(0, 1, 0),
                  .size = size,
                  .spin = static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24) * 6.2832f,
                  .kind = kind,
                  .color = color,
                  .age = 0,
                  .life = std::max(life, 0.01f),
                  .fade = std::clamp(fade, 0.0f, std::max(life, 0.01f)),
                  .born = ++arrivals_};
}

void DecalField::step(float seconds) {
    if (seconds <= 0) return;
    for (Decal& d : pool_) {
        if (d.born == 0) continue;
        d.age += seconds;
        if (d.age >= d.life) {
            d.born = 0;
            --live_;
        }
    }
}

void DecalField::clear() {
    for (Decal& d : pool_) d.born = 0;
    live_ = 0;
}

float DecalField::strength(const Decal& d) {
    // With life 8 and fade 2, strength is 1 until age 6 and 0.5 at age 7.
    if (d.born == 0 || d.age >= d.life) return 0;
    const float left = d.life - d.age;
    return d.fade > 0 ? std::min(1.0f, left / d.fade) : 1.0f;
}

}  // namespace render
