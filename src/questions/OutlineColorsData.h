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

    // The outline colours that stay apart under the three common colour-vision
    // deficiencies (red-, green- and blue-blindness), with disabled colours at half
    // brightness like the shipped ones. While `useColorBlindSafe` is set, the two
    // look-ups below answer from it instead of the loaded colours.
    static const OutlineColorsData& ColorBlindSafe();
    static inline bool useColorBlindSafe = false;

    // Any value that is not one of the four other types gets the sum colours.
    Rgba ReturnOutlineColor(MonstersData::SumsType sumType) const;
    Rgba ReturnDisabledOutlineColor(MonstersData::SumsType sumType) const;
};

}  // namespace Korvane::Cryptsum
