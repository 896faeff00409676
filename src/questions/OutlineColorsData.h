#pragma once

#include "questions/MonstersData.h"
#include "questions/Rgba.h"

namespace Korvane::Cryptsum {

// The outline colour of each question type: the plain colour marks a targeted monster
// and colours its question entries, the disabled one outlines it while not targeted.
// Loaded once from the data assets and shared for the whole process.
struct OutlineColorsData {
    Rgba sumOutlineColor;
    Rgba sumOutlineDisabledColor;
    Rgba subtractionOutlineColor;
    Rgba subtractionOutlineDisabledColor;
    Rgba divisionOutlineColor;
    Rgba divisionOutlineDisabledColor;
    Rgba multiplicationOutlineColor;
    Rgba multiplicationOutlineDisabledColor;
    Rgba exponentialOutlineColor;
    Rgba exponentialOutlineDisabledColor;

    // Any value that is not one of the four other types gets the sum colours.
    Rgba ReturnOutlineColor(MonstersData::SumsType sumType) const;
    Rgba ReturnDisabledOutlineColor(MonstersData::SumsType sumType) const;
};

}  // namespace Korvane::Cryptsum
