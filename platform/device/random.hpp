#pragma once
// The one random source of a run. Seeded runs repeat exactly; the mapping to ranges is done
// here rather than by the standard distributions so a seed means the same on every toolchain.

#include <cstdint>
#include <random>

namespace device {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { this->seed(seed); }

    void seed(uint64_t seed) {
        seed_ = seed;
        engine_.seed(seed);
    }
    uint64_t current_seed() const { return seed_; }

    // In [min, max); min when max <= min.
    int range(int min_inclusive, int max_exclusive);
    // In [min, max], both ends reachable; min when max <= min.
    float range(float min_inclusive, float max_inclusive);
    // In [0, 1].
    float value();
    uint64_t next_u64() { return engine_(); }

  private:
    uint64_t seed_ = 1;
    std::mt19937_64 engine_;
};

}  // namespace device
