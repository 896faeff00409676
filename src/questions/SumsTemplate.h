#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "questions/MonstersData.h"

namespace Korvane::Cryptsum {

// Generator of the arithmetic questions a shield carries: draws an answer from the
// number range of a question level and type, then operands that lead to it. A memory
// shared by every generator keeps the recent answers so they do not come back at once;
// the level manager empties it whenever a scene has loaded. Every draw uses GameRandom.
// Pairs and triples come back as floats holding whole numbers.
class SumsTemplate {
  public:
    using SumsLevel = MonstersData::SumsLevel;
    using SumsType = MonstersData::SumsType;

    SumsTemplate();
    virtual ~SumsTemplate() = default;

    std::int32_t lastSolutionsMaxCount;
    std::int32_t differentAttemptsAmount;
    std::vector<std::int32_t> expoentialNumbersLevel1;
    std::vector<std::int32_t> expoentialNumbersLevel2;
    std::vector<std::int32_t> expoentialNumbersLevel3;
    std::vector<std::int32_t> expoentialNumbersLevel4;
    std::vector<std::int32_t> expoentialNumbersLevel5;
    std::vector<std::int32_t> expoentialNumbersLevel6;
    std::vector<std::int32_t> expoentialNumbersLevel7;
    std::vector<std::int32_t> expoentialNumbersLevel8;
    std::vector<std::int32_t> expoentialNumbersLevel9;
    std::vector<std::int32_t> expoentialNumbersLevel10;

    // Recent answers, oldest first, shared by all generators (dividends for divisions).
    static std::vector<std::int32_t> lastSolutions;

    // The answer of a new question (the dividend for a division); updates the memory.
    std::int32_t ReturnSolution(SumsLevel level, SumsType sumType);
    // Operands (x, y) of a question whose answer is solution; for a power, base and
    // exponent.
    std::array<float, 2> ReturnValues(std::int32_t solution, SumsLevel level, SumsType sumType);
    // (dividend, divisor, quotient) of a new division; the quotient is the answer.
    std::array<float, 3> ReturnDivisionValues(SumsLevel level, SumsType sumType);

    static bool IsAdvancedSum(SumsType sumsType);
    static std::int32_t ReturnMinValue(SumsLevel level, bool AdvancedSum);
    static std::int32_t ReturnMaxValue(SumsLevel level);
    std::int32_t ReturnExponentialSolution(SumsLevel level);
    std::array<float, 2> ReturnSumValues(std::int32_t solution, std::int32_t minRandomValue);
    std::array<float, 2> ReturnSubtractionValues(std::int32_t solution, std::int32_t minRandomValue,
                                                 std::int32_t maxRandomValue);
    std::array<float, 2> ReturnMultiplicationValues(std::int32_t solution);
    std::array<float, 2> ReturnExponentialValues(std::int32_t solution);
    std::int32_t ReturnDivisor(std::int32_t dividend, SumsLevel level);
    static bool IsMultiple(std::int32_t value);
    static bool IsPrimeNumber(std::int32_t value);

    // The power table of a level (the Level5 table for values outside Level1-Level10).
    const std::vector<std::int32_t>& ReturnExponentialTable(SumsLevel level) const;
    // Most decimal digits of the smaller member of a divisor pair at a level.
    static std::int32_t ReturnDivisorDigitLimit(SumsLevel level);

  private:
    std::int32_t DrawCandidate(SumsLevel level, SumsType sumType);
};

}  // namespace Korvane::Cryptsum
