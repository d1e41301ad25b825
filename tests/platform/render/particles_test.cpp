// The particle field is simulated without GL: a fault here shows as smoke that never clears,
// sparks that float, a blast that empties the pool, or a frame that allocates.

#include "platform/render/particles.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/world.hpp"

namespace {

using engine::Vec3;
using render::Burst;
using render::Effects;
using render::ParticleField;
using render::Surface;

Burst still_burst(int count, float life) {
    Burst b;
    b.position = {1, 2, 3};
    b.speed = 0;
    b.count = count;
    b.life = life;
    b.life_jitter = 0;
    return b;
}

TEST(ParticleField, AgesFadesAndFreesParticlesAtTheEndOfTheirLife) {
    ParticleField field(16);
    Burst short_lived = still_burst(3, 0.5f);
    Burst long_lived = still_burst(2, 2.0f);
    ASSERT_EQ(field.emit(short_lived), 3);
    ASSERT_EQ(field.emit(long_lived), 2);
    for (const auto& p : field.live()) EXPECT_LT((p.position - Vec3(1, 2, 3)).length(), 1e-5f);

    float last = 2;
    for (int i = 0; i < 4; ++i) {
        const float s = ParticleField::strength(field.live()[0]);
        EXPECT_LT(s, last);  // fading steadily, never brightening
        last = s;
        field.step(0.1f);
    }
    field.step(0.15f);  // 0.55 s: the short-lived are gone, the rest packed at the front
    ASSERT_EQ(field.live().size(), 2u);
    for (const auto& p : field.live()) EXPECT_FLOAT_EQ(p.life, 2.0f);
    field.step(2);
    EXPECT_TRUE(field.live().empty());
}

TEST(ParticleField, AFadeInComesUpToFullStrengthThenFadesOut) {
    ParticleField field(4);
    Burst b = still_burst(1, 2);
    b.fade_in = 0.4f;
    field.emit(b);
    EXPECT_EQ(ParticleField::strength(field.live()[0]), 0);
    field.step(0.2f);
    const float rising = ParticleField::strength(field.live()[0]);
    field.step(0.2f);
    const float full = ParticleField::strength(field.live()[0]);
    EXPECT_GT(rising, 0.3f);
    EXPECT_GT(full, rising);
    field.step(1.5f);
    EXPECT_LT(ParticleField::strength(field.live()[0]), full * 0.2f);
}

TEST(ParticleField, GravityAndDragShapeTheFlight) {
    struct Case {
        const char* name;
        float gravity, drag;
        bool falls, slows;
    } cases[] = {
        {"free flight", 0, 0, false, false},
        {"falling spark", 9.8f, 0, true, false},
        {"smoke held by the air", 0, 4, false, true},
        {"rising smoke", -1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleField field(4);
        Burst b = still_burst(1, 10);
        b.direction = {1, 0, 0};
        b.spread = 0;
        b.speed = 2;
        b.speed_jitter = 0;
        b.gravity = c.gravity;
        b.drag = c.drag;
        field.emit(b);
        for (int i = 0; i < 30; ++i) field.step(1.0f / 30);
        const auto& p = field.live()[0];
        EXPECT_EQ(p.position.y < 2 - 0.5f, c.falls) << p.position.y;
        if (c.gravity < 0) {
            EXPECT_GT(p.position.y, 2.2f);
        }
        EXPECT_EQ(p.velocity.x < 1.0f, c.slows) << p.velocity.x;
        EXPECT_GT(p.position.x, 1.1f);  // always carried along its direction
    }
}

TEST(ParticleField, AFullPoolDropsNewParticlesWithoutGrowingOrEvicting) {
    ParticleField field(10);
    const auto* storage = field.live().data();
    Burst old = still_burst(6, 1);
    field.emit(old);
    Burst blast = still_burst(9, 5);
    EXPECT_EQ(field.emit(blast), 4);
    EXPECT_EQ(field.live().size(), 10u);
    EXPECT_EQ(field.dropped(), 5u);
    EXPECT_EQ(field.capacity(), 10u);
    EXPECT_EQ(field.live().data(), storage);  // the same storage: no allocation
    const auto old_ones = std::count_if(field.live().begin(), field.live().end(),
                                        [](const auto& p) { return p.life == 1; });
    EXPECT_EQ(old_ones, 6);  // what was already up stays
    field.step(1.5f);
    EXPECT_EQ(field.emit(still_burst(6, 1)), 6);  // room again once the old ones die
}

TEST(Effects, EachEventThrowsUpItsOwnKindOfParticles) {
    Effects fx;
    fx.impact({0, 0, 0}, {0, 1, 0}, Surface::Metal);
    ASSERT_FALSE(fx.field().live().empty());
    for (const auto& p : fx.field().live()) {
        EXPECT_TRUE(p.glow);              // sparks give light
        EXPECT_GT(p.velocity.y, -0.01f);  // thrown off the surface, not into it
    }
    fx.step(5);
    fx.impact({0, 0, 0}, {1, 0, 0}, Surface::Ground);
    for (const auto& p : fx.field().live()) EXPECT_FALSE(p.glow);  // dust only covers
    fx.step(5);

    fx.explosion({10, 0, 0});
    const auto live = fx.field().live();
    const auto fire =
        std::count_if(live.begin(), live.end(), [](const auto& p) { return p.flame; });
    const auto glowing =
        std::count_if(live.begin(), live.end(), [](const auto& p) { return p.glow; });
    EXPECT_GT(fire, 10);
    EXPECT_LE(glowing, 2);  // a flash; a ball of added light would burn out to white
    EXPECT_GT(live.size(), static_cast<std::size_t>(fire + glowing));  // and smoke
    for (const auto& p : fx.field().live()) EXPECT_LT((p.position - Vec3(10, 0, 0)).length(), 2.0f);
}

// The screen colour of a flame, through the same tone curve the shaders use.
engine::Color on_screen(const render::Particle& p) {
    const engine::Color c = ParticleField::tint(p);
    auto tone = [](float v) { return v * 1.6f / (1 + v); };
    return {tone(c.r), tone(c.g), tone(c.b), 1};
}

TEST(Effects, TheFireballReadsAsFireAndCoolsToEmbers) {
    Effects fx;
    fx.explosion({0, 0, 0});
    render::Particle flame;
    for (const auto& p : fx.field().live())
        if (p.flame) flame = p;
    ASSERT_TRUE(flame.flame);
    float last_green = 2;
    for (float age : {0.0f, 0.25f, 0.5f, 0.75f, 0.95f}) {
        SCOPED_TRACE(age);
        flame.age = age * flame.life;
        const engine::Color c = on_screen(flame);
        // Red leads, green behind it, blue low: orange or yellow, never white or grey.
        EXPECT_GT(c.r, c.g * 1.25f);
        EXPECT_LT(c.b, 0.4f);
        EXPECT_LT(c.g, last_green);  // cooling, from yellow toward dark orange
        last_green = c.g;
    }
    flame.age = 0;
    EXPECT_GT(on_screen(flame).r, 0.9f);  // the core is bright
    EXPECT_GT(on_screen(flame).g, 0.6f);
}

TEST(Effects, ABlastShakesTheCameraNearItBrieflyAndNotFarAway) {
    Effects fx;
    fx.explosion({0, 0, 0});
    const float close = fx.shake_at({2, 1.7f, 0});
    EXPECT_GT(close, 0.5f);
    EXPECT_EQ(fx.shake_at({40, 1.7f, 0}), 0);
    fx.step(0.2f);
    EXPECT_LT(fx.shake_at({2, 1.7f, 0}), close);
    fx.step(1);
    EXPECT_EQ(fx.shake_at({2, 1.7f, 0}), 0);
}

TEST(Effects, FollowsTheWorldsScaledClock) {
    engine::World world;
    auto& fx = world.service<Effects>();
    fx.muzzle_smoke({0, 1.5f, 0}, {0, 0, 1});
    ASSERT_FALSE(fx.field().live().empty());
    const float first = fx.field().live()[0].age;
    world.run_frames(6);
    fx.sync();
    EXPECT_GT(fx.field().live()[0].age, first + 0.05f);
    world.run_frames(120);  // two seconds at 60 Hz: the smoke has cleared
    fx.sync();
    EXPECT_TRUE(fx.field().live().empty());
}

}  // namespace
