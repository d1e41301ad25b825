#include "platform/physics/aabb_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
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

// Leaves enqueued and placed by flush() (in one bulk build, or one by one when few join many)
// against the same boxes inserted one at a time: every box query and ray answers the same
// before the flush, after it and through removals, whatever the layout.
TEST(AabbTree, BulkBuiltTreeAnswersLikeTheIncrementalOne) {
    struct Layout {
        const char* name;
        int count;
        std::function<Aabb(std::mt19937&, int)> box;
    };
    std::uniform_real_distribution<float> at(-60, 60), size(0.1f, 3);
    const std::vector<Layout> layouts = {{"scattered", 700,
                                          [&](std::mt19937& g, int) {
                                              const Vec3 c{at(g), at(g) * 0.1f, at(g)};
                                              const Vec3 h{size(g), size(g), size(g)};
                                              return Aabb{c - h, c + h};
                                          }},
                                         {"one point, one code", 300,
                                          [&](std::mt19937& g, int) {
                                              const Vec3 h{size(g), size(g), size(g)};
                                              return Aabb{Vec3::zero() - h, h};
                                          }},
                                         {"a row along x", 400,
                                          [&](std::mt19937& g, int i) {
                                              const Vec3 c{static_cast<float>(i) * 0.5f, 0, 0};
                                              const Vec3 h{size(g), 0.5f, 0.5f};
                                              return Aabb{c - h, c + h};
                                          }},
                                         {"floors and broken boxes among them", 500,
                                          [&](std::mt19937& g, int i) {
                                              const Vec3 c{at(g), 0, at(g)};
                                              Vec3 h{size(g), size(g), size(g)};
                                              if (i % 25 == 0) h.x = 40;
                                              if (i % 61 == 0)
                                                  h.y = std::numeric_limits<float>::quiet_NaN();
                                              return Aabb{c - h, c + h};
                                          }},
                                         {"single", 1,
                                          [&](std::mt19937&, int) {
                                              return Aabb{{0, 0, 0}, {1, 1, 1}};
                                          }},
                                         {"three", 3, [&](std::mt19937& g, int) {
                                              const Vec3 c{at(g), 0, at(g)};
                                              return Aabb{c, c + Vec3{1, 1, 1}};
                                          }}};

    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::mt19937 gen(23);
        AabbTree incremental, bulk;
        std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> leaves;  // item -> both
        std::uint32_t next_item = 0;
        auto join = [&](int n, bool later) {
            for (int i = 0; i < n; ++i, ++next_item) {
                const Aabb b = layout.box(gen, static_cast<int>(next_item));
                leaves[next_item] = {
                    incremental.insert(b, next_item),
                    later ? bulk.enqueue(b, next_item) : bulk.insert(b, next_item)};
            }
        };
        auto same_answers = [&](const char* phase) {
            SCOPED_TRACE(phase);
            std::uniform_real_distribution<float> unit(-1, 1);
            for (int q = 0; q < 60; ++q) {
                const Vec3 c{at(gen) * 0.5f, unit(gen), at(gen) * 0.5f};
                const Vec3 h{4 * size(gen), 4 * size(gen), 4 * size(gen)};
                const Aabb probe{c - h, c + h};
                std::vector<std::uint32_t> want, got;
                incremental.query(probe, [&](std::uint32_t item) { want.push_back(item); });
                bulk.query(probe, [&](std::uint32_t item) { got.push_back(item); });
                std::sort(want.begin(), want.end());
                std::sort(got.begin(), got.end());
                ASSERT_EQ(got, want);

                const Vec3 d = Vec3{unit(gen), unit(gen) * 0.1f, unit(gen)}.normalized();
                want.clear();
                got.clear();
                auto collect = [](std::vector<std::uint32_t>& into) {
                    return [&into](std::uint32_t item, float r) {
                        into.push_back(item);
                        return r;
                    };
                };
                incremental.cast(c, d, 80, h * 0.1f, collect(want));
                bulk.cast(c, d, 80, h * 0.1f, collect(got));
                std::sort(want.begin(), want.end());
                std::sort(got.begin(), got.end());
                ASSERT_EQ(got, want);
            }
        };

        join(layout.count, true);
        same_answers("waiting");
        bulk.flush();
        same_answers("built in bulk");
        const double n = std::max(layout.count, 2);
        EXPECT_LE(bulk.height(), static_cast<int>(2.5 * std::log2(n)) + 2);

        // Some leave, some move, a few join: marked and waiting until the next flush, which
        // then makes the changes one by one.
        int k = 0;
        for (auto it = leaves.begin(); it != leaves.end(); ++k) {
            if (k % 7 == 3) {
                const Aabb b = layout.box(gen, k);
                incremental.update(it->second.first, b);
                bulk.update(it->second.second, b);
            }
            if (k % 5 != 1) {
                ++it;
                continue;
            }
            incremental.remove(it->second.first);
            bulk.remove(it->second.second);
            it = leaves.erase(it);
        }
        join(layout.count / 10, true);
        same_answers("changed, before the flush");
        bulk.flush();
        same_answers("changed one by one");

        // More join than stay: the whole tree is built again, leaves placed earlier included.
        join(layout.count, true);
        bulk.flush();
        same_answers("built again");
        join(3, false);
        same_answers("inserted at once after a bulk build");

        for (auto& [item, both] : leaves) {
            incremental.remove(both.first);
            bulk.remove(both.second);
        }
        leaves.clear();
        EXPECT_TRUE(bulk.empty());
        bulk.flush();
        same_answers("emptied");
    }
}
