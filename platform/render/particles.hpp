#pragma once
// Short-lived sprites for smoke, dust, sparks and blasts. The field is a fixed pool simulated
// on the CPU without any graphics library, so a headless run emits and ages the same sprites a
// window draws; the renderer's particle pass only reads them. A steady frame allocates nothing:
// the pool is sized once, and living particles stay packed at its front.
//
// Effects is the world's service the game emits through: it keeps the field in step with the
// world's scaled clock and knows what each kind of event throws up.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/render/decals.hpp"

namespace engine {
class World;
}

namespace render {

struct Particle {
    engine::Vec3 position, velocity;
    engine::Color color;  // alpha is the strength at birth; fades to nothing over the life
    float size = 0.1f;    // half the quad's side, metres
    float grow = 0;       // metres of size per second
    float age = 0, life = 1;
    float gravity = 0;  // metres per second squared, downward
    float drag = 0;     // share of the speed lost per second, roughly
    float fade_in = 0;  // seconds to come up to full strength: smoke thickens, sparks do not
    bool glow = false;  // adds light (sparks, a flash) instead of covering what is behind
    // Lights itself but covers what is behind, cooling from its colour to embers over its life:
    // the body of a fireball. Added up like a glow, a dozen overlapping puffs burn out to white.
    bool flame = false;
};

// A handful of particles thrown from one point.
struct Burst {
    engine::Vec3 position;
    engine::Vec3 direction{0, 1, 0};       // the cone's axis
    float spread = 1;                      // 0: along the axis only, 1: every direction
    float speed = 1, speed_jitter = 0.5f;  // share of the speed chosen at random
    int count = 1;
    float life = 1, life_jitter = 0.3f;
    float size = 0.1f, grow = 0;
    float position_jitter = 0;  // metres around the point
    engine::Color color{1, 1, 1, 1};
    float gravity = 0, drag = 0;
    float fade_in = 0;
    bool glow = false;
    bool flame = false;
};

class ParticleField {
  public:
    explicit ParticleField(std::size_t capacity = 1024);

    // As many of the burst's particles as there is room for; the rest are dropped (counted)
    // rather than evicting older ones, so a big blast never wipes out the smoke already up.
    int emit(const Burst& burst);
    void step(float seconds);
    void clear() { count_ = 0; }

    std::span<const Particle> live() const { return {pool_.data(), count_}; }
    std::size_t capacity() const { return pool_.size(); }
    std::uint64_t dropped() const { return dropped_; }
    // How strong a particle shows now: its colour's alpha, coming up over its fade-in and
    // fading out with age.
    static float strength(const Particle& p);
    // Its colour now: a flame cools from yellow through dark orange toward soot; the rest keep
    // the colour they were born with.
    static engine::Color tint(const Particle& p);

  private:
    float random01();

    std::vector<Particle> pool_;
    std::size_t count_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint32_t seed_ = 0x9e3779b9u;
};

// What a shot struck, for the kind of dust it throws up.
enum class Surface { Ground, Metal, Flesh };

class Effects {
  public:
    explicit Effects(engine::World& world) : world_(&world) {}
    Effects() = default;  // without a world: stepped by hand (tests)

    void muzzle_smoke(engine::Vec3 muzzle, engine::Vec3 direction);
    // Dust, sparks or a puff, and on walls and ground a bullet hole.
    void impact(engine::Vec3 point, engine::Vec3 normal, Surface surface);
    void explosion(engine::Vec3 centre);
    // Marks on the surface at `point`: where the game found the ground under a blast or a
    // wounded body (the effects know no geometry).
    void scorch(engine::Vec3 point, engine::Vec3 normal);
    void blood(engine::Vec3 point, engine::Vec3 normal);

    // Catches the field up with the world's clock. The emitters and the renderer call it, so
    // the sprites age only while somebody emits or looks: a headless run pays for neither.
    void sync() const;
    void step(float seconds);

    // How much a camera at `eye` shakes now, 0..1: strong right after a blast close by.
    float shake_at(engine::Vec3 eye) const;

    const ParticleField& field() const { return field_; }
    const DecalField& decals() const { return decals_; }

  private:
    engine::World* world_ = nullptr;
    mutable double clock_ = 0;  // seconds the field has been stepped
    mutable ParticleField field_;
    mutable DecalField decals_;
    mutable double synced_at_ = -1;
    engine::Vec3 blast_at_;
    double blast_time_ = -1e9;  // on the field's own clock
};

}  // namespace render
