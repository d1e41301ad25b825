// A texture handle kept past the texture's end must not reach the one that takes its slot:
// that is how a freed ad creative would show up in place of the next.

#include "platform/render/handle_pool.hpp"

#include <gtest/gtest.h>

namespace {

TEST(HandlePool, AHandleFromBeforeASlotWasReusedResolvesToNothing) {
    render::HandlePool<int> pool;
    const render::Handle first = pool.add(1);
    const render::Handle second = pool.add(2);
    ASSERT_NE(pool.get(first), nullptr);
    EXPECT_EQ(*pool.get(first), 1);
    EXPECT_EQ(pool.remove(first), 1);
    EXPECT_EQ(pool.get(first), nullptr);
    EXPECT_EQ(pool.remove(first), std::nullopt);  // a second remove does nothing

    const render::Handle reused = pool.add(3);
    EXPECT_EQ(reused.index, first.index);  // the slot is taken again...
    EXPECT_EQ(pool.get(first), nullptr);   // ...but the old handle does not reach it
    EXPECT_EQ(*pool.get(reused), 3);
    EXPECT_EQ(*pool.get(second), 2);
    EXPECT_EQ(pool.size(), 2u);

    EXPECT_EQ(pool.get(render::Handle{}), nullptr);
    EXPECT_EQ(pool.get(render::Handle{99, 0}), nullptr);
}

}  // namespace
