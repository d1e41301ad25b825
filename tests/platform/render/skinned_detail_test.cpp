// The coarse copy of a character is worked out without GL: a fault here shows as a far soldier
// with holes, inside-out faces, a part in the wrong colour, or no saving at all.

#include "platform/render/skinned_detail.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "platform/render/frame_plan.hpp"

namespace {

using engine::Vec3;

render::Model load_shipped(const std::string& name) {
    auto loaded = render::load_model(std::string(ADGAME_CONTENT_DIR) + "/models/" + name + ".glb");
    EXPECT_TRUE(loaded.ok()) << loaded.error();
    return loaded.ok() ? std::move(*loaded) : render::Model{};
}

Vec3 face_normal(const std::vector<render::ModelVertex>& v, const std::uint32_t* t) {
    const Vec3 a = v[t[0]].position, b = v[t[1]].position, c = v[t[2]].position;
    return engine::cross(b - a, c - a);
}

TEST(SkinnedDetail, ACharactersCoarseCopyKeepsItsShapeFacesAndColoursForFewerTriangles) {
    for (const char* name : {"soldier_cap", "soldier_helmet", "civilian_0", "civilian_1"}) {
        SCOPED_TRACE(name);
        const render::Model m = load_shipped(name);
        ASSERT_FALSE(m.indices.empty());
        const auto mesh = render::coarse_mesh(m, render::coarse_cell(m));
        const auto& coarse = mesh.indices;
        ASSERT_EQ(coarse.size() % 3, 0u);
        EXPECT_LT(coarse.size(), m.indices.size() * 2 / 3) << "too little saved";
        EXPECT_GT(coarse.size(), m.indices.size() / 8) << "too much gone to read as a person";
        for (std::uint32_t i : coarse) ASSERT_LT(i, mesh.vertices.size());

        // Every part is still there: a colour on a dozen triangles or more (a box's worth) in
        // the full model shows in the coarse copy. Smaller bits (eyes, buttons) may go.
        auto colours = [&](const std::vector<render::ModelVertex>& vs,
                           const std::vector<std::uint32_t>& list, int at_least) {
            std::map<std::tuple<int, int, int, bool>, int> count;
            for (std::size_t t = 0; t < list.size(); t += 3) {
                const auto& c = vs[list[t]].color;
                ++count[{static_cast<int>(c.r * 15 + 0.5f), static_cast<int>(c.g * 15 + 0.5f),
                         static_cast<int>(c.b * 15 + 0.5f), c.a > 0.5f}];
            }
            std::set<std::tuple<int, int, int, bool>> seen;
            for (const auto& [colour, n] : count)
                if (n >= at_least) seen.insert(colour);
            return seen;
        };
        const auto parts = colours(m.vertices, m.indices, 12),
                   kept_parts = colours(mesh.vertices, coarse, 1);
        for (const auto& part : parts) EXPECT_TRUE(kept_parts.count(part)) << "a part is gone";

        // Faces keep their winding: as many kept triangles wind against their corners' normals
        // as in the full mesh (the engine's front faces wind one way; none turned inside out).
        auto against = [&](const std::vector<render::ModelVertex>& vs,
                           const std::vector<std::uint32_t>& list) {
            int n = 0, all = 0;
            for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
                const Vec3 f = face_normal(vs, &list[t]);
                if (f.sqr_length() < 1e-12f) continue;
                ++all;
                n += engine::dot(f, vs[list[t]].normal) < 0;
            }
            return all ? static_cast<float>(n) / static_cast<float>(all) : 0.0f;
        };
        EXPECT_NEAR(against(mesh.vertices, coarse), against(m.vertices, m.indices), 0.05f);

        // The outline stays: the coarse copy spans the same box, within a cell.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (std::uint32_t i : coarse) {
            const Vec3 p = mesh.vertices[i].position;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        const float cell = render::coarse_cell(m);
        EXPECT_NEAR(lo.y, m.bounds_min.y, cell);
        EXPECT_NEAR(hi.y, m.bounds_max.y, cell);
        EXPECT_NEAR(hi.x - lo.x, m.bounds_max.x - m.bounds_min.x, 2 * cell);
    }
}

TEST(SkinnedDetail, NoCellKeepsTheFullMesh) {
    const render::Model m = load_shipped("pistol");
    const auto mesh = render::coarse_mesh(m, 0);
    EXPECT_EQ(mesh.indices, m.indices);
    EXPECT_EQ(mesh.vertices.size(), m.vertices.size());
}

TEST(SkinnedDetail, FarCharactersGoCoarseAndWhatIsInReachNever) {
    // Pixels per metre at unit distance for a 60-degree view 720 and 360 pixels high.
    const float tall = 360 / std::tan(30 * 3.14159265f / 180), small = tall / 2;
    struct Case {
        float per_metre, radius, distance;  // the distance to the centre
        int detail;
    };
    for (const Case c : {Case{tall, 2.0f, 3, 0}, Case{tall, 2.0f, 9, 0}, Case{tall, 2.0f, 11, 1},
                         Case{tall, 2.0f, 40, 1}, Case{small, 2.0f, 6, 1},
                         // the gun in hand, tiny in a small frame, and the shop's gun
                         Case{small, 0.3f, 0.5f, 0}, Case{small, 0.6f, 2.5f, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << c.radius << " m at " << c.distance << " m, " << c.per_metre << " px");
        const float nearest = std::max(0.0f, c.distance - c.radius);
        EXPECT_EQ(render::skinned_detail_for(c.radius * c.per_metre / c.distance, nearest),
                  c.detail);
    }
}

}  // namespace
