#pragma once

#include <cstdint>
#include <string>

#include "questions/SumsTemplate.h"

namespace Korvane::Cryptsum {

// One question as a shield keeps it: answer, the two shown operands (dividend and
// divisor for a division, base and exponent for a power) and its text. Draw follows the
// calling order of a shield's set-up, so tools and tests produce exactly what play does.
struct SumsQuestion {
    MonstersData::SumsLevel level = MonstersData::SumsLevel::Level1;
    MonstersData::SumsType type = MonstersData::SumsType::Sum;
    std::int32_t answer = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;

    static SumsQuestion Draw(SumsTemplate& generator, MonstersData::SumsLevel level,
                             MonstersData::SumsType type);

    // "x op y =", or "x<sup>y</sup> =" for a power (the exponent is shown raised).
    static std::string ReturnQuestionString(std::int32_t x, std::int32_t y,
                                            MonstersData::SumsType type);
    // "-", "÷", "×", and "+" for every other type.
    static std::string ReturnOperationSymbol(MonstersData::SumsType type);

    std::string Text() const { return ReturnQuestionString(x, y, type); }
};

}  // namespace Korvane::Cryptsum
