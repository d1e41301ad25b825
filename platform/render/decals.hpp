#pragma once
// Marks left on surfaces: bullet holes, a blast's scorch, blood by a wounded body. Like the
// particles they live in a fixed pool simulated without any graphics library; the decal pass
// only reads it. A full pool gives the oldest mark's place to the new one, so a long firefight
// keeps its latest holes rather than its first, and a steady frame allocates nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/math.hpp"

namespace render {

enum class DecalKind : std::uint8_t { BulletHole, Scorch, Blood };

struct Decal {
    engine::Vec3 position;  // on the surface
    engine::Vec3 normal;    // unit, out of the surface
    float size = 0.05f;     // half the square's side, metres
    float spin = 0;         // radians about the normal, so repeated marks do not line up
    DecalKind kind = DecalKind::BulletHole;
    engine::Color color;
    float age = 0, life = 8;
    float fade = 2;          // the last seconds of its life, over which it fades out
    std::uint64_t born = 0;  // order of arrival; 0 marks a free slot
};

class DecalField {
  public:
    explicit DecalField(std::size_t capacity = 128);

    // Into a free slot, else over the oldest mark. A zero normal is taken as straight up.
    void add(DecalKind kind, engine::Vec3 position, engine::Vec3 normal, float size,
             engine::Color color, float life, float fade);
    void step(float seconds);
    void clear();

    // Every slot, free ones included (born == 0): the pool never moves a mark, so a frame
    // reads it in place.
    std::span<const Decal> slots() const { return pool_; }
    std::size_t live_count() const { return live_; }
    std::size_t capacity() const { return pool_.size(); }
    // 1 until the fade starts, then down to 0 at the end of its life.
    static float strength(const Decal& d);

  private:
    std::vector<Decal> pool_;
    std::size_t live_ = 0;
    std::uint64_t arrivals_ = 0;
    std::uint32_t seed_ = 0x2545f491u;
};

}  // namespace render
