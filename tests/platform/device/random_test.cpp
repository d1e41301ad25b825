/*
 * Checks that a seed fixes what Random returns, that its ranges keep their bounds, and that
 * InstalledPackages turns comma-separated text into a set of names. Integer ranges leave out the
 * upper end while float ranges may reach it, and both give the lower end when the range is empty
 * or inverted.
 */
#include "platform/device/random.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/device/packages.hpp"

namespace device {
namespace {

// Takes the generator by reference, so each call goes on where the last one stopped.
std::vector<int> draws(Random& r, int n, int lo, int hi) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(r.range(lo, hi));
    return out;
}

TEST(Random, SeedDeterminesTheSequence) {
    Random a(42), b(42), c(43);
    const auto first = draws(a, 50, 0, 1000);
    EXPECT_EQ(first, draws(b, 50, 0, 1000));
    EXPECT_NE(first, draws(c, 50, 0, 1000));
    // By now the generator is 50 draws on; seeding again must bring it back to the start.
    a.seed(42);
    EXPECT_EQ(draws(a, 50, 0, 1000), first);
    EXPECT_EQ(a.current_seed(), 42u);
}

TEST(Random, SequenceIsTheSameOnEveryToolchain) {
    // Pinned: a change here breaks every recorded run that relies on its seed.
    Random r(2024);
    EXPECT_EQ(draws(r, 8, 0, 100), (std::vector<int>{74, 69, 81, 14, 12, 77, 16, 5}));
    // This is the ninth draw, so it also depends on how much state the eight integer draws used.
    EXPECT_FLOAT_EQ(r.range(0.0f, 10.0f), 2.33465219f);
}

TEST(Random, IntegerRangesIncludeMinAndExcludeMax) {
    struct Case {
        int lo, hi;
        std::set<int> expected;  // every value that must show up; empty: just bounds
    };
    // The width from INT_MIN to INT_MAX is 4,294,967,295, which does not fit in an int.
    const Case cases[] = {
        {0, 1, {0}},
        {5, 5, {5}},  // empty range gives min
        {5, 3, {5}},  // inverted range gives min
        {-3, 3, {-3, -2, -1, 0, 1, 2}},
        {INT_MIN, INT_MAX, {}},
        {INT_MAX - 1, INT_MAX, {INT_MAX - 1}},
    };
    Random r(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        std::set<int> seen;
        for (int v : draws(r, 2000, c.lo, c.hi)) {
            seen.insert(v);
            // An empty or inverted range returns lo, which is not below hi, so the bounds apply
            // only to real ranges.
            if (c.hi > c.lo) {
                EXPECT_GE(v, c.lo);
                EXPECT_LT(v, c.hi);
            }
        }
        if (!c.expected.empty()) {
            EXPECT_EQ(seen, c.expected);
        }
    }
}

TEST(Random, FloatRangesStayWithinBothEnds) {
    Random r(9);
    struct Case {
        float lo, hi;
    };
    for (const auto& c : {Case{0.0f, 1.0f}, Case{-5.5f, -5.25f}, Case{0.1f, 0.7f}}) {
        // Each starts at the opposite end, so the draws have to pull them apart. For 0 to 1, some
        // draw must fall below 0.01 and another above 0.99.
        float smallest = c.hi, largest = c.lo;
        for (int i = 0; i < 5000; ++i) {
            const float v = r.range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            smallest = std::min(smallest, v);
            largest = std::max(largest, v);
        }
        // Spread over the whole range, not bunched at one end.
        EXPECT_LT(smallest, c.lo + (c.hi - c.lo) * 0.01f);
        EXPECT_GT(largest, c.hi - (c.hi - c.lo) * 0.01f);
    }
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(r.range(3.0f, 1.0f), 3.0f);
}

TEST(InstalledPackages, ListIsParsedFromCommaSeparatedText) {
    struct Case {
        const char* list;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"com.a", {"com.a"}},
        {" com.a , ,com.b,,\tcom.c\n", {"com.a", "com.b", "com.c"}},
        {"com.a,com.a", {"com.a"}},
        {",,,", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        InstalledPackages p(c.list);
        EXPECT_EQ(p.all(), c.expected);
        for (const auto& name : c.expected) EXPECT_TRUE(p.is_installed(name));
        EXPECT_FALSE(p.is_installed("com.absent"));
        // Holds even for lists with blank entries such as ",,,", since those are dropped.
        EXPECT_FALSE(p.is_installed(""));
    }
}

}  // namespace
}  // namespace device
