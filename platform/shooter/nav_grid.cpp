/*
 * Turns the level's solid colliders into a flat grid of open and blocked cells and finds walking
 * routes over it with A*. Enabling the component marks the grid dirty, and the first query, or
 * start at the latest, bakes it, since the public queries check that flag first. Baking writes
 * permanent obstacles once and records where gates stand, so a gate changing state rewrites a few
 * cell bits instead of the whole grid. A search works in cell indices, then reduces its chain of
 * cells to the corners a walker must turn at. Searches share scratch arrays, told apart by a
 * running search number.
 */
#include "platform/shooter/nav_grid.hpp"

#include <algorithm>
#include <cmath>

#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/shooter/door.hpp"
#include "platform/shooter/kit_world.hpp"
#include "platform/shooter/shooter.hpp"

namespace shooter {

namespace {

constexpr int kMaxCells = 512 * 512;  // a bigger grid is a scene mistake, not a level
constexpr float kHeadroom = 1.9f;     // obstacles starting above this are walked under

// Looks up through the parents, so a collider on a limb or a carried child still counts as part of
// its character.
bool is_character(const engine::GameObject& o) {
    for (const engine::GameObject* p = &o; p; p = p->parent())
        if (p->get_component<EnemyAI>() || p->get_component<FPSPlayer>() ||
            p->get_component<Civilian>())
            return true;
    return false;
}

}  // namespace

void NavGrid::describe(engine::Describer<NavGrid>& d) {
    d.field("size", &NavGrid::size)
        .field("cell", &NavGrid::cell)
        .field("agent_radius", &NavGrid::agent_radius)
        .field("climb", &NavGrid::climb);
}

void NavGrid::on_enable() {
    // Enabling again forces a fresh bake, so colliders that changed meanwhile are picked up.
    dirty_ = true;
    world().service<KitWorld>().set_nav(this);
}

void NavGrid::start() {
    ensure_baked();
}

void NavGrid::on_disable() {
    if (auto* kit = world().find_service<KitWorld>()) kit->clear_nav(this);
}

// Writes x and z even when it returns false; bake relies on that to clamp boxes that overhang the
// grid. Floor rather than truncation keeps a point just below the low edge in cell -1 instead of
// cell 0.
bool NavGrid::cell_of(Vec3 p, int& x, int& z) const {
    x = static_cast<int>(std::floor((p.x - origin_.x) / cell));
    z = static_cast<int>(std::floor((p.z - origin_.z) / cell));
    return x >= 0 && z >= 0 && x < nx_ && z < nz_;
}

Vec3 NavGrid::centre(int x, int z) const {
    return {origin_.x + (static_cast<float>(x) + 0.5f) * cell, origin_.y,
            origin_.z + (static_cast<float>(z) + 0.5f) * cell};
}

// Cells off the grid count as not open, so border cells are near a wall too.
bool NavGrid::near_wall(int x, int z) const {
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dz) && !open(x + dx, z + dz)) return true;
    return false;
}

