/*
 * Draws many random questions from the sums generator and compares answers, operands and factors
 * with exact sets or ranges. The fixture seeds GameRandom before each test and clears the static
 * list lastSolutions before and after it, because that list outlives the generator object. Some
 * tests call a single step, such as choosing an answer or splitting it into operands, while others
 * run a whole question through SumsQuestion::Draw. Tests that predict redraws seed, copy the raw
 * draws, and seed again with the same number before calling the generator, so both read the same
 * sequence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "questions/GameRandom.h"
#include "questions/SumsQuestion.h"
#include "questions/SumsTemplate.h"

using namespace Korvane::Cryptsum;
using SumsLevel = MonstersData::SumsLevel;
using SumsType = MonstersData::SumsType;

namespace {

// Levels count from 1 in these tests but from 0 in the enum, so L(1) is the value 0 and L(10) the
// value 9.
SumsLevel L(int n) {
    return static_cast<SumsLevel>(n - 1);
}

class SumsTemplateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Answers left from another test would cause extra redraws and shift the seeded sequence.
        SumsTemplate::lastSolutions.clear();
        GameRandom::Seed(12345);
    }
    void TearDown() override { SumsTemplate::lastSolutions.clear(); }

    // Takes an answer that is already chosen, so a test can hold it fixed and watch only how it is
    // split into two operands.
    std::pair<int, int> Values(int solution, SumsLevel level, SumsType type) {
        auto v = generator.ReturnValues(solution, level, type);
        return {static_cast<int>(v[0]), static_cast<int>(v[1])};
    }

    SumsTemplate generator;
};

// Multiplies in whole numbers, so the comparison with an answer has no rounding from a
// floating-point power. Power(2, 4) is 16, and an exponent of 0 gives 1.
std::int64_t Power(std::int64_t base, std::int64_t exponent) {
    std::int64_t result = 1;
    for (std::int64_t i = 0; i < exponent; ++i) result *= base;
    return result;
}

}  // namespace

TEST_F(SumsTemplateTest, EveryLevelAndTypeGivesWholeAnswersInItsRange) {
    const SumsType types[] = {SumsType::Sum, SumsType::Subtraction, SumsType::Division,
                              SumsType::Multiplication, SumsType::Exponential};
    for (int level = 1; level <= 10; ++level) {
        for (SumsType type : types) {
            // The lower bound depends on the kind of sum: at level 1 it is 0 for a plain type and
            // 2 for an advanced one such as division.
            const int lo =
                SumsTemplate::ReturnMinValue(L(level), SumsTemplate::IsAdvancedSum(type));
            const int hi = SumsTemplate::ReturnMaxValue(L(level));
            for (int i = 0; i < 300; ++i) {
                // The memory of recent answers is not cleared inside these loops, so redraws after
                // a repeat are exercised too.
                auto q = SumsQuestion::Draw(generator, L(level), type);
                SCOPED_TRACE(testing::Message()
                             << "level " << level << " type " << static_cast<int>(type) << " "
                             << q.Text() << " answer " << q.answer);
                switch (type) {
                    case SumsType::Sum:
                        ASSERT_EQ(q.x + q.y, q.answer);
                        ASSERT_GE(q.answer, lo);
                        ASSERT_LT(q.answer, hi);
                        break;
                    case SumsType::Subtraction:
                        ASSERT_EQ(q.x - q.y, q.answer);
                        ASSERT_GE(q.answer, lo);
                        ASSERT_LT(q.answer, hi);
                        break;
                    case SumsType::Division:
                        // Multiplying back proves that the division leaves no remainder. The
                        // level's range applies to the dividend x, not to the answer.
                        ASSERT_EQ(q.y * q.answer, q.x);
                        ASSERT_GE(q.x, lo);
                        ASSERT_LE(q.x, hi);  // the raise can reach the upper bound
                        ASSERT_TRUE(SumsTemplate::IsMultiple(q.x));
                        break;
                    case SumsType::Multiplication:
                        ASSERT_EQ(q.x * q.y, q.answer);
                        ASSERT_GE(q.answer, lo);
                        ASSERT_LE(q.answer, hi);
                        ASSERT_TRUE(SumsTemplate::IsMultiple(q.answer));
                        break;
                    case SumsType::Exponential: {
                        ASSERT_EQ(Power(q.x, q.y), q.answer);
                        // Powers are held to the level's table of allowed answers; lo and hi play
                        // no part here.
                        const auto& table = generator.ReturnExponentialTable(L(level));
                        ASSERT_NE(std::find(table.begin(), table.end(), q.answer), table.end());
                        break;
                    }
                }
            }
        }
    }
}

TEST_F(SumsTemplateTest, RangeTableAndOutOfRangeLevels) {
    EXPECT_EQ(SumsTemplate::ReturnMinValue(L(1), false), 0);
    EXPECT_EQ(SumsTemplate::ReturnMinValue(L(1), true), 2);
    EXPECT_EQ(SumsTemplate::ReturnMinValue(L(2), true), 10);
    EXPECT_EQ(SumsTemplate::ReturnMaxValue(L(10)), 100000);
    // The ten levels are the values 0 to 9, so these lie just below, just above and far above
    // them. All three must get the fallback figures.
    for (int bad : {-1, 10, 42}) {
        auto level = static_cast<SumsLevel>(bad);
        EXPECT_EQ(SumsTemplate::ReturnMinValue(level, false), 100);
        EXPECT_EQ(SumsTemplate::ReturnMaxValue(level), 500);
        // Compares addresses, so the result must be that very table and not an equal copy.
        EXPECT_EQ(&generator.ReturnExponentialTable(level), &generator.expoentialNumbersLevel5);
        EXPECT_EQ(SumsTemplate::ReturnDivisorDigitLimit(level), 3);
    }
    EXPECT_TRUE(SumsTemplate::IsAdvancedSum(SumsType::Division));
    EXPECT_FALSE(SumsTemplate::IsAdvancedSum(SumsType::Subtraction));
}

TEST_F(SumsTemplateTest, OperandRangesFollowTheReversedBoundRule) {
    struct Case {
        int solution;
        int level;
        SumsType type;
        std::set<int> firstOperands;
    };
    // For 15 at level 2 the first operands 6 to 10 are what a draw with the reversed bounds 10 and
    // 5 gives: 10 can come up, 5 cannot. The subtraction of 15 has those same numbers as second
    // operands, so its first operands are 15 higher, 21 to 25.
    const Case cases[] = {
        {0, 1, SumsType::Sum, {0}},
        {1, 1, SumsType::Sum, {0}},  // draw(0, 1) gives 0 only: 0 + 1
        {7, 1, SumsType::Sum, {0, 1, 2, 3, 4, 5, 6}},
        {15, 2, SumsType::Sum, {6, 7, 8, 9, 10}},
        {15, 2, SumsType::Subtraction, {21, 22, 23, 24, 25}},
        {10, 2, SumsType::Subtraction, {20}},
    };
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 500; ++i) {
            auto [x, y] = Values(c.solution, L(c.level), c.type);
            seen.insert(x);
            EXPECT_EQ(c.type == SumsType::Sum ? x + y : x - y, c.solution);
        }
        EXPECT_EQ(seen, c.firstOperands) << c.solution << " at level " << c.level;
    }
}

TEST_F(SumsTemplateTest, CandidatesThatAreNoMultipleAreRaised) {
    std::set<int> products, dividends;
    for (int i = 0; i < 3000; ++i) {
        // With an empty memory no candidate is turned down as a repeat, so the set shows only the
        // effect of raising.
        SumsTemplate::lastSolutions.clear();
        products.insert(generator.ReturnSolution(L(1), SumsType::Multiplication));
        SumsTemplate::lastSolutions.clear();
        dividends.insert(generator.ReturnSolution(L(1), SumsType::Division));
    }
    // The primes 2, 3 and 5 stay as they are, since IsMultiple accepts them; 7 is the one value
    // below 10 that has to move.
    const std::set<int> expected = {2, 3, 4, 5, 6, 8, 9};  // 7 becomes 8
    EXPECT_EQ(products, expected);
    EXPECT_EQ(dividends, expected);

    std::set<int> top;
    for (int i = 0; i < 4000; ++i) {
        SumsTemplate::lastSolutions.clear();
        top.insert(generator.ReturnSolution(L(2), SumsType::Multiplication));
    }
    EXPECT_TRUE(top.count(20)) << "a Level2 draw of 19 is raised to 20";
    EXPECT_FALSE(top.count(19));
}

TEST_F(SumsTemplateTest, SmallDivisionsAndPrimeProducts) {
    // The number itself is the only divisor offered, which makes the answer 1. A number with other
    // factors, such as 6 below, offers neither 1 nor itself.
    for (int dividend : {2, 3, 5}) EXPECT_EQ(generator.ReturnDivisor(dividend, L(1)), dividend);
    std::set<int> sixDivisors;
    for (int i = 0; i < 200; ++i) sixDivisors.insert(generator.ReturnDivisor(6, L(1)));
    EXPECT_EQ(sixDivisors, (std::set<int>{2, 3}));

    // 121 is 11 x 11 and 143 is 11 x 13, yet both are split like a prime, into 1 and the number
    // itself. IsPrimeNumber agrees for 121 and also accepts 1, so it must not be read as the
    // strict mathematical test.
    for (int product : {2, 3, 5, 7, 11, 121, 143}) {
        // The two elements come from separate calls. They belong together only because these
        // products have a single possible split; 36 could give 2 from one call and 9 from the
        // other.
        auto [a, b] = std::pair{generator.ReturnMultiplicationValues(product)[0],
                                generator.ReturnMultiplicationValues(product)[1]};
        EXPECT_EQ(a, 1.0f) << product;
        EXPECT_EQ(b, static_cast<float>(product)) << product;
    }
    EXPECT_TRUE(SumsTemplate::IsPrimeNumber(1));
    EXPECT_TRUE(SumsTemplate::IsPrimeNumber(121));
    EXPECT_FALSE(SumsTemplate::IsPrimeNumber(9));
    EXPECT_FALSE(SumsTemplate::IsPrimeNumber(4));
    EXPECT_TRUE(SumsTemplate::IsMultiple(4));
    EXPECT_FALSE(SumsTemplate::IsMultiple(7));
}

TEST_F(SumsTemplateTest, FactorAndDivisorListsWeighTheirEntries) {
    // 36 lists 2, 18, 3, 12, 4, 9, 6, 6: the root counts twice.
    const int draws = 16000;
    std::map<int, int> factors, divisors;
    for (int i = 0; i < draws; ++i) {
        ++factors[static_cast<int>(generator.ReturnMultiplicationValues(36)[0])];
        ++divisors[generator.ReturnDivisor(36, L(4))];
    }
    for (auto* counts : {&factors, &divisors}) {
        // Eight list entries but seven different values, because 6 is listed twice.
        ASSERT_EQ(counts->size(), 7u);
        for (const auto& [value, count] : *counts) {
            // 6 holds two of the eight entries, 2 / 8 = 0.25, and the others one each, 1 / 8 =
            // 0.125. The tolerance is about five standard deviations at 16000 draws.
            const double expected = value == 6 ? 0.25 : 0.125;
            EXPECT_NEAR(static_cast<double>(count) / draws, expected, 0.017) << value;
        }
    }
}

TEST_F(SumsTemplateTest, DivisorDigitLimitDropsLongSmallMembers) {
    // At Level1 the smaller member may have one digit: 10 x 10 is not offered, while
    // the co-divisors 50, 25 and 20 are whatever their length.
    std::set<int> level1, level4;
    for (int i = 0; i < 2000; ++i) {
        level1.insert(generator.ReturnDivisor(100, L(1)));
        level4.insert(generator.ReturnDivisor(100, L(4)));
    }
    // The pairs are 2 x 50, 4 x 25, 5 x 20 and 10 x 10. Only the last has a smaller member of two
    // digits, so 10 is the one divisor that tells the two levels apart.
    EXPECT_EQ(level1, (std::set<int>{2, 50, 4, 25, 5, 20}));
    EXPECT_EQ(level4, (std::set<int>{2, 50, 4, 25, 5, 20, 10}));
}

TEST_F(SumsTemplateTest, PowerBasesOfTableValues) {
    struct Case {
        int solution;
        std::set<std::pair<int, int>> forms;
    };
    // Each form is a base and its exponent: 64 is 2^6, 4^3 or 8^2. Exponent 1 appears only for a
    // value that is no perfect power, such as 6, so 16 is not offered as 16^1.
    const Case cases[] = {
        {2, {{2, 1}}},
        {3, {{3, 1}}},
        {6, {{6, 1}}},
        {7, {{7, 1}}},
        {16, {{2, 4}, {4, 2}}},
        {64, {{2, 6}, {4, 3}, {8, 2}}},
        {81, {{3, 4}, {9, 2}}},
        {256, {{2, 8}, {4, 4}, {16, 2}}},
        {512, {{2, 9}, {8, 3}}},
        {625, {{5, 4}, {25, 2}}},
        {729, {{3, 6}, {9, 3}, {27, 2}}},
        {1024, {{2, 10}, {4, 5}, {32, 2}}},
        {1296, {{6, 4}, {36, 2}}},
        {1000, {{10, 3}}},
        {2048, {{2, 11}}},
        {100, {{10, 2}}},
        {125, {{5, 3}}},
    };
    for (const auto& c : cases) {
        std::set<std::pair<int, int>> seen;
        for (int i = 0; i < 300; ++i) {
            auto v = generator.ReturnExponentialValues(c.solution);
            seen.insert({static_cast<int>(v[0]), static_cast<int>(v[1])});
        }
        EXPECT_EQ(seen, c.forms) << c.solution;
    }
}

TEST_F(SumsTemplateTest, Level3PowerQuestionsTakeTheirSevenForms) {
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 3000; ++i) {
        auto q = SumsQuestion::Draw(generator, L(3), SumsType::Exponential);
        seen.insert({q.x, q.y});
    }
    // These stand for six answers, 100, 9, 16, 25, 27 and 32; 16 counts twice, as 2^4 and 4^2.
    EXPECT_EQ(seen, (std::set<std::pair<int, int>>{
                        {10, 2}, {3, 2}, {2, 4}, {4, 2}, {5, 2}, {3, 3}, {2, 5}}));
}

TEST_F(SumsTemplateTest, MemoryKeepsTheLastFiveAnswers) {
    std::vector<int> answers;
    for (int i = 0; i < 6; ++i) {
        // Level 10 reaches up to 100000, so six draws are very unlikely to repeat. The check on
        // six different values below guards that assumption.
        answers.push_back(generator.ReturnSolution(L(10), SumsType::Sum));
        if (i == 4) {
            EXPECT_EQ(SumsTemplate::lastSolutions, std::vector<int>(answers.begin(), answers.end()))
                << "the fifth answer fills the memory";
        }
    }
    ASSERT_EQ(std::set<int>(answers.begin(), answers.end()).size(), 6u) << "draws repeated";
    // New answers go to the back and the oldest leaves from the front, so the order matters as
    // well as the content.
    EXPECT_EQ(SumsTemplate::lastSolutions, std::vector<int>(answers.begin() + 1, answers.end()))
        << "the sixth answer pushes out the first";

    // A division remembers its dividend.
    SumsTemplate::lastSolutions.clear();
    auto division = generator.ReturnDivisionValues(L(5), SumsType::Division);
    EXPECT_EQ(SumsTemplate::lastSolutions, std::vector<int>{static_cast<int>(division[0])});
}

TEST_F(SumsTemplateTest, RedrawsStopAtTheFirstAnswerNotInMemory) {
    // Half of the level's sum answers, 0 to 9, are remembered, so a draw of 5 or more ends the
    // search.
    SumsTemplate::lastSolutions = {0, 1, 2, 3, 4};
    GameRandom::Seed(99);
    std::vector<int> raw;
    // Eleven numbers cover the longest search, a first draw and ten redraws. If all of them were
    // remembered answers, the last would be taken, hence the starting value of expected.
    for (int i = 0; i < 11; ++i) raw.push_back(GameRandom::Range(0, 10));
    int expected = raw[10];
    // Follows the generator's choice by hand: raw draws 3, 1, 7 would give 7 and leave the memory
    // as 1, 2, 3, 4, 7.
    for (int v : raw) {
        if (v > 4) {
            expected = v;
            break;
        }
    }
    GameRandom::Seed(99);
    EXPECT_EQ(generator.ReturnSolution(L(1), SumsType::Sum), expected);
    EXPECT_EQ(SumsTemplate::lastSolutions, (std::vector<int>{1, 2, 3, 4, expected}));
}

TEST_F(SumsTemplateTest, TenthRedrawIsAcceptedEvenWhenItRepeats) {
    // Every Level1 sum answer is remembered; a larger memory lets the repeat be seen.
    generator.lastSolutionsMaxCount = 20;
    SumsTemplate::lastSolutions = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    GameRandom::Seed(2024);
    std::vector<int> raw;
    // Index 0 is the first draw, 1 to 10 are the redraws, and 11 is the number that must still be
    // waiting afterwards.
    for (int i = 0; i < 12; ++i) raw.push_back(GameRandom::Range(0, 10));
    GameRandom::Seed(2024);
    const int answer = generator.ReturnSolution(L(1), SumsType::Sum);
    EXPECT_EQ(answer, raw[10]) << "one first draw and ten redraws";
    ASSERT_EQ(SumsTemplate::lastSolutions.size(), 11u);
    EXPECT_EQ(SumsTemplate::lastSolutions.back(), answer) << "recorded a second time";
    EXPECT_EQ(GameRandom::Range(0, 10), raw[11]) << "no further draw was made";
}

TEST_F(SumsTemplateTest, ValuesBelowOneDoNotBreakTheFactorLists) {
    auto product = generator.ReturnMultiplicationValues(0);
    // Only the product is fixed; which of the factors is zero is left open.
    EXPECT_EQ(product[0] * product[1], 0.0f);
    // Zero and negative dividends get the divisor 1, so dividing by the result stays defined.
    EXPECT_EQ(generator.ReturnDivisor(0, L(1)), 1);
    EXPECT_EQ(generator.ReturnDivisor(-6, L(1)), 1);
}
