/*
 * Checks the small lookups and defaults behind a question: which outline colours a sum type
 * selects, what a fresh room holds and how a question is written out. Numbers that name no sum
 * type are cast to the enum on purpose, because the lookups must answer them with the values for a
 * sum.
 */
#include <gtest/gtest.h>

#include "questions/OutlineColorsData.h"
#include "questions/RoomData.h"
#include "questions/SumsQuestion.h"

using namespace Korvane::Cryptsum;
using SumsType = MonstersData::SumsType;

TEST(OutlineColorsData, EachTypeHasItsColoursAndUnknownTypesGetTheSumColours) {
    OutlineColorsData colors;
    // Ten different red values, so comparing red alone tells which field was returned.
    colors.sumOutlineColor = {0.1f, 0, 0, 1};
    colors.sumOutlineDisabledColor = {0.2f, 0, 0, 1};
    colors.subtractionOutlineColor = {0.3f, 0, 0, 1};
    colors.subtractionOutlineDisabledColor = {0.4f, 0, 0, 1};
    colors.divisionOutlineColor = {0.5f, 0, 0, 1};
    colors.divisionOutlineDisabledColor = {0.6f, 0, 0, 1};
    colors.multiplicationOutlineColor = {0.7f, 0, 0, 1};
    colors.multiplicationOutlineDisabledColor = {0.8f, 0, 0, 1};
    colors.exponentialOutlineColor = {0.9f, 0, 0, 1};
    colors.exponentialOutlineDisabledColor = {1.0f, 0, 0, 1};

    struct Case {
        int type;
        float plain, disabled;
    };
    // Types 1 to 4 select subtraction, division, multiplication and exponential; 0 and the numbers
    // outside that range, negative ones included, give the sum pair 0.1 and 0.2.
    const Case cases[] = {{0, 0.1f, 0.2f},  {1, 0.3f, 0.4f},  {2, 0.5f, 0.6f},
                          {3, 0.7f, 0.8f},  {4, 0.9f, 1.0f},  {5, 0.1f, 0.2f},
                          {-1, 0.1f, 0.2f}, {-7, 0.1f, 0.2f}, {99, 0.1f, 0.2f}};
    for (const auto& c : cases) {
        auto type = static_cast<SumsType>(c.type);
        // Exact comparison works because the same float literals were stored above.
        EXPECT_EQ(colors.ReturnOutlineColor(type).r, c.plain) << c.type;
        EXPECT_EQ(colors.ReturnDisabledOutlineColor(type).r, c.disabled) << c.type;
    }
}

TEST(RoomData, NewRoomHasTheDefaultRisesAndNothingElse) {
    RoomData room;
    EXPECT_FALSE(room.IsTraining);
    EXPECT_EQ(room.SpawnTimeIncreasePercentage, 10);
    EXPECT_EQ(room.MonsterSpeedIncreasePercentage, 5);
    EXPECT_TRUE(room.MonsterWaves.empty());
    EXPECT_TRUE(room.NextRoom.empty());
}

TEST(SumsQuestion, QuestionTextsHaveTheirSymbolsAndThePowerIsRaised) {
    EXPECT_EQ(SumsQuestion::ReturnQuestionString(12, 5, SumsType::Subtraction), "12 - 5 =");
    EXPECT_EQ(SumsQuestion::ReturnQuestionString(12, 5, SumsType::Sum), "12 + 5 =");
    EXPECT_EQ(SumsQuestion::ReturnQuestionString(12, 4, SumsType::Division), "12 \u00F7 4 =");
    EXPECT_EQ(SumsQuestion::ReturnQuestionString(3, 4, SumsType::Multiplication), "3 \u00D7 4 =");
    // A power has no symbol between its operands: the exponent is marked up as superscript
    // instead.
    EXPECT_EQ(SumsQuestion::ReturnQuestionString(2, 4, SumsType::Exponential), "2<sup>4</sup> =");
    EXPECT_EQ(SumsQuestion::ReturnOperationSymbol(static_cast<SumsType>(17)), "+");
}
