// Decals are pooled and aged without GL: a fault here shows as holes that never go, marks that
// vanish all at once instead of fading, or a firefight that wipes out its newest holes.

#include "platform/render/decals.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/render/particles.hpp"

namespace {

using engine::Color;
using engine::Vec3;
using render::Decal;
using render::DecalField;
using render::DecalKind;

void add_at(DecalField& f, float x, float life = 10, float fade = 2) {
    f.add(DecalKind::BulletHole, {x, 0, 0}, {0, 0, -1}, 0.05f, Color{0, 0, 0, 1}, life, fade);
}

std::vector<float> live_xs(const DecalField& f) {
    std::vector<float> xs;
    for (const Decal& d : f.slots())
        if (d.born != 0) xs.push_back(d.position.x);
    std::sort(xs.begin(), xs.end());
    return xs;
}

TEST(DecalField, HoldsFullStrengthThenFadesOutAndFreesItsSlot) {
    DecalField f(4);
    add_at(f, 0, 5, 2);
    const Decal& d = f.slots()[0];
    struct Case {
        float until;  // seconds since it was made
        float strength;
    };
    float at = 0;
    for (const Case c : {Case{1, 1}, Case{3, 1}, Case{3.5f, 0.75f}, Case{4.5f, 0.25f}}) {
        SCOPED_TRACE(c.until);
        f.step(c.until - at);
        at = c.until;
        EXPECT_NEAR(DecalField::strength(d), c.strength, 1e-4f);
        EXPECT_EQ(f.live_count(), 1u);
    }
    f.step(0.6f);
    EXPECT_EQ(f.live_count(), 0u);
    EXPECT_EQ(DecalField::strength(d), 0);
    f.step(-1);  // time never runs back into a freed mark
    EXPECT_EQ(DecalField::strength(d), 0);
}

TEST(DecalField, AFullPoolReplacesItsOldestMarkAndReusesFreedSlotsFirst) {
    DecalField f(3);
    const auto pool_before = f.slots().data();
    add_at(f, 1);
    add_at(f, 2);
    add_at(f, 3);
    add_at(f, 4);  // over 1, the oldest
    EXPECT_EQ(live_xs(f), (std::vector<float>{2, 3, 4}));
    add_at(f, 5);  // over 2
    EXPECT_EQ(live_xs(f), (std::vector<float>{3, 4, 5}));

    // A short-lived mark that is gone leaves its slot to the next one, and the older long-lived
    // marks stay.
    DecalField g(3);
    add_at(g, 1, 10);
    add_at(g, 2, 1, 0.5f);
    add_at(g, 3, 10);
    g.step(2);
    EXPECT_EQ(g.live_count(), 2u);
    add_at(g, 4);
    EXPECT_EQ(live_xs(g), (std::vector<float>{1, 3, 4}));
    EXPECT_EQ(f.slots().data(), pool_before);  // the pool never moves or grows
    EXPECT_EQ(f.slots().size(), 3u);
}

TEST(DecalField, LiesAlongTheUnitNormalAndTurnsEachMarkDifferently) {
    DecalField f(4);
    f.add(DecalKind::Scorch, {0, 0, 0}, {0, 3, 0}, 1, Color{}, 5, 1);
    f.add(DecalKind::Blood, {1, 0, 0}, {0, 0, 0}, 1, Color{}, 5, 1);  // no normal: upward
    EXPECT_NEAR(f.slots()[0].normal.y, 1, 1e-6f);
    EXPECT_NEAR(f.slots()[1].normal.y, 1, 1e-6f);
    EXPECT_NE(f.slots()[0].spin, f.slots()[1].spin);
}

TEST(Effects, ShotsMarkWallsAndGroundButNotBodiesAndBlastsScorch) {
    render::Effects fx;
    fx.impact({0, 1, 5}, {0, 0, -1}, render::Surface::Ground);
    fx.impact({0, 1, 5}, {0, 0, -1}, render::Surface::Metal);
    fx.impact({0, 1, 5}, {0, 0, -1}, render::Surface::Flesh);
    EXPECT_EQ(fx.decals().live_count(), 2u);
    fx.scorch({0, 0, 0}, {0, 1, 0});
    fx.blood({1, 0, 0}, {0, 1, 0});
    int scorch = 0, blood = 0;
    for (const Decal& d : fx.decals().slots()) {
        if (d.born == 0) continue;
        scorch += d.kind == DecalKind::Scorch;
        blood += d.kind == DecalKind::Blood;
    }
    EXPECT_EQ(scorch, 1);
    EXPECT_EQ(blood, 1);
    fx.step(30);  // every mark fades in seconds, not minutes
    EXPECT_EQ(fx.decals().live_count(), 0u);
}

}  // namespace
