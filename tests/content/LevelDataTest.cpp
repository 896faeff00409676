/*
 * Checks how a level turns a score into stars and how it is filled from a JSON row. Stars are
 * tested from five downwards and the first threshold met decides; a loss gives 0 and a win at
 * least 1.
 */
#include <gtest/gtest.h>

#include "content/LevelData.h"

using Korvane::Cryptsum::LevelData;

TEST(LevelData, CalcStarsTestsThresholdsFromTheTop) {
    LevelData level;
    level.TwoStarsScore = 10;
    level.ThreeStarsScore = 20;
    level.FourStarsScore = 30;
    level.FiveStarsScore = 40;
    struct Case {
        int score;
        bool wins;
        int stars;
    };
    const Case cases[] = {{1000, false, 0}, {0, false, 0}, {0, true, 1},  {9, true, 1},
                          {10, true, 2},    {19, true, 2}, {20, true, 3}, {30, true, 4},
                          {40, true, 5},    {99, true, 5}, {-5, true, 1}};
    for (const auto& c : cases) EXPECT_EQ(level.CalcStars(c.score, c.wins), c.stars) << c.score;

    LevelData zero;
    EXPECT_EQ(zero.CalcStars(0, true), 5) << "every threshold 0 is met by a score of 0";
    zero.FiveStarsScore = 50;
    zero.FourStarsScore = 40;
    zero.ThreeStarsScore = 30;
    // The untouched TwoStarsScore is still 0, so a score of 0 meets it after failing 50, 40 and
    // 30.
    EXPECT_EQ(zero.CalcStars(0, true), 2);

    LevelData unordered;  // first match from the top wins
    unordered.TwoStarsScore = 90;
    unordered.ThreeStarsScore = 10;
    unordered.FourStarsScore = 50;
    unordered.FiveStarsScore = 100;
    // 60 misses 100 but meets 50, giving 4 although the two-star threshold of 90 is not met.
    EXPECT_EQ(unordered.CalcStars(60, true), 4);
    EXPECT_EQ(unordered.CalcStars(20, true), 3);
}

TEST(LevelData, FilledFromATableRow) {
    LevelData level;
    // The text "15" becomes a number, the unknown field is ignored and the absent threshold stays
    // 0.
    level.Set(LevelData::Json::parse(
        R"({"Id": 3, "Status": "Hold", "Name": "Deep", "TwoStarsScore": "15", "Extra": 1})"));
    EXPECT_EQ(level.Id, 3);
    EXPECT_EQ(level.Status, "Hold");
    EXPECT_EQ(level.Name, "Deep");
    EXPECT_EQ(level.TwoStarsScore, 15);
    EXPECT_EQ(level.FiveStarsScore, 0);
}
