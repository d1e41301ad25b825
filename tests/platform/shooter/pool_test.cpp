/*
 * Checks that pooled objects are made ahead, handed out, put back and reused, and that bad
 * requests are logged without flooding the log. The pool fills on its first frame, so a test sets
 * prefabs and prewarm before running one. Spawning activates a free child of the pool's object or
 * makes another, and recycling deactivates it and returns it to the free list. Shells close the
 * loop themselves by going back once their lifetime has passed.
 */
#include <string>

#include "range.hpp"

using namespace shootertest;
using shooter::ObjectPool;

namespace {

// Members initialise in order after the Stage base, so the component types are registered before
// the holder is made, and the holder exists before the pool is added to it.
struct KitPools : KitRange {
    GameObject* holder = object("KitPools", {});
    ObjectPool* pool = holder->add_component<ObjectPool>();
    KitPools() {
        pool->prefabs = {{"Shell"}};
        pool->prewarm = 3;
    }
    int lines_with(const testsupport::LogCapture& log, const std::string& text) {
        int n = 0;
        for (const auto& l : log->lines()) n += l.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(KitPools, PrewarmedObjectsAreReusedBeforeNewOnesAreMade) {
    frames(1);
    ASSERT_EQ(holder->child_count(), 3u);
    EXPECT_EQ(pool->free_count(0), 3u);
    for (GameObject* c : holder->children()) EXPECT_FALSE(c->active_self()) << "made inactive";

    const Quat turn = Quat::euler(0, 90, 0);
    GameObject* a = pool->spawn(0, {1, 2, 3}, turn);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->active_in_hierarchy());
    EXPECT_EQ(a->parent(), holder);
    expect_near(a->transform().position(), {1, 2, 3}, 1e-5f);
    EXPECT_LT(engine::angle_between(a->transform().rotation(), turn), 0.1f);
    EXPECT_EQ(pool->free_count(0), 2u);
    EXPECT_EQ(holder->child_count(), 3u) << "taken from the pool, not made";

    // Gives the body a speed that the next spawn must clear, or a reused shell would fly off with
    // its old motion.
    a->get_component<physics::Rigidbody>()->velocity = {5, 5, 5};
    pool->recycle(a, 0);
    EXPECT_FALSE(a->active_self());
    EXPECT_EQ(pool->free_count(0), 3u);
    // A second entry for the same object would let two later spawns hand out one object to two
    // users.
    pool->recycle(a, 0);
    EXPECT_EQ(pool->free_count(0), 3u) << "recycling twice keeps one entry";

    GameObject* again = pool->spawn(0, {}, Quat::identity());
    EXPECT_EQ(again, a) << "the last one put away comes out first";
    expect_near(again->get_component<physics::Rigidbody>()->velocity, {}, 1e-6f,
                "no speed carried over");

    // One object is already out and two are free, so the third spawn has to make a fourth child.
    for (int i = 0; i < 3; ++i) ASSERT_NE(pool->spawn(0, {}, Quat::identity()), nullptr);
    EXPECT_EQ(holder->child_count(), 4u) << "one made when the pool ran dry";
    EXPECT_EQ(pool->free_count(0), 0u);
}

// Reports are kept per index: two spawns, a recycle and a count all use index 4 and leave one
// line, while -1 gets its own.
TEST_F(KitPools, UnknownIndexIsReportedOnceAndChangesNothing) {
    testsupport::LogCapture log;
    frames(1);
    EXPECT_EQ(pool->spawn(4, {}, Quat::identity()), nullptr);
    EXPECT_EQ(pool->spawn(4, {}, Quat::identity()), nullptr);
    EXPECT_EQ(pool->spawn(-1, {}, Quat::identity()), nullptr);
    GameObject* loose = object("Loose", {});
    pool->recycle(loose, 4);
    EXPECT_TRUE(loose->active_self());
    EXPECT_EQ(loose->parent(), nullptr);
    EXPECT_EQ(pool->free_count(4), 0u);
    EXPECT_EQ(lines_with(log, "unknown pool index 4"), 1);
    EXPECT_EQ(lines_with(log, "unknown pool index -1"), 1);
    EXPECT_EQ(pool->free_count(0), 3u);
}

TEST_F(KitPools, AMissingTemplateIsReportedOnceNotPerObject) {
    testsupport::LogCapture log;
    // Replaced before the first frame, so prewarming already meets the bad name. Its failed
    // attempts and the later spawn still add up to one line.
    pool->prefabs = {{"Shell"}, {"NoSuchThing"}};
    frames(1);
    EXPECT_EQ(pool->free_count(0), 3u);
    EXPECT_EQ(pool->free_count(1), 0u);
    EXPECT_EQ(pool->spawn(1, {}, Quat::identity()), nullptr);
    EXPECT_EQ(lines_with(log, "cannot make pool index 1"), 1);
}

TEST_F(KitPools, TheFirstPoolIsTheInstanceUntilItIsDestroyed) {
    EXPECT_EQ(ObjectPool::instance, pool);
    GameObject* other = object("Other", {});
    other->add_component<ObjectPool>();
    EXPECT_EQ(ObjectPool::instance, pool) << "first one wins";
    world.destroy(holder);
    frames(1);
    // The second pool still exists, but the instance is cleared and not passed on to it.
    EXPECT_EQ(ObjectPool::instance, nullptr);
}

TEST_F(KitPools, ShellGoesBackToItsPoolAfterItsLifetimeOfScaledTime) {
    frames(1);
    GameObject* s = pool->spawn(0, {0, 5, 0}, Quat::identity());
    auto* eject = s->get_component<shooter::ShellEjection>();
    ASSERT_NE(eject, nullptr);
    EXPECT_EQ(eject->pool_index, 0);
    // 1.9 s and later 0.2 s of running time make 2.1 s, which puts the lifetime between those two
    // sums. The 3 s halt in between adds nothing.
    world.run_for(1.9);
    EXPECT_TRUE(s->active_self());
    world.set_time_scale(0);
    world.run_for(3);
    EXPECT_TRUE(s->active_self()) << "halted time does not count";
    world.set_time_scale(1);
    world.run_for(0.2);
    EXPECT_FALSE(s->active_self());
    EXPECT_EQ(pool->free_count(0), 3u);

    // A fresh lifetime on every reuse.
    GameObject* t = pool->spawn(0, {}, Quat::identity());
    ASSERT_EQ(t, s);
    // Had the timer carried over from the first use, the shell would already be past its lifetime
    // here.
    world.run_for(1.5);
    EXPECT_TRUE(t->active_self());
}

TEST_F(KitPools, ShellTemplateIsASmallPooledBodyOnTheShellLayer) {
    GameObject* s = world.instantiate("Shell");
    ASSERT_NE(s, nullptr) << world.last_error();
    EXPECT_EQ(s->layer(), shooter::kShellLayer);
    auto* sphere = s->get_component<physics::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_LT(sphere->radius, 0.1f);
    EXPECT_FALSE(sphere->is_trigger);
    EXPECT_NE(s->get_component<physics::Rigidbody>(), nullptr);
    EXPECT_NE(s->get_component<shooter::ShellEjection>(), nullptr);
}

}  // namespace
