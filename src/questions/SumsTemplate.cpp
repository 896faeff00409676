/*
 * Draws the numbers of arithmetic questions backwards: first an answer, then operands that lead to
 * it. ReturnSolution takes a candidate from the level's range or power table, redraws it while it
 * is among the recent answers, and stores it in lastSolutions. ReturnValues then splits that
 * answer by question type. A division runs the other way round: ReturnDivisionValues draws the
 * dividend, picks a divisor and computes the answer. Because the memory is shared, an answer of
 * one type or level also counts as recent for the others.
 */
#include "questions/SumsTemplate.h"

#include <algorithm>

#include "questions/GameRandom.h"

namespace Korvane::Cryptsum {

std::vector<std::int32_t> SumsTemplate::lastSolutions;

namespace {

std::int32_t DecimalDigits(std::int64_t value) {
    if (value < 0) value = -value;
    std::int32_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

// The memory of five answers is shorter than the smallest power table, which has six entries at
// Level3, so a redraw can still find a fresh power.
SumsTemplate::SumsTemplate()
    : lastSolutionsMaxCount(5),
      differentAttemptsAmount(10),
      // Each table lists the answers of that level's power questions.
      expoentialNumbersLevel1{2, 3, 4, 5, 6, 7, 8, 9},          // 4, 8 and 9 have two forms
      expoentialNumbersLevel2{2,  3,  4,  5, 6, 7, 8, 9,        // as in the first level
                              16, 25, 27, 32},                  // 2^4, 5^2, 3^3, 2^5
      expoentialNumbersLevel3{9, 16, 25, 27, 32, 100},          // up to 10^2
      expoentialNumbersLevel4{32,  49,  64,  81, 100,           // 2^5, 7^2, 2^6, 3^4, 10^2
                              121, 125, 128, 144},              // 11^2, 5^3, 2^7, 12^2
      expoentialNumbersLevel5{100, 121, 125, 128, 144,          // 10^2, 11^2, 5^3, 2^7, 12^2
                              169, 216, 225, 243, 256},         // 13^2, 6^3, 15^2, 3^5, 2^8
      expoentialNumbersLevel6{144, 169, 216, 225, 243,          // 12^2, 13^2, 6^3, 15^2, 3^5
                              256, 289, 324, 343, 361},         // 2^8, 17^2, 18^2, 7^3, 19^2
      expoentialNumbersLevel7{256, 289, 324, 343, 361,          // 2^8, 17^2, 18^2, 7^3, 19^2
                              400, 441, 484, 512},              // 20^2, 21^2, 22^2, 2^9
      expoentialNumbersLevel8{361, 400, 441, 484, 512,          // 19^2, 20^2, 21^2, 22^2, 2^9
                              529, 576, 625, 676},              // 23^2, 24^2, 5^4, 26^2
      expoentialNumbersLevel9{512, 529, 576, 625, 676,  729,    // 2^9, 23^2, 24^2, 5^4, 26^2, 3^6
                              784, 841, 900, 961, 1000, 1024},  // 28^2 .. 31^2, 10^3, 2^10
      expoentialNumbersLevel10{1000, 1024, 1089, 1156, 1225, 1296,  // 10^3, 2^10, 33^2 .. 6^4
                               1331, 1369, 1444, 1521, 1600, 1681,  // 11^3, 37^2 .. 41^2
                               1728, 1764, 1849, 1936, 2025, 2048}  // 12^3, 42^2 .. 45^2, 2^11
{}

bool SumsTemplate::IsAdvancedSum(SumsType sumsType) {
    return sumsType == SumsType::Division || sumsType == SumsType::Multiplication ||
           sumsType == SumsType::Exponential;
}

// Lower bound for the answer, or for the dividend of a division. With AdvancedSum set, Level1
// starts at 2, which keeps 0 and 1 out of those questions. From Level2 on, a level starts where
// ReturnMaxValue ends the one before.
std::int32_t SumsTemplate::ReturnMinValue(SumsLevel level, bool AdvancedSum) {
    switch (level) {
        case SumsLevel::Level1:
            return AdvancedSum ? 2 : 0;
        case SumsLevel::Level2:
            return 10;
        case SumsLevel::Level3:
            return 20;
        case SumsLevel::Level4:
            return 50;
        case SumsLevel::Level5:
            return 100;
        case SumsLevel::Level6:
            return 500;
        case SumsLevel::Level7:
            return 1000;
        case SumsLevel::Level8:
            return 5000;
        case SumsLevel::Level9:
            return 10000;
        case SumsLevel::Level10:
            return 50000;
        // Values outside the ten levels use the Level5 range, in step with ReturnMaxValue and
        // ReturnExponentialTable.
        default:
            return 100;
    }
}

std::int32_t SumsTemplate::ReturnMaxValue(SumsLevel level) {
    switch (level) {
        case SumsLevel::Level1:
            return 10;
        case SumsLevel::Level2:
            return 20;
        case SumsLevel::Level3:
            return 50;
        case SumsLevel::Level4:
            return 100;
        case SumsLevel::Level5:
            return 500;
        case SumsLevel::Level6:
            return 1000;
        case SumsLevel::Level7:
            return 5000;
        case SumsLevel::Level8:
            return 10000;
        case SumsLevel::Level9:
            return 50000;
        case SumsLevel::Level10:
            return 100000;
        default:
            return 500;
    }
}

const std::vector<std::int32_t>& SumsTemplate::ReturnExponentialTable(SumsLevel level) const {
    switch (level) {
        case SumsLevel::Level1:
            return expoentialNumbersLevel1;
        case SumsLevel::Level2:
            return expoentialNumbersLevel2;
        case SumsLevel::Level3:
            return expoentialNumbersLevel3;
        case SumsLevel::Level4:
            return expoentialNumbersLevel4;
        case SumsLevel::Level6:
            return expoentialNumbersLevel6;
        case SumsLevel::Level7:
            return expoentialNumbersLevel7;
        case SumsLevel::Level8:
            return expoentialNumbersLevel8;
        case SumsLevel::Level9:
            return expoentialNumbersLevel9;
        case SumsLevel::Level10:
            return expoentialNumbersLevel10;
        default:
            return expoentialNumbersLevel5;
    }
}

std::int32_t SumsTemplate::ReturnDivisorDigitLimit(SumsLevel level) {
    switch (level) {
        case SumsLevel::Level1:
        case SumsLevel::Level2:
        case SumsLevel::Level3:
            return 1;
        case SumsLevel::Level4:
        case SumsLevel::Level5:
        case SumsLevel::Level6:
            return 2;
        default:
            return 3;
    }
}

bool SumsTemplate::IsMultiple(std::int32_t value) {
    return value % 2 == 0 || value % 3 == 0 || value % 4 == 0 || value % 5 == 0;
}

bool SumsTemplate::IsPrimeNumber(std::int32_t value) {
    // Each of these four divides itself, so without this line the next test would reject it.
    if (value == 2 || value == 3 || value == 5 || value == 7) return true;
    return value % 2 != 0 && value % 3 != 0 && value % 5 != 0 && value % 7 != 0;
}

std::int32_t SumsTemplate::ReturnExponentialSolution(SumsLevel level) {
    return GameRandom::Pick(ReturnExponentialTable(level));
}

std::int32_t SumsTemplate::DrawCandidate(SumsLevel level, SumsType sumType) {
    if (sumType == SumsType::Exponential) return ReturnExponentialSolution(level);
    std::int32_t candidate =
        GameRandom::Range(ReturnMinValue(level, IsAdvancedSum(sumType)), ReturnMaxValue(level));
    // Moves up to a number with a small factor: 7 becomes 8 and 49 becomes 50. One step is enough,
    // because of two neighbours one is even. The step can reach the level's upper bound.
    if (sumType == SumsType::Division || sumType == SumsType::Multiplication) {
        while (!IsMultiple(candidate)) ++candidate;
    }
    return candidate;
}

std::int32_t SumsTemplate::ReturnSolution(SumsLevel level, SumsType sumType) {
    std::int32_t candidate = DrawCandidate(level, sumType);
    if (lastSolutions.empty()) {
        lastSolutions.push_back(candidate);
        return candidate;
    }
    auto inMemory = [](std::int32_t value) {
        return std::find(lastSolutions.begin(), lastSolutions.end(), value) != lastSolutions.end();
    };
    // After differentAttemptsAmount redraws the last candidate is used even if it is a recent
    // answer, so the loop ends however few numbers are left.
    for (std::int32_t redraws = 0; inMemory(candidate) && redraws < differentAttemptsAmount;
         ++redraws) {
        candidate = DrawCandidate(level, sumType);
    }
    // The oldest entry leaves before the new one is added. With a limit of 5, the memory 4, 6, 8,
    // 9, 3 and the candidate 5 become 6, 8, 9, 3, 5.
    if (static_cast<std::int32_t>(lastSolutions.size()) >= lastSolutionsMaxCount) {
        lastSolutions.erase(lastSolutions.begin());
    }
    // The list is shared but the limit belongs to one generator, so the list can be longer than
    // this limit. It then shrinks by one entry per call, and the candidate is not stored until
    // there is room.
    if (static_cast<std::int32_t>(lastSolutions.size()) < lastSolutionsMaxCount) {
        lastSolutions.push_back(candidate);
    }
    return candidate;
}

std::array<float, 2> SumsTemplate::ReturnValues(std::int32_t solution, SumsLevel level,
                                                SumsType sumType) {
    const std::int32_t lo = ReturnMinValue(level, IsAdvancedSum(sumType));
    const std::int32_t hi = ReturnMaxValue(level);
    switch (sumType) {
        case SumsType::Subtraction:
            return ReturnSubtractionValues(solution, lo, hi);
        case SumsType::Multiplication:
            return ReturnMultiplicationValues(solution);
        case SumsType::Exponential:
            return ReturnExponentialValues(solution);
        default:
            return ReturnSumValues(solution, lo);
    }
}

std::array<float, 2> SumsTemplate::ReturnSumValues(std::int32_t solution,
                                                   std::int32_t minRandomValue) {
    // The second operand is the rest up to the answer, so the pair adds up whatever is drawn: for
    // 9 with a minimum of 0, a draw of 4 gives 4 and 5.
    std::int32_t a = GameRandom::Range(minRandomValue, solution - minRandomValue);
    return {static_cast<float>(a), static_cast<float>(solution - a)};
}

std::array<float, 2> SumsTemplate::ReturnSubtractionValues(std::int32_t solution,
                                                           std::int32_t minRandomValue,
                                                           std::int32_t maxRandomValue) {
    // The first operand is drawn and the second follows from it: for an answer of 3 at Level1, a
    // draw of 8 gives 8 and 5.
    std::int32_t a = GameRandom::Range(solution + minRandomValue, maxRandomValue);
    return {static_cast<float>(a), static_cast<float>(a - solution)};
}

std::array<float, 2> SumsTemplate::ReturnMultiplicationValues(std::int32_t solution) {
    // Answers drawn for a multiplication have a factor 2, 3 or 5, so of these just 2, 3 and 5
    // themselves leave here; 5 is shown as 1 x 5.
    if (IsPrimeNumber(solution)) return {1.0f, static_cast<float>(solution)};
    std::vector<std::int32_t> factors;
    // Both members of a pair are listed, so either can come first: 12 gives 2, 6, 3, 4, and
    // picking 6 shows 6 x 2.
    for (std::int64_t i = 2; i * i <= solution; ++i) {
        if (solution % i == 0) {
            factors.push_back(static_cast<std::int32_t>(i));
            factors.push_back(static_cast<std::int32_t>(solution / i));
        }
    }
    // Values below 1 have no factor pair; show them as 1 x S instead of picking from an
    // empty list.
    if (factors.empty()) return {1.0f, static_cast<float>(solution)};
    std::int32_t a = GameRandom::Pick(factors);
    return {static_cast<float>(a), static_cast<float>(solution / a)};
}

std::array<float, 2> SumsTemplate::ReturnExponentialValues(std::int32_t solution) {
    const float self[2] = {static_cast<float>(solution), 1.0f};
    // Below 4 there is no power with base and exponent of at least 2, so the number is shown with
    // exponent 1.
    if (solution < 4) return {self[0], self[1]};
    std::vector<std::int32_t> bases;
    std::vector<std::int32_t> exponents;
    // Tries the bases up to the square root and multiplies until the power reaches or passes the
    // answer. For 64 this finds 2^6, 4^3 and 8^2; for 6 it finds none. The 64-bit power leaves
    // room for the last multiplication, which can go past the 32-bit range.
    for (std::int64_t b = 2; b * b <= solution; ++b) {
        std::int64_t power = b;
        std::int32_t e = 1;
        while (power < solution) {
            power *= b;
            ++e;
        }
        if (power == solution) {
            bases.push_back(static_cast<std::int32_t>(b));
            exponents.push_back(e);
        }
    }
    if (bases.empty()) return {self[0], self[1]};
    auto index =
        static_cast<std::size_t>(GameRandom::Range(0, static_cast<std::int32_t>(bases.size())));
    return {static_cast<float>(bases[index]), static_cast<float>(exponents[index])};
}

std::int32_t SumsTemplate::ReturnDivisor(std::int32_t dividend, SumsLevel level) {
    // A dividend below 1 has no divisor list; 1 keeps the division defined.
    if (dividend < 1) return 1;
    const std::int32_t limit = ReturnDivisorDigitLimit(level);
    std::vector<std::int32_t> divisors;
    // The digit limit applies to the smaller member b; its partner is listed however long it is. A
    // dividend of 48 at Level3 gives 2, 24, 3, 16, 4, 12, 6 and 8.
    for (std::int64_t b = 2; b * b <= dividend; ++b) {
        if (dividend % b == 0 && DecimalDigits(b) <= limit) {
            divisors.push_back(static_cast<std::int32_t>(b));
            divisors.push_back(static_cast<std::int32_t>(dividend / b));
        }
    }
    // A dividend without such a pair, for example 5, is divided by itself, and the answer is 1.
    if (divisors.empty()) divisors.push_back(dividend);
    return GameRandom::Pick(divisors);
}

// The memory receives the dividend, not the quotient, so the same answer may come back with
// another dividend. ReturnDivisor yields a divisor that goes into the dividend exactly, so the
// integer division leaves no remainder.
std::array<float, 3> SumsTemplate::ReturnDivisionValues(SumsLevel level, SumsType sumType) {
    std::int32_t dividend = ReturnSolution(level, sumType);
    std::int32_t divisor = ReturnDivisor(dividend, level);
    return {static_cast<float>(dividend), static_cast<float>(divisor),
            static_cast<float>(dividend / divisor)};
}

}  // namespace Korvane::Cryptsum
