// The primitive meshes at every detail level: the renderer culls by the radius they report and
// swaps levels by distance, so every level must be a sound mesh of the same size.

#include "platform/render/primitives.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using render::Primitive;

TEST(Primitives, EveryDetailLevelIsASoundMeshOfTheSameSize) {
    for (Primitive shape : {Primitive::Box, Primitive::Sphere, Primitive::Capsule,
                            Primitive::Cylinder, Primitive::Plane, Primitive::Cone}) {
        const float full = render::bounding_radius(render::make_primitive(shape, 0));
        std::size_t finer_triangles = 0;
        for (int detail = 0; detail < render::detail_levels(shape); ++detail) {
            SCOPED_TRACE(testing::Message()
                         << "shape " << static_cast<int>(shape) << " detail " << detail);
            const render::MeshData m = render::make_primitive(shape, detail);
            ASSERT_FALSE(m.indices.empty());
            ASSERT_EQ(m.indices.size() % 3, 0u);
            for (auto i : m.indices) ASSERT_LT(i, m.vertices.size());
            for (const auto& v : m.vertices)
                ASSERT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1, 1e-4);
            EXPECT_NEAR(render::bounding_radius(m), full, 1e-4) << "coarser, not smaller";
            if (detail > 0) {
                EXPECT_LT(m.indices.size() / 3, finer_triangles);
            }
            finer_triangles = m.indices.size() / 3;
        }
    }
    // What scene_components.hpp promises: a unit box reaches its corners, a capsule its poles.
    EXPECT_NEAR(render::bounding_radius(render::make_primitive(Primitive::Box)),
                std::sqrt(3.0f) / 2, 1e-5);
    EXPECT_NEAR(render::bounding_radius(render::make_primitive(Primitive::Capsule, 2)), 1, 1e-5);
}

// Back faces are culled, so a triangle wound the wrong way is a hole, and one with no area
// is a triangle paid for and never seen.
TEST(Primitives, EveryTriangleFacesOutwardAndHasArea) {
    for (Primitive shape : {Primitive::Box, Primitive::Sphere, Primitive::Capsule,
                            Primitive::Cylinder, Primitive::Plane, Primitive::Cone}) {
        for (int detail = 0; detail < render::detail_levels(shape); ++detail) {
            SCOPED_TRACE(testing::Message()
                         << "shape " << static_cast<int>(shape) << " detail " << detail);
            const render::MeshData m = render::make_primitive(shape, detail);
            for (std::size_t t = 0; t < m.indices.size(); t += 3) {
                const auto& a = m.vertices[m.indices[t]];
                const auto& b = m.vertices[m.indices[t + 1]];
                const auto& c = m.vertices[m.indices[t + 2]];
                const float e1[3] = {b.px - a.px, b.py - a.py, b.pz - a.pz};
                const float e2[3] = {c.px - a.px, c.py - a.py, c.pz - a.pz};
                const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                    e1[0] * e2[1] - e1[1] * e2[0]};
                const float area2 = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                ASSERT_GT(area2, 1e-6f) << "triangle " << t / 3;
                // Counter-clockwise seen from outside: the turn agrees with the vertex normals.
                const float along = n[0] * (a.nx + b.nx + c.nx) + n[1] * (a.ny + b.ny + c.ny) +
                                    n[2] * (a.nz + b.nz + c.nz);
                ASSERT_GT(along, 0) << "triangle " << t / 3;
            }
        }
    }
}

TEST(Primitives, DetailDropsOnlyWhenTheOutlineIsSmall) {
    EXPECT_EQ(render::detail_for(200), 0);
    EXPECT_EQ(render::detail_for(30), 0);
    EXPECT_EQ(render::detail_for(20), 1);
    EXPECT_EQ(render::detail_for(10), 2);
    EXPECT_EQ(render::detail_for(3), 3);
    // Past a shape's levels it keeps its last one.
    EXPECT_EQ(render::make_primitive(Primitive::Box, 2).indices.size(),
              render::make_primitive(Primitive::Box, 0).indices.size());
}

}  // namespace
