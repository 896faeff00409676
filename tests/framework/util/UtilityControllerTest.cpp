/*
 * Tests the random choices of UtilityController: number ranges, weighted keys, uniform picks,
 * drawing without replacement and shuffling. The generator is shared by the static functions, so
 * the fixture seeds it before each test. Edge cases such as reversed bounds, empty sets and zero
 * weights are checked for exact results, while distributions are checked by counting many draws
 * and allowing a tolerance of several standard deviations.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/util/UtilityController.h"

using Korvane::Selvo::OrderedMap;
using Korvane::Selvo::UtilityController;

class UtilityChoice : public ::testing::Test {
  protected:
    // Seeding here keeps a test's draws independent of which tests ran before it.
    void SetUp() override { UtilityController::Seed(4711); }
};

TEST_F(UtilityChoice, IntegerDrawIncludesBothEndsAndFallsBackToMin) {
    EXPECT_EQ(UtilityController::ChooseRandom(5, 5), 5);
    // Reversed bounds are not swapped; the first argument comes back.
    EXPECT_EQ(UtilityController::ChooseRandom(5, 3), 5);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(UtilityController::ChooseRandom(-1, 2));
    // With 2000 draws over four values, missing one is practically impossible, so equality proves
    // both ends are reachable and nothing outside appears.
    EXPECT_EQ(seen, (std::set<int>{-1, 0, 1, 2}));
}

TEST_F(UtilityChoice, RealDrawStaysBetweenItsBounds) {
    EXPECT_EQ(UtilityController::ChooseRandom(0.0f, 0.0f), 0.0f);
    // The two reversed pairs differ: an upper bound of zero yields 0, while (5, 3) yields its
    // first argument.
    EXPECT_EQ(UtilityController::ChooseRandom(3.0f, 0.0f), 0.0f);
    EXPECT_NEAR(UtilityController::ChooseRandom(5.0f, 3.0f), 5.0f, 1e-5f);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = UtilityController::ChooseRandom(1.0f, 3.0f);
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 3.0f);
        sum += v;
    }
    // A uniform draw from 1 to 3 deviates by about 0.577, so the mean of 20000 deviates by about
    // 0.004 and the tolerance is nearly five times that.
    EXPECT_NEAR(sum / 20000, 2.0, 0.02);
    // Wide bounds whose scaled ends do not fit an int32 stay within range too.
    float wide = UtilityController::ChooseRandom(-3.0e8f, 1.0e8f);
    EXPECT_GE(wide, -3.0e8f);
    EXPECT_LE(wide, 1.0e8f);
}

TEST_F(UtilityChoice, WeightedKeyIgnoresZeroAndNegativeWeights) {
    // If -4 were added in, the total would be -2 and no draw could work. Key 7 comes first with
    // weight zero, so a draw of exactly zero must not select it.
    OrderedMap<std::int32_t, float> weights{{7, 0.0f}, {8, 2.0f}, {9, -4.0f}};
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(UtilityController::ChooseFromSet(weights), 8);

    // Without a positive weight the first key is the fallback, and an empty map gives -1.
    OrderedMap<std::int32_t, float> allZero{{3, 0.0f}, {4, 0.0f}};
    EXPECT_EQ(UtilityController::ChooseFromSet(allZero), 3);
    OrderedMap<std::int32_t, float> none;
    EXPECT_EQ(UtilityController::ChooseFromSet(none), -1);
}

TEST_F(UtilityChoice, WeightedChoicesFollowTheirWeights) {
    OrderedMap<std::int32_t, std::int32_t> intWeights{{1, 1}, {2, 3}};
    OrderedMap<std::string, float> items{{"rare", 1.0f}, {"common", 3.0f}};
    OrderedMap<std::int32_t, std::string> set{{1, "one"}, {2, "two"}};
    // Here the heavier entry is key 1, with 3 of a total weight of 4, hence "one" at 0.75.
    OrderedMap<std::int32_t, float> setWeights{{1, 3.0f}, {2, 1.0f}};
    const int draws = 20000;
    int twos = 0, common = 0, ones = 0;
    for (int i = 0; i < draws; ++i) {
        twos += UtilityController::ChooseFromSet(intWeights) == 2;
        common += UtilityController::ChooseFromSet(items) == "common";
        ones += UtilityController::ChooseFromSet(set, setWeights) == "one";
    }
    // 0.75 expected each; standard deviation about 0.003.
    EXPECT_NEAR(static_cast<double>(twos) / draws, 0.75, 0.015);
    EXPECT_NEAR(static_cast<double>(common) / draws, 0.75, 0.015);
    EXPECT_NEAR(static_cast<double>(ones) / draws, 0.75, 0.015);
}

TEST_F(UtilityChoice, UniformPicksFromListsAndDictionaries) {
    std::vector<std::string> list{"a", "b", "c"};
    OrderedMap<std::int32_t, std::string> dict{{10, "x"}, {20, "y"}};
    std::map<std::string, int> fromList, fromDict;
    for (int i = 0; i < 9000; ++i) {
        ++fromList[UtilityController::ChooseFromSet(list)];
        ++fromDict[UtilityController::ChooseFromSet(dict)];
    }
    // The expected counts are 9000 / 3 and 9000 / 2, with standard deviations near 45 and 47, so
    // 200 leaves a margin of more than four deviations.
    for (const auto& [value, count] : fromList) EXPECT_NEAR(count, 3000, 200) << value;
    for (const auto& [value, count] : fromDict) EXPECT_NEAR(count, 4500, 200) << value;
    EXPECT_EQ(fromList.size(), 3u);
    EXPECT_EQ(fromDict.size(), 2u);
    EXPECT_EQ(UtilityController::ChooseFromSet(std::vector<int>{}), 0) << "empty list";
}

TEST_F(UtilityChoice, ChooseNFromSetTakesDistinctElementsOut) {
    std::vector<int> a{1, 2, 3, 4};
    EXPECT_TRUE(UtilityController::ChooseNFromSet(a, 0).empty());
    EXPECT_EQ(a.size(), 4u);

    auto two = UtilityController::ChooseNFromSet(a, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0], two[1]);
    EXPECT_EQ(a.size(), 2u);
    // The list started without duplicates, so a count of zero shows that the chosen element was
    // removed from the caller's list.
    for (int v : two) EXPECT_EQ(std::count(a.begin(), a.end(), v), 0);

    std::vector<int> b{5, 6, 7};
    // Asking for more than the list holds returns what is there and empties it.
    auto all = UtilityController::ChooseNFromSet(b, 10);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(std::set<int>(all.begin(), all.end()), (std::set<int>{5, 6, 7}));
}

TEST_F(UtilityChoice, RandomizeSetShufflesListsAndDictionaries) {
    std::vector<int> list{1, 2, 3, 4, 5, 6};
    auto shuffled = UtilityController::RandomizeSet(list);
    // The list form takes the elements out of its argument, whereas the dictionary form leaves its
    // source whole.
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(std::multiset<int>(shuffled.begin(), shuffled.end()),
              (std::multiset<int>{1, 2, 3, 4, 5, 6}));

    OrderedMap<int, std::string> dict{{1, "a"}, {2, "b"}, {3, "c"}};
    std::set<std::vector<int>> orders;
    for (int i = 0; i < 200; ++i) {
        auto result = UtilityController::RandomizeSet(dict);
        ASSERT_EQ(result.size(), 3u);
        std::vector<int> order;
        // Iteration follows the map's own order, so the key sequence reveals the shuffle, and the
        // value check shows that pairs stay together.
        for (const auto& [key, value] : result) {
            EXPECT_EQ(value, dict.at(key));
            order.push_back(key);
        }
        orders.insert(order);
    }
    EXPECT_EQ(orders.size(), 6u) << "every order of three keys turns up";
    EXPECT_EQ(dict.size(), 3u);
}