void NavGrid::bake() {
    // Cleared first, because refresh_gates at the end returns early while it is set and would
    // leave shut gates open.
    dirty_ = false;
    // Written so that zero, negative and NaN sizes all fail the test and fall back to one metre.
    if (!(cell > 0.05f)) cell = 1;
    nx_ = std::max(1, static_cast<int>(std::ceil(size.x / cell)));
    nz_ = std::max(1, static_cast<int>(std::ceil(size.z / cell)));
    if (static_cast<long>(nx_) * nz_ > kMaxCells) {
        device::log("NavGrid \"" + game_object().name() + "\": " + std::to_string(nx_) + " x " +
                    std::to_string(nz_) + " cells is too many; cell size raised");
        // Grows the cell by the square root of the excess. For 1000 x 1000 m at cell 1, the factor
        // is about 1.96, giving 510 x 510 cells, under the limit.
        cell *= std::sqrt(static_cast<float>(nx_) * static_cast<float>(nz_) / kMaxCells) + 0.01f;
        nx_ = std::max(1, static_cast<int>(std::ceil(size.x / cell)));
        nz_ = std::max(1, static_cast<int>(std::ceil(size.z / cell)));
    }
    const Vec3 c = transform().position();
    // Centred using the rounded-up cell count, not size: 10 m at cell 3 gives 4 cells, reaching 6
    // m to each side.
    origin_ = {c.x - static_cast<float>(nx_) * cell / 2, c.y,
               c.z - static_cast<float>(nz_) * cell / 2};
    const std::size_t n = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_);
    blocked_.assign(n, 0);
    gates_.clear();
    cost_.assign(n, 0);
    came_.assign(n, -1);
    // Zero means never visited, as a search raises search_ before using it; the two must be reset
    // together.
    seen_.assign(n, 0);
    heap_.clear();
    heap_.reserve(n);
    cells_.reserve(n);
    search_ = 0;

    const auto& physics = world().service<physics::PhysicsWorld>();
    for (physics::Collider* col : physics.colliders()) {
        if (!col || col->is_trigger || !col->is_active_and_enabled()) continue;
        const int layer = col->game_object().layer();
        // Characters move, so baking one would leave a wall where it happened to stand. The
        // component check below catches those on other layers.
        if (layer == physics::layer::kShell || layer == physics::layer::kPlayer ||
            layer == physics::layer::kEnemy || layer == physics::layer::kCivil)
            continue;
        if (is_character(col->game_object())) continue;
        Door* door = col->game_object().get_component_in_parent<Door>();
        if (door && door->usable) continue;  // walked through: whoever comes opens it
        const physics::Aabb b = col->bounds();
        if (b.max.y < origin_.y + climb || b.min.y > origin_.y + kHeadroom) continue;
        int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        cell_of({b.min.x - agent_radius, 0, b.min.z - agent_radius}, x0, z0);
        cell_of({b.max.x + agent_radius, 0, b.max.z + agent_radius}, x1, z1);
        // A box wholly off the grid ends with its low index above its high one, so the loops over
        // it do nothing.
        x0 = std::max(x0, 0), z0 = std::max(z0, 0);
        x1 = std::min(x1, nx_ - 1), z1 = std::min(z1, nz_ - 1);
        if (door) {
            // Where the gate stands shut; its cells follow its state.
            gates_.push_back({door, x0, z0, x1, z1});
            continue;
        }
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                // A cell is blocked when its centre lies in the box grown by agent_radius. With
                // the origin at 0, cell 1 and radius 0.45, a box from 4 to 5 covers 3.55 to 5.45:
                // cells 3 to 5 are tried, but only centre 4.5 is inside.
                const Vec3 p = centre(x, z);
                if (p.x >= b.min.x - agent_radius && p.x <= b.max.x + agent_radius &&
                    p.z >= b.min.z - agent_radius && p.z <= b.max.z + agent_radius)
                    blocked_[static_cast<std::size_t>(index(x, z))] = kSolid;
            }
    }
    refresh_gates();
}

void NavGrid::refresh_gates() {
    if (dirty_) return;  // the bake to come does it
    // All gate bits go before any is set, so an open gate cannot wipe cells it shares with a shut
    // one. kSolid stays untouched.
    for (auto& c : blocked_) c &= static_cast<std::uint8_t>(~kGated);
    for (const GateCells& g : gates_) {
        const Door* gate = g.gate.get();
        if (!gate || !gate->blocks_way()) continue;
        for (int z = g.z0; z <= g.z1; ++z)
            for (int x = g.x0; x <= g.x1; ++x)
                blocked_[static_cast<std::size_t>(index(x, z))] |= kGated;
    }
}

bool NavGrid::walkable(Vec3 p) {
    ensure_baked();
    int x = 0, z = 0;
    return cell_of(p, x, z) && open(x, z);
}

