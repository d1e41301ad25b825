#pragma once
// The walkable ground of one level as a grid, baked from the level's solid colliders when the
// level starts (before its first frame, so no fight pays for it), and A* over it. Enemies and the
// autoplay player find their way around walls and buildings with it. One grid per level root; the
// kit uses the active one. Doors are not baked in (a path leads through them; whoever walks it
// opens them); a gate is kept apart and blocks its cells for as long as it is not fully open.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"

namespace shooter {

using engine::Vec3;
class Door;

class NavGrid final : public engine::Component {
  public:
    Vec3 size{100, 0, 100};  // extent along x and z, centred on the object
    float cell = 1.0f;       // metres per cell
    float agent_radius = 0.45f;
    float climb = 0.35f;  // obstacles whose top is lower than this are walked over

    static void describe(engine::Describer<NavGrid>& d);
    void on_enable() override;
    void on_disable() override;
    void start() override;  // bakes: every collider of the level is on by then

    // Waypoints from `from` to `to` (the last one is `to`'s cell centre, or `to` itself when it
    // is walkable), written into `out` (cleared first). False when either end is off the grid
    // or no way leads there; `out` is then empty.
    bool find_path(Vec3 from, Vec3 to, std::vector<Vec3>& out);
    bool walkable(Vec3 p);
    // A walkable cell next to an obstacle, nearest `near` within `radius`, for which
    // `accept(centre)` says yes; tries at most `tries` cells. False when none.
    template <class Accept>
    bool find_cover(Vec3 near, float radius, int tries, Accept&& accept, Vec3& out);
    // The straight way between the points is walkable.
    bool clear_line(Vec3 a, Vec3 b);
    // The grid's corners (after baking) and the open cell nearest a point.
    Vec3 min_corner() {
        ensure_baked();
        return origin_;
    }
    Vec3 max_corner() {
        ensure_baked();
        return origin_ + Vec3(static_cast<float>(nx_) * cell, 0, static_cast<float>(nz_) * cell);
    }
    bool nearest_open(Vec3 p, Vec3& out, int max_rings = 6);
    void bake();
    // The gates' cells again, after one of them opened or began to close.
    void refresh_gates();

  private:
    struct GateCells {
        engine::Weak<Door> gate;
        int x0, z0, x1, z1;
    };
    int index(int x, int z) const { return z * nx_ + x; }
    bool cell_of(Vec3 p, int& x, int& z) const;
    Vec3 centre(int x, int z) const;
    bool open(int x, int z) const {
        return x >= 0 && z >= 0 && x < nx_ && z < nz_ &&
               !blocked_[static_cast<std::size_t>(index(x, z))];
    }
    bool near_wall(int x, int z) const;
    // The open cell nearest `p` that a straight step from `p` reaches; (x, z) holds p's own
    // cell on entry and the found one on return.
    bool nearest_reachable_cell(Vec3 p, int& x, int& z) const;
    void ensure_baked() {
        if (dirty_) bake();
    }

    bool dirty_ = true;
    int nx_ = 0, nz_ = 0;
    Vec3 origin_;  // corner of cell (0, 0)
    // Per cell: kSolid where the level stands, kGated under a gate that is not fully open.
    static constexpr std::uint8_t kSolid = 1, kGated = 2;
    std::vector<std::uint8_t> blocked_;
    std::vector<GateCells> gates_;
    // A* scratch, sized at bake: no allocation per search.
    std::vector<float> cost_;
    std::vector<int> came_;
    std::vector<std::uint32_t> seen_;
    std::vector<std::pair<float, int>> heap_;
    std::vector<int> cells_;
    std::uint32_t search_ = 0;
};

template <class Accept>
bool NavGrid::find_cover(Vec3 near, float radius, int tries, Accept&& accept, Vec3& out) {
    ensure_baked();
    int cx = 0, cz = 0;
    if (!cell_of(near, cx, cz)) return false;
    const int r = static_cast<int>(radius / cell) + 1;
    // Rings outward, so the first accepted cell is (nearly) the nearest.
    for (int ring = 0; ring <= r && tries > 0; ++ring) {
        for (int dz = -ring; dz <= ring && tries > 0; ++dz) {
            for (int dx = -ring; dx <= ring && tries > 0; ++dx) {
                if (std::max(dx < 0 ? -dx : dx, dz < 0 ? -dz : dz) != ring) continue;
                const int x = cx + dx, z = cz + dz;
                if (!open(x, z) || !near_wall(x, z)) continue;
                --tries;
                const Vec3 c = centre(x, z);
                if (accept(c)) {
                    out = c;
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace shooter
