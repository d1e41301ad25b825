#pragma once
// The benchmark scenes as plain data, so our module and the reference engine build the same
// thing: a 120 m floor, scenery crates spread over a fixed 100 m square and bodies (spheres and
// upright capsules) dropped over it. Crowding grows with the counts, as in a busy level.

#include <random>
#include <vector>

namespace physicsbench {

struct Crate {
    float x, z, yaw_degrees;  // 2 m cube standing on the floor, centre 1 m up
};

struct Body {
    float x, y, z;
    bool capsule;  // capsule: radius 0.4, 1.8 m end to end; otherwise a 0.3 m sphere
};

struct Scene {
    std::vector<Crate> crates;
    std::vector<Body> bodies;
};

inline constexpr float kFloorHalf = 60;  // the floor is 120 x 1 x 120, its top at y = 0
inline constexpr float kSphereRadius = 0.3f;
inline constexpr float kCapsuleRadius = 0.4f;
inline constexpr float kCapsuleHeight = 1.8f;
inline constexpr double kStep = 1.0 / 60;  // the game's frame

inline Scene make_scene(int crates, int bodies) {
    std::mt19937 gen(2026);
    std::uniform_real_distribution<float> spread(-50, 50), turn(0, 360);
    Scene s;
    for (int i = 0; i < crates; ++i) {
        const float x = spread(gen), z = spread(gen);
        s.crates.push_back({x, z, turn(gen)});
    }
    for (int i = 0; i < bodies; ++i) {
        const float x = spread(gen), z = spread(gen);
        s.bodies.push_back({x, 1.0f + static_cast<float>(i % 5), z, i % 2 == 1});
    }
    return s;
}

// Directions of the benchmark's rays from the eye point: mostly level, as a shooter aims.
struct Ray {
    float dx, dy, dz;
};
inline constexpr float kEyeX = 0, kEyeY = 1.6f, kEyeZ = 0;
inline constexpr float kRayLength = 1000;

inline std::vector<Ray> make_rays() {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> dir(-1, 1);
    std::vector<Ray> rays(256);
    for (auto& r : rays) r = {dir(gen), dir(gen) * 0.2f, dir(gen)};
    return rays;
}

}  // namespace physicsbench
