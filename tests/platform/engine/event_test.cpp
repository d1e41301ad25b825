/*
 * Counts handler calls to show which subscriptions a raise reaches after removals, after a clear
 * and after edits made by a running handler.
 */
#include "platform/engine/event.hpp"

#include <gtest/gtest.h>

namespace {

struct Listener {
    int hits = 0;
    void on(int v) { hits += v; }
    void other(int v) { hits -= v; }
};

TEST(Event, RemoveByIdentityTakesOneSubscriptionOfThatPairOnly) {
    engine::Event<int> e;
    Listener a, b;
    e.add(&a, &Listener::on);
    e.add(&a, &Listener::on);
    e.add(&a, &Listener::other);
    e.add(&b, &Listener::on);
    EXPECT_TRUE(e.remove(&a, &Listener::on));
    e.raise(1);
    EXPECT_EQ(a.hits, 0);  // one `on` left, cancelled by `other`
    EXPECT_EQ(b.hits, 1);
    EXPECT_TRUE(e.remove(&a, &Listener::on));
    EXPECT_FALSE(e.remove(&a, &Listener::on));
    e.clear();
    e.raise(5);
    EXPECT_EQ(b.hits, 1);
}

TEST(Event, HandlersChangingTheListTakeEffectNextRaise) {
    engine::Event<> e;
    int calls = 0;
    engine::Event<>::Id self = 0;
    self = e.add([&] {
        ++calls;
        // Captured by reference because the id is assigned only once add has returned.
        e.remove(self);
        e.add([&] { ++calls; });
    });
    e.raise();
    EXPECT_EQ(calls, 1);
    e.raise();
    // The second raise runs just the handler added in the first: 1 + 1 = 2.
    EXPECT_EQ(calls, 2);
}

}  // namespace
