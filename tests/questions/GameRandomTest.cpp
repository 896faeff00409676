/*
 * Checks the shared random source through its static calls: integer draws between two bounds, real
 * draws, picks from a list and replay after a seed. Each test seeds first, so its draws repeat
 * from run to run, and then compares the values seen, or how often they came, with what the bounds
 * allow.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "questions/GameRandom.h"

using Korvane::Cryptsum::GameRandom;

namespace {

// No case has more than five possible values, so 2000 even draws leave practically no chance of
// missing one and the set can be compared exactly.
std::set<int> Outcomes(int first, int second, int draws = 2000) {
    std::set<int> seen;
    for (int i = 0; i < draws; ++i) seen.insert(GameRandom::Range(first, second));
    return seen;
}

}  // namespace

TEST(GameRandom, IntegerDrawIncludesFirstBoundAndExcludesSecond) {
    GameRandom::Seed(1);
    struct Case {
        int first, second;
        std::set<int> expected;
    };
    const Case cases[] = {
        {5, 10, {5, 6, 7, 8, 9}},
        {10, 5, {6, 7, 8, 9, 10}},  // reversed: (second, first]
        {7, 7, {7}},
        {-2, 1, {-2, -1, 0}},
        {1, -2, {-1, 0, 1}},
        {0, 1, {0}},
        {1, 0, {1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Outcomes(c.first, c.second), c.expected) << c.first << ", " << c.second;
    }
}

TEST(GameRandom, IntegerDrawIsUniform) {
    GameRandom::Seed(7);
    std::map<int, int> counts;
    const int draws = 40000;
    // The reversed bounds leave out 16 and include 20, so the four values are 17 to 20.
    for (int i = 0; i < draws; ++i) ++counts[GameRandom::Range(20, 16)];
    ASSERT_EQ(counts.size(), 4u);
    for (const auto& [value, count] : counts) {
        // 10000 expected, standard deviation about 87.
        EXPECT_NEAR(count, draws / 4, 450) << value;
    }
}

TEST(GameRandom, SeedRepeatsTheSequence) {
    GameRandom::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(GameRandom::Range(0, 1000));
    GameRandom::Seed(42);
    std::vector<int> second;
    for (int i = 0; i < 20; ++i) second.push_back(GameRandom::Range(0, 1000));
    EXPECT_EQ(first, second);
}

TEST(GameRandom, RealDrawStaysWithinBothBoundsInEitherOrder) {
    GameRandom::Seed(3);
    // Both start beyond the opposite end of the range, so the first draw replaces them.
    float low = 10, high = -10;
    for (int i = 0; i < 5000; ++i) {
        float v = GameRandom::Range(2.0f, 1.0f);
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 2.0f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // About 50 of 5000 even draws fall in each outer hundredth.
    EXPECT_LT(low, 1.01f);
    EXPECT_GT(high, 1.99f);
    EXPECT_EQ(GameRandom::Range(1.5f, 1.5f), 1.5f);
}

TEST(GameRandom, PickReachesEveryElement) {
    GameRandom::Seed(9);
    const std::vector<int> list{4, 8, 15};
    std::map<int, int> counts;
    for (int i = 0; i < 3000; ++i) ++counts[GameRandom::Pick(list)];
    ASSERT_EQ(counts.size(), 3u);
    // The standard deviation is about 26, so 150 leaves ample room.
    for (const auto& [value, count] : counts) EXPECT_NEAR(count, 1000, 150) << value;
}
