/*
 * Draws random monsters for a wave and charges each one's difficulty to the wave's budget.
 * ReturnMonsterData picks a kind, fills in its traits, turns them into one number through the
 * multiplier methods and redraws while that number is over the cap. The running total, the redraw
 * count and the address of the current wave stay in the object between calls, so calls for one
 * wave must follow each other; a call with another wave starts the total again.
 */
#include "battle/MonsterDifficulty.h"

#include "questions/GameRandom.h"

using Korvane::Cryptsum::GameRandom;
using Korvane::Cryptsum::MonsterType;

MonsterDifficulty& MonsterDifficulty::Shared() {
    static MonsterDifficulty shared;
    return shared;
}

void MonsterDifficulty::LoadTuning(const Korvane::Cryptsum::MonsterDifficultyData& data) {
    static_cast<Korvane::Cryptsum::MonsterDifficultyData&>(*this) = data;
}

void MonsterDifficulty::ResetWaveValues() {
    // Null matches no wave's address, so the next draw starts from a zero total even for the same
    // wave.
    lastMonsterWave = nullptr;
    currentWaveTotalMonsterDifficulty = 0.0f;
    currentAttempts = 0;
}

float MonsterDifficulty::ReturnSumTypeMultiplier(MonstersData::SumsType sumType) const {
    switch (sumType) {
        case MonstersData::SumsType::Subtraction:
            return subtraction;
        case MonstersData::SumsType::Division:
            return division;
        case MonstersData::SumsType::Multiplication:
            return multiplication;
        case MonstersData::SumsType::Exponential:
            return exponential;
        default:
            return sum;
    }
}

float MonsterDifficulty::ReturnSumDifficultyMultiplier(MonstersData::SumsLevel sumLevel) const {
    auto level = static_cast<std::int32_t>(sumLevel);
    // Levels 0 to 2 are easy and 3 to 5 medium; everything else, a negative value included, counts
    // as hard.
    if (level >= 0 && level <= 2) return static_cast<float>(easy);
    if (level >= 3 && level <= 5) return static_cast<float>(medium);
    return static_cast<float>(hard);
}

float MonsterDifficulty::ReturnAbilityMultiplier(MonstersData::Abilities ability) const {
    return ability == MonstersData::Abilities::ZigZag ? zigZag : none;
}

float MonsterDifficulty::ReturnMonsterDifficulty(std::int32_t life, float moveSpeedMultiplier,
                                                 float sumTypeWeight, float sumDifficultyWeight,
                                                 float monsterAbilityWeight) const {
    // Life 2 at speed 1.5, a type weight of 2, a level weight of 3 and an ability weight of 1 give
    // 3 + 6 + 1 = 10.
    float lifePart = static_cast<float>(life) * moveSpeedMultiplier;
    float questionPart = sumTypeWeight * sumDifficultyWeight;
    float value = lifePart + questionPart;
    return value + monsterAbilityWeight;
}

std::optional<MonsterDifficulty::MonstersData> MonsterDifficulty::ReturnMonsterData(
    const MonsterWave& monsterWave, bool endlessMode) {
    if (monsterWave.MonsterTypes.empty()) return std::nullopt;  // nothing to draw from
    std::int32_t life = 1;
    float speedMultiplier = 1.0f;
    MonstersData::SumsType type = MonstersData::SumsType::Sum;
    MonstersData::SumsLevel level = MonstersData::SumsLevel::Level1;
    MonstersData::Abilities ability = MonstersData::Abilities::None;
    float value = 0.0f;
    while (true) {
        // Waves are told apart by address, not content, so the caller must keep the wave object in
        // place while it draws from it.
        if (&monsterWave != lastMonsterWave) {
            currentWaveTotalMonsterDifficulty = 0.0f;
            lastMonsterWave = &monsterWave;
            currentAttempts = 0;
        }
        // The budget is tested before the draw, so the last monster may overshoot it: with a
        // budget of 10 and a total of 9, one worth 4 still comes and the next call returns
        // nothing.
        if (!endlessMode &&
            currentWaveTotalMonsterDifficulty >= monsterWave.WaveTotalMonsterDifficulty)
            return std::nullopt;

        const MonsterType& kind = GameRandom::Pick(monsterWave.MonsterTypes);
        // An empty list leaves the trait to a random draw from the tuning's range; the other
        // traits work alike, with fixed ranges for the enums.
        life = kind.MonsterLife.empty() ? GameRandom::Range(minLife, maxLife)
                                        : GameRandom::Pick(kind.MonsterLife);
        speedMultiplier = kind.MoveSpeedMultiplier.empty()
                              ? GameRandom::Range(minMoveSpeedMultiplier, maxMoveSpeedMultiplier)
                              : GameRandom::Pick(kind.MoveSpeedMultiplier);
        type = kind.SumType.empty() ? static_cast<MonstersData::SumsType>(GameRandom::Range(0, 5))
                                    : GameRandom::Pick(kind.SumType);
        level = kind.SumDifficulty.empty()
                    ? static_cast<MonstersData::SumsLevel>(GameRandom::Range(0, 3))
                    : GameRandom::Pick(kind.SumDifficulty);
        ability = kind.MonsterAbility.empty()
                      ? static_cast<MonstersData::Abilities>(GameRandom::Range(0, 2))
                      : GameRandom::Pick(kind.MonsterAbility);
        value = ReturnMonsterDifficulty(life, speedMultiplier, ReturnSumTypeMultiplier(type),
                                        ReturnSumDifficultyMultiplier(level),
                                        ReturnAbilityMultiplier(ability));
        if (value <= monsterWave.MaxMonsterDifficulty) break;
        // With the default 10, the first draw and ten redraws can fail before the fallback below.
        if (currentAttempts < differentAttemptsAmount) {
            ++currentAttempts;
            continue;
        }
        // Out of redraws: the first listed values of the last kind, whatever the cap.
        if (!kind.MonsterLife.empty()) life = kind.MonsterLife.front();
        if (!kind.MoveSpeedMultiplier.empty()) speedMultiplier = kind.MoveSpeedMultiplier.front();
        if (!kind.SumType.empty()) type = kind.SumType.front();
        if (!kind.SumDifficulty.empty()) level = kind.SumDifficulty.front();
        if (!kind.MonsterAbility.empty()) ability = kind.MonsterAbility.front();
        // Weighed again so that the budget is charged for the monster actually returned.
        value = ReturnMonsterDifficulty(life, speedMultiplier, ReturnSumTypeMultiplier(type),
                                        ReturnSumDifficultyMultiplier(level),
                                        ReturnAbilityMultiplier(ability));
        break;
    }
    currentAttempts = 0;
    currentWaveTotalMonsterDifficulty += value;
    MonstersData data;
    data.MonsterTemplate = monsterTemplate;
    data.Life = life;
    data.SumsDifficulty = level;
    data.SumType = type;
    data.MonsterAbility = ability;
    // The zigzag amount is added before scaling: 1 + 0.5 at multiplier 2 gives speed 3.
    float baseSpeed = ability == MonstersData::Abilities::ZigZag
                          ? moveSpeed + zigzagMoveSpeedMultiplier
                          : moveSpeed;
    data.MoveSpeed = speedMultiplier * baseSpeed;
    return data;
}
