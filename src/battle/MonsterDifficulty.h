#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "content/MonsterDifficultyData.h"
#include "questions/MonsterWave.h"
#include "questions/MonstersData.h"

// Decides the next monster of a wave: picks one of the wave's monster kinds, draws
// its life, speed, question type and level and ability, weighs them into one
// difficulty value, keeps each monster under the wave's cap (with a bounded number
// of redraws) and ends a wave once its difficulty budget is spent (unless endless).
// One shared object for the process: the tuning comes from the data set, and the
// state of the wave being filled lasts until ResetWaveValues or another wave.
// The designers' tuning fields come from the data record it derives from.
class MonsterDifficulty : public Korvane::Cryptsum::MonsterDifficultyData {
  public:
    using MonstersData = Korvane::Cryptsum::MonstersData;
    using MonsterWave = Korvane::Cryptsum::MonsterWave;

    const MonsterWave* lastMonsterWave = nullptr;
    float currentWaveTotalMonsterDifficulty = 0.0f;
    std::int32_t differentAttemptsAmount = 10;
    std::int32_t currentAttempts = 0;

    // The process-wide picker the battle scene uses.
    static MonsterDifficulty& Shared();

    // Copies the designers' tuning (the run-time state is left alone).
    void LoadTuning(const Korvane::Cryptsum::MonsterDifficultyData& data);

    // A new monster for the wave, or nothing once its budget is spent (never in
    // endless mode). The wave must list at least one monster kind.
    std::optional<MonstersData> ReturnMonsterData(const MonsterWave& monsterWave, bool endlessMode);
    void ResetWaveValues();

    float ReturnMonsterDifficulty(std::int32_t life, float moveSpeedMultiplier, float sumTypeWeight,
                                  float sumDifficultyWeight, float monsterAbilityWeight) const;
    float ReturnSumTypeMultiplier(MonstersData::SumsType sumType) const;
    float ReturnSumDifficultyMultiplier(MonstersData::SumsLevel sumLevel) const;
    float ReturnAbilityMultiplier(MonstersData::Abilities ability) const;
};
