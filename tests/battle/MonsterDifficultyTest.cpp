/*
 * Checks how the picker draws monsters from a wave and how it weighs them. A drawn monster's
 * weight goes onto a running total, and outside endless mode the wave ends once that total has
 * reached its budget. The total lives in the picker between calls, so the order of calls within a
 * test matters. A separate cap limits the weight of a single monster and leads to redraws.
 */
#include <gtest/gtest.h>

#include "battle/MonsterDifficulty.h"
#include "questions/GameRandom.h"

namespace {

using Korvane::Cryptsum::GameRandom;
using Korvane::Cryptsum::MonstersData;
using Korvane::Cryptsum::MonsterType;
using Korvane::Cryptsum::MonsterWave;

MonsterWave OneKindWave(MonsterType kind, float budget, float cap) {
    MonsterWave wave;
    wave.WaveTotalMonsterDifficulty = budget;
    wave.MaxMonsterDifficulty = cap;
    wave.MonsterTypes = {std::move(kind)};
    return wave;
}

TEST(MonsterDifficultyTest, BudgetEndsTheWaveAndAnotherWaveRestartsIt) {
    GameRandom::Seed(3);
    MonsterDifficulty picker;
    MonsterType kind;
    kind.MonsterLife = {2};
    kind.MoveSpeedMultiplier = {1.0f};
    kind.SumType = {MonstersData::SumsType::Sum};
    kind.SumDifficulty = {MonstersData::SumsLevel::Level1};
    kind.MonsterAbility = {MonstersData::Abilities::None};
    MonsterWave a = OneKindWave(kind, 5.0f, 100.0f);  // each monster weighs 2 x 1 + 1 x 1 = 3
    // Same contents as a, so only its being another object can make the picker restart the total.
    MonsterWave b = OneKindWave(kind, 5.0f, 100.0f);

    EXPECT_TRUE(picker.ReturnMonsterData(a, false));
    EXPECT_TRUE(picker.ReturnMonsterData(a, false)) << "budget tested before the draw";
    EXPECT_FLOAT_EQ(picker.currentWaveTotalMonsterDifficulty, 6.0f);
    EXPECT_FALSE(picker.ReturnMonsterData(a, false));
    EXPECT_TRUE(picker.ReturnMonsterData(a, true)) << "endless mode has no budget";
    EXPECT_TRUE(picker.ReturnMonsterData(b, false));
    // Fails if a's earlier total of 6 were kept for its return, since 6 is past the budget of 5.
    EXPECT_TRUE(picker.ReturnMonsterData(a, false)) << "a's total restarted at 0";

    MonsterWave empty = OneKindWave(kind, 0.0f, 100.0f);
    EXPECT_FALSE(picker.ReturnMonsterData(empty, false));
    EXPECT_TRUE(picker.ReturnMonsterData(empty, true));
}

TEST(MonsterDifficultyTest, OverTheCapFallsBackToTheFirstEntriesAfterTenRedraws) {
    GameRandom::Seed(5);
    MonsterDifficulty picker;
    MonsterType kind;
    kind.MonsterLife = {4, 5};
    kind.MoveSpeedMultiplier = {1.5f, 2.0f};
    kind.SumType = {MonstersData::SumsType::Multiplication};
    kind.SumDifficulty = {MonstersData::SumsLevel::Level8};
    kind.MonsterAbility = {MonstersData::Abilities::ZigZag};
    picker.moveSpeed = 2.0f;
    picker.zigzagMoveSpeedMultiplier = 0.5f;
    // The lightest mix weighs 4 x 1.5 + 3 + 1 = 10, so a cap of 1 rejects every draw, while the
    // budget of 100 still lets a monster come.
    MonsterWave wave = OneKindWave(kind, 100.0f, 1.0f);
    auto monster = picker.ReturnMonsterData(wave, false);
    ASSERT_TRUE(monster);
    EXPECT_EQ(monster->Life, 4);
    EXPECT_EQ(monster->MonsterAbility, MonstersData::Abilities::ZigZag);
    EXPECT_FLOAT_EQ(monster->MoveSpeed, 3.75f) << "1.5 x (2 + 0.5)";
    // 4 x 1.5 + 1 x 3 (hard) + 1 (zig-zag), whatever the cap.
    EXPECT_FLOAT_EQ(picker.currentWaveTotalMonsterDifficulty, 10.0f);
    // A leftover count would cut short the redraws of the next monster.
    EXPECT_EQ(picker.currentAttempts, 0);
}

TEST(MonsterDifficultyTest, Weights) {
    MonsterDifficulty picker;
    picker.subtraction = 2.0f;
    picker.exponential = 5.0f;
    picker.easy = 1;
    picker.medium = 2;
    picker.hard = 3;
    struct Case {
        int level;
        float weight;
    };
    // Values 0 to 2 weigh as easy, 3 to 5 as medium and 6 upward as hard, even one as high as 42.
    for (Case c : {Case{0, 1.0f}, Case{2, 1.0f}, Case{3, 2.0f}, Case{5, 2.0f}, Case{6, 3.0f},
                   Case{9, 3.0f}, Case{42, 3.0f}})
        EXPECT_FLOAT_EQ(
            picker.ReturnSumDifficultyMultiplier(static_cast<MonstersData::SumsLevel>(c.level)),
            c.weight)
            << c.level;
    EXPECT_FLOAT_EQ(picker.ReturnSumTypeMultiplier(MonstersData::SumsType::Subtraction), 2.0f);
    EXPECT_FLOAT_EQ(picker.ReturnSumTypeMultiplier(static_cast<MonstersData::SumsType>(9)), 1.0f);
    // 3 x 1.5 = 4.5 for life and speed, 5 x 2 = 10 for the question, plus 1 for the ability.
    EXPECT_FLOAT_EQ(picker.ReturnMonsterDifficulty(3, 1.5f, 5.0f, 2.0f, 1.0f), 15.5f);
}

}  // namespace
