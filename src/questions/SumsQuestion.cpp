/*
 * Builds one arithmetic question from the numbers a SumsTemplate supplies and renders it as text.
 * A division gets its three numbers from one call, while the other types draw the answer first and
 * then operands that lead to it. The text ends at the equals sign, so the answer stays out of it.
 */
#include "questions/SumsQuestion.h"

#include <fmt/format.h>

namespace Korvane::Cryptsum {

SumsQuestion SumsQuestion::Draw(SumsTemplate& generator, MonstersData::SumsLevel level,
                                MonstersData::SumsType type) {
    SumsQuestion q;
    q.level = level;
    q.type = type;
    if (type == MonstersData::SumsType::Division) {
        auto values = generator.ReturnDivisionValues(level, type);
        // For a dividend of 12 and a divisor of 3 this stores x 12, y 3 and answer 4.
        q.x = static_cast<std::int32_t>(values[0]);
        q.y = static_cast<std::int32_t>(values[1]);
        q.answer = static_cast<std::int32_t>(values[2]);
    } else {
        q.answer = generator.ReturnSolution(level, type);
        auto values = generator.ReturnValues(q.answer, level, type);
        q.x = static_cast<std::int32_t>(values[0]);
        q.y = static_cast<std::int32_t>(values[1]);
    }
    return q;
}

std::string SumsQuestion::ReturnOperationSymbol(MonstersData::SumsType type) {
    switch (type) {
        case MonstersData::SumsType::Subtraction:
            return "-";
        case MonstersData::SumsType::Division:
            return "\u00F7";
        case MonstersData::SumsType::Multiplication:
            return "\u00D7";
        default:
            return "+";
    }
}

std::string SumsQuestion::ReturnQuestionString(std::int32_t x, std::int32_t y,
                                               MonstersData::SumsType type) {
    if (type == MonstersData::SumsType::Exponential)
        return fmt::format("{0}<sup>{1}</sup> =", x, y);
    return fmt::format("{0} {1} {2} =", x, ReturnOperationSymbol(type), y);
}

}  // namespace Korvane::Cryptsum
