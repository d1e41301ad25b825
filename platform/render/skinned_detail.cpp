#include "platform/render/skinned_detail.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <unordered_map>

namespace render {

namespace {

// Which of the six axis directions a normal leans toward: merging across them would round a
// box's edges into a blob and smear its light.
int corner_facing(const engine::Vec3& n) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax >= ay && ax >= az) return n.x >= 0 ? 0 : 1;
    if (ay >= az) return n.y >= 0 ? 2 : 3;
    return n.z >= 0 ? 4 : 5;
}

int strongest_joint(const ModelVertex& v) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < 4; ++i)
        if (v.weights[i] > v.weights[best]) best = i;
    return v.joints[best];
}

// The part a vertex belongs to: the joint it follows and its colour.
std::uint64_t part_key(const ModelVertex& v) {
    auto c = [](float x) {
        return static_cast<std::uint64_t>(std::clamp(static_cast<int>(x * 15.0f + 0.5f), 0, 15));
    };
    const auto& col = v.color;
    return static_cast<std::uint64_t>(strongest_joint(v)) | c(col.r) << 8 | c(col.g) << 12 |
           c(col.b) << 16 | (col.a > 0.5f ? 1ull : 0ull) << 20;
}

std::uint64_t cell_key(const ModelVertex& v, std::uint64_t part, float cell) {
    auto q = [cell](float x) {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(x / cell)) & 0x3ff);
    };
    return q(v.position.x) | q(v.position.y) << 10 | q(v.position.z) << 20 |
           static_cast<std::uint64_t>(corner_facing(v.normal)) << 30 | part << 33;
}

}  // namespace

CoarseMesh coarse_mesh(const Model& model, float cell) {
    if (cell <= 0) return {model.vertices, model.indices};
    // A part smaller than a few cells (a belt, a boot) is merged on a finer grid of its own, so
    // it thins but never vanishes.
    struct Extent {
        engine::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    };
    std::unordered_map<std::uint64_t, Extent> extents;
    for (const ModelVertex& v : model.vertices) {
        Extent& e = extents[part_key(v) >> 8];  // by colour: a limb is a few joints' worth
        const engine::Vec3 p = v.position;
        e.lo = {std::min(e.lo.x, p.x), std::min(e.lo.y, p.y), std::min(e.lo.z, p.z)};
        e.hi = {std::max(e.hi.x, p.x), std::max(e.hi.y, p.y), std::max(e.hi.z, p.z)};
    }
    auto cell_of = [&](std::uint64_t part) {
        const Extent& e = extents[part >> 8];
        const float size = std::max({e.hi.x - e.lo.x, e.hi.y - e.lo.y, e.hi.z - e.lo.z});
        return std::clamp(size / 3, cell * 0.125f, cell);
    };
    // Every vertex of a part in one cell moves to one place, whichever way it faces, so the
    // surface stays closed; those facing different ways stay apart so faces keep their light.
    const std::size_t n = model.vertices.size();
    std::unordered_map<std::uint64_t, std::uint32_t> clusters;
    std::vector<engine::Vec3> sums;
    std::vector<int> counts;
    std::vector<std::uint32_t> cluster(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ModelVertex& v = model.vertices[i];
        const std::uint64_t part = part_key(v);
        const auto [it, added] = clusters.try_emplace(cell_key(v, part, cell_of(part)),
                                                      static_cast<std::uint32_t>(sums.size()));
        if (added) {
            sums.emplace_back();
            counts.push_back(0);
        }
        cluster[i] = it->second;
        sums[it->second] += v.position;
        ++counts[it->second];
    }
    // Each cell's corners go to the member nearest the middle rather than to the middle
    // itself: the middle of a thin shell's corner (a vest over a shirt) lies inside what it
    // covers, and the shell would vanish into it.
    std::vector<engine::Vec3> at(sums.size());
    std::vector<float> best(sums.size(), 1e30f);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t k = cluster[i];
        const engine::Vec3 mid = sums[k] * (1.0f / static_cast<float>(counts[k]));
        const float d = (model.vertices[i].position - mid).sqr_length();
        if (d < best[k]) {
            best[k] = d;
            at[k] = model.vertices[i].position;
        }
    }
    CoarseMesh out;
    std::unordered_map<std::uint64_t, std::uint32_t> corners;
    std::vector<std::uint32_t> corner(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ModelVertex& v = model.vertices[i];
        const std::uint64_t key = static_cast<std::uint64_t>(cluster[i]) << 3 |
                                  static_cast<std::uint64_t>(corner_facing(v.normal));
        const auto [it, added] =
            corners.try_emplace(key, static_cast<std::uint32_t>(out.vertices.size()));
        if (added) {
            ModelVertex c = v;
            c.position = at[cluster[i]];
            c.normal = {};
            out.vertices.push_back(c);
        }
        out.vertices[it->second].normal += v.normal;
        corner[i] = it->second;
    }
    for (ModelVertex& v : out.vertices)
        if (v.normal.sqr_length() > 1e-12f) v.normal = v.normal.normalized();
    out.indices.reserve(model.indices.size());
    // A triangle kept twice (two of its neighbours merged onto it) would only be drawn twice.
    std::unordered_map<std::uint64_t, bool> seen;
    seen.reserve(model.indices.size() / 3);
    for (std::size_t t = 0; t + 2 < model.indices.size(); t += 3) {
        const std::uint32_t a = model.indices[t], b = model.indices[t + 1],
                            c = model.indices[t + 2];
        // Two corners in one cell: the triangle has no area left.
        if (cluster[a] == cluster[b] || cluster[b] == cluster[c] || cluster[a] == cluster[c])
            continue;
        std::array<std::uint32_t, 3> v{corner[a], corner[b], corner[c]};
        // The same triangle whichever corner it starts from, but not its mirror image.
        const auto lowest =
            static_cast<std::size_t>(std::min_element(v.begin(), v.end()) - v.begin());
        std::rotate(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(lowest), v.end());
        const std::uint64_t key =
            static_cast<std::uint64_t>(v[0]) << 42 ^ static_cast<std::uint64_t>(v[1]) << 21 ^ v[2];
        if (!seen.try_emplace(key, true).second) continue;
        out.indices.insert(out.indices.end(), v.begin(), v.end());
    }
    return out;
}

float coarse_cell(const Model& model) {
    return std::max(model.bounds_max.y - model.bounds_min.y, 0.1f) / 16.0f;
}

}  // namespace render