// Searches square rings outward from the point's cell, clamped to the grid. The result is near
// rather than strictly nearest: a corner of ring 3 is 4.24 cells away, a side of ring 4 only 4. On
// false, out is left alone.
bool NavGrid::nearest_open(Vec3 p, Vec3& out, int max_rings) {
    ensure_baked();
    int cx = 0, cz = 0;
    cell_of(p, cx, cz);
    cx = std::clamp(cx, 0, nx_ - 1), cz = std::clamp(cz, 0, nz_ - 1);
    for (int r = 0; r <= max_rings; ++r)
        for (int dz = -r; dz <= r; ++dz)
            for (int dx = -r; dx <= r; ++dx)
                if (std::max(std::abs(dx), std::abs(dz)) == r && open(cx + dx, cz + dz)) {
                    out = centre(cx + dx, cz + dz);
                    return true;
                }
    return false;
}

bool NavGrid::nearest_reachable_cell(Vec3 p, int& x, int& z) const {
    // By distance from the point, not from its cell's centre, and never across what stands
    // between: the first open cell in scan order can lie behind the wall the walker touches,
    // and a path from there sends it into the wall again at every search.
    constexpr int kRings = 3;
    const int cx = x, cz = z;
    const auto& physics = world().service<physics::PhysicsWorld>();
    const physics::LayerMask solid = physics::kDefaultRaycastLayers &
                                     ~physics::LayerMask::of(physics::layer::kPlayer) &
                                     ~physics::LayerMask::of(physics::layer::kEnemy) &
                                     ~physics::LayerMask::of(physics::layer::kCivil) &
                                     ~physics::LayerMask::of(physics::layer::kShell);
    std::pair<float, int> candidates[(2 * kRings + 1) * (2 * kRings + 1)];
    int n = 0;
    for (int dz = -kRings; dz <= kRings; ++dz)
        for (int dx = -kRings; dx <= kRings; ++dx)
            if (open(cx + dx, cz + dz))
                candidates[n++] = {flat(centre(cx + dx, cz + dz) - p).sqr_length(),
                                   index(cx + dx, cz + dz)};
    // Pairs order by distance, then by index, so ties resolve the same way each time.
    std::sort(candidates, candidates + n);
    // The ray runs just above what can be climbed, 0.45 m with the default climb, so a low ledge
    // does not count as a wall.
    const Vec3 knee{0, std::min(climb + 0.1f, 0.5f), 0};
    for (int i = 0; i < n; ++i) {
        const int c = candidates[i].second;
        const Vec3 from{p.x, origin_.y, p.z};
        const Vec3 to = centre(c % nx_, c / nx_) - from;
        if (physics.raycast(from + knee, to, to.length(), solid)) continue;
        x = c % nx_, z = c / nx_;
        return true;
    }
    return false;
}

bool NavGrid::clear_line(Vec3 a, Vec3 b) {
    ensure_baked();
    const Vec3 d{b.x - a.x, 0, b.z - a.z};
    const float len = d.length();
    // Samples lie about a quarter cell apart: 1.2 m at cell 1 gives 4 steps of 0.3 m. Very short
    // lines still test both ends.
    const int steps = std::max(1, static_cast<int>(len / (cell * 0.25f)));
    // The walker is as wide as its capsule: both its sides must stay on open cells too.
    const Vec3 side = len > 1e-4f ? Vec3(-d.z / len, 0, d.x / len) * agent_radius : Vec3{};
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const Vec3 p{a.x + d.x * t, 0, a.z + d.z * t};
        for (const Vec3& q : {p, p + side, p - side}) {
            int x = 0, z = 0;
            if (!cell_of(q, x, z) || !open(x, z)) return false;
        }
    }
    return true;
}

