#include "platform/physics/aabb_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace {

using physics::Aabb;
using physics::AabbTree;
using physics::Vec3;

// Entry distance of the segment into the box, by the plain slab test.
std::optional<float> entry(const Aabb& b, Vec3 o, Vec3 d, float reach) {
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    const float lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
    float enter = 0, leave = reach;
    for (int i = 0; i < 3; ++i) {
        if (ds[i] == 0) {
            if (os[i] < lo[i] || os[i] > hi[i]) return std::nullopt;
            continue;
        }
        float t1 = (lo[i] - os[i]) / ds[i], t2 = (hi[i] - os[i]) / ds[i];
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
    }
    if (enter > leave) return std::nullopt;
    return enter;
}

// The tree against a plain list through inserts, moves and removals, oversized boxes among
// them: every box query and every ray finds exactly what a walk over all boxes finds, and the
// tree stays shallow.
TEST(AabbTree, FindsWhatAWalkOverEveryBoxFindsThroughInsertsMovesAndRemovals) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> at(-50, 50), size(0.1f, 4), unit(-1, 1);
    int made = 0;
    auto random_box = [&] {
        const Vec3 c{at(gen), at(gen) * 0.1f, at(gen)};
        Vec3 h{size(gen), size(gen), size(gen)};
        if (++made % 40 == 0) h.x *= 20;  // a floor or a long wall, kept out of the hierarchy
        return Aabb{c - h, c + h};
    };
    AabbTree tree;
    std::map<std::uint32_t, std::pair<std::int32_t, Aabb>> live;  // item -> leaf, box
    std::uint32_t next_item = 0;

    auto check = [&](const char* phase) {
        SCOPED_TRACE(phase);
        const double n = static_cast<double>(std::max<std::size_t>(live.size(), 2));
        EXPECT_LE(tree.height(), static_cast<int>(2.5 * std::log2(n)) + 2);
        for (int q = 0; q < 40; ++q) {
            const Aabb probe = random_box();
            std::vector<std::uint32_t> got, want;
            tree.query(probe, [&](std::uint32_t item) { got.push_back(item); });
            for (const auto& [item, entry] : live)
                if (entry.second.overlaps(probe)) want.push_back(item);
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, want);

            const Vec3 o{at(gen), 0, at(gen)};
            Vec3 d{unit(gen), unit(gen) * 0.05f, unit(gen)};
            if (q % 8 == 0) d = {0, 0, 1};  // along an axis: the other two slabs are flat
            d = d.normalized();
            const float reach = q % 2 ? 30.0f : 1e30f;
            got.clear();
            want.clear();
            tree.cast(o, d, reach, Vec3::zero(), [&](std::uint32_t item, float r) {
                got.push_back(item);
                return r;
            });
            std::optional<float> nearest;
            for (const auto& [item, entry_] : live)
                if (auto t = entry(entry_.second, o, d, reach)) {
                    want.push_back(item);
                    if (!nearest || *t < *nearest) nearest = t;
                }
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, want);

            // Shrinking the reach to the best entry so far still reaches the nearest box.
            std::optional<float> best;
            tree.cast(o, d, reach, Vec3::zero(), [&](std::uint32_t item, float r) {
                auto t = entry(live.at(item).second, o, d, r);
                if (!t) return r;
                best = *t;
                return *t;
            });
            ASSERT_EQ(best, nearest);
        }
    };

    for (int i = 0; i < 600; ++i) {
        const Aabb b = random_box();
        live[next_item] = {tree.insert(b, next_item), b};
        ++next_item;
    }
    check("after inserts");
    std::uniform_int_distribution<std::uint32_t> pick(0, next_item - 1);
    for (int i = 0; i < 400; ++i) {
        auto& [leaf, box] = live.at(pick(gen));
        box = random_box();
        tree.update(leaf, box);
    }
    check("after moves");
    for (int i = 0; i < 450; ++i) {
        auto it = live.find(pick(gen));
        if (it == live.end()) continue;
        tree.remove(it->second.first);
        live.erase(it);
    }
    check("after removals");
    for (int i = 0; i < 300; ++i) {  // freed nodes are used again
        const Aabb b = random_box();
        live[next_item] = {tree.insert(b, next_item), b};
        ++next_item;
    }
    check("after inserting again");
    for (auto& [item, entry_] : live) tree.remove(entry_.first);
    live.clear();
    EXPECT_TRUE(tree.empty());
    check("emptied");
}

}  // namespace
