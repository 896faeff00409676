#include "questions/OutlineColorsData.h"

namespace Korvane::Cryptsum {

Rgba OutlineColorsData::ReturnOutlineColor(MonstersData::SumsType sumType) const {
    switch (sumType) {
        case MonstersData::SumsType::Subtraction:
            return subtractionOutlineColor;
        case MonstersData::SumsType::Division:
            return divisionOutlineColor;
        case MonstersData::SumsType::Multiplication:
            return multiplicationOutlineColor;
        case MonstersData::SumsType::Exponential:
            return exponentialOutlineColor;
        default:
            return sumOutlineColor;
    }
}

Rgba OutlineColorsData::ReturnDisabledOutlineColor(MonstersData::SumsType sumType) const {
    switch (sumType) {
        case MonstersData::SumsType::Subtraction:
            return subtractionOutlineDisabledColor;
        case MonstersData::SumsType::Division:
            return divisionOutlineDisabledColor;
        case MonstersData::SumsType::Multiplication:
            return multiplicationOutlineDisabledColor;
        case MonstersData::SumsType::Exponential:
            return exponentialOutlineDisabledColor;
        default:
            return sumOutlineDisabledColor;
    }
}

}  // namespace Korvane::Cryptsum