bool NavGrid::find_path(Vec3 from, Vec3 to, std::vector<Vec3>& out) {
    ensure_baked();
    out.clear();
    int sx = 0, sz = 0, gx = 0, gz = 0;
    if (!cell_of(from, sx, sz) || !cell_of(to, gx, gz)) return false;
    // A blocked goal fails outright; only the start may shift to a neighbouring cell.
    if (!open(gx, gz)) return false;
    // Standing in a blocked cell (pressed against a wall): start from the open cell nearest
    // the walker itself, on its own side of the wall.
    if (!open(sx, sz) && !nearest_reachable_cell(from, sx, sz)) return false;
    // A new number makes all earlier marks stale without clearing the array. When the counter
    // wraps to 0, old marks could match again, so they are wiped.
    if (++search_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0u);
        search_ = 1;
    }
    const int start = index(sx, sz), goal = index(gx, gz);
    // Distance over open ground in cells: 5 across and 2 down is 2 diagonals plus 3 straight,
    // 5.83. It never exceeds the true cost, so the goal is settled by the shortest route when
    // popped.
    auto h = [&](int x, int z) {
        const float dx = static_cast<float>(std::abs(x - gx)),
                    dz = static_cast<float>(std::abs(z - gz));
        return (dx + dz) + (1.41421356f - 2) * std::min(dx, dz);
    };
    // The standard heap puts the largest on top; reversing the comparison brings out the cheapest
    // entry.
    auto greater = [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
        return a.first > b.first;
    };
    heap_.clear();
    seen_[static_cast<std::size_t>(start)] = search_;
    cost_[static_cast<std::size_t>(start)] = 0;
    came_[static_cast<std::size_t>(start)] = -1;
    heap_.emplace_back(h(sx, sz), start);
    bool reached = false;
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end(), greater);
        const auto [f, cur] = heap_.back();
        heap_.pop_back();
        if (cur == goal) {
            reached = true;
            break;
        }
        const int cx = cur % nx_, cz = cur / nx_;
        const float g = cost_[static_cast<std::size_t>(cur)];
        // A cell reached more cheaply is pushed again, not updated in place, so older, dearer
        // entries still surface here. The slack absorbs float rounding.
        if (f - h(cx, cz) > g + 1e-3f) continue;  // a stale entry
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dz) continue;
                const int x = cx + dx, z = cz + dz;
                if (!open(x, z)) continue;
                // Going from (2,2) to (3,3) needs both (3,2) and (2,3) open.
                if (dx && dz && (!open(cx + dx, cz) || !open(cx, cz + dz)))
                    continue;  // no corner cutting
                const int ni = index(x, z);
                const float ng = g + (dx && dz ? 1.41421356f : 1.0f);
                const auto u = static_cast<std::size_t>(ni);
                // The mark is tested first, because an unmarked cell's cost is left over from an
                // earlier search.
                if (seen_[u] == search_ && cost_[u] <= ng) continue;
                seen_[u] = search_;
                cost_[u] = ng;
                came_[u] = cur;
                heap_.emplace_back(ng + h(x, z), ni);
                std::push_heap(heap_.begin(), heap_.end(), greater);
            }
    }
    if (!reached) return false;
    cells_.clear();
    // The start's came_ of -1 ends the walk back.
    for (int c = goal; c != -1; c = came_[static_cast<std::size_t>(c)]) cells_.push_back(c);
    std::reverse(cells_.begin(), cells_.end());
    // Keep only the corners a straight walk cannot skip.
    Vec3 anchor = from;
    // Starts at 1, since the walker already stands at the first cell. A cell is dropped when the
    // one after it can be reached straight from the last kept point; the final cell is always
    // kept.
    for (std::size_t i = 1; i < cells_.size(); ++i) {
        const Vec3 next = centre(cells_[i] % nx_, cells_[i] / nx_);
        if (i + 1 < cells_.size()) {
            const Vec3 after = centre(cells_[i + 1] % nx_, cells_[i + 1] / nx_);
            if (clear_line(anchor, after)) continue;
        }
        out.push_back(next);
        anchor = next;
    }
    // Empty when start and goal share a cell; the caller still gets one waypoint.
    if (out.empty()) out.push_back(centre(gx, gz));
    // Ends at the exact target instead of its cell's centre, at the grid's height.
    out.back() = {to.x, out.back().y, to.z};
    return true;
}

}  // namespace shooter
