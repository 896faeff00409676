/*
 * Answers which outline colour a question type gets, from either the object's own fields or one
 * shared palette built in code. Both look-ups first check the process-wide switch, and when it is
 * set they hand the question to that palette, whose own call then reaches the switch statement.
 */
#include "questions/OutlineColorsData.h"

namespace Korvane::Cryptsum {

namespace {

// Alpha becomes 0.6 whatever the input's alpha; only red, green and blue are halved, so {0.10,
// 1.00, 0.67, 1.0} gives {0.05, 0.50, 0.335, 0.6}.
Rgba Dimmed(Rgba c) {
    return {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 0.6f};
}

}  // namespace

// The hues keep each type's family (green sums, yellow subtractions, blue
// divisions, red multiplications, purple powers) and are spread so that, after a
// colour-vision simulation, every two stay far apart in CIELAB (see
// docs/SETTINGS.md); all are light enough to read on the dark corridor.
const OutlineColorsData& OutlineColorsData::ColorBlindSafe() {
    // Built once, on the first call, and kept at one address, which the look-ups rely on to
    // recognise the palette.
    static const OutlineColorsData palette = [] {
        OutlineColorsData c;
        c.sumOutlineColor = {0.10f, 1.00f, 0.67f, 1.0f};
        c.subtractionOutlineColor = {1.00f, 1.00f, 0.00f, 1.0f};
        c.divisionOutlineColor = {0.18f, 0.42f, 1.00f, 1.0f};
        c.multiplicationOutlineColor = {0.83f, 0.28f, 0.06f, 1.0f};
        c.exponentialOutlineColor = {0.64f, 0.40f, 0.60f, 1.0f};
        // The plain colours must be set before this point, since a field not yet assigned would be
        // dimmed from Rgba's default black.
        c.sumOutlineDisabledColor = Dimmed(c.sumOutlineColor);
        c.subtractionOutlineDisabledColor = Dimmed(c.subtractionOutlineColor);
        c.divisionOutlineDisabledColor = Dimmed(c.divisionOutlineColor);
        c.multiplicationOutlineDisabledColor = Dimmed(c.multiplicationOutlineColor);
        c.exponentialOutlineDisabledColor = Dimmed(c.exponentialOutlineColor);
        return c;
    }();
    return palette;
}

Rgba OutlineColorsData::ReturnOutlineColor(MonstersData::SumsType sumType) const {
    // The address test ends the recursion: the switch is static, so it is still set inside the
    // palette's own call, which would otherwise call itself forever.
    if (useColorBlindSafe && this != &ColorBlindSafe())
        return ColorBlindSafe().ReturnOutlineColor(sumType);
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
    // Needs the same address test as the plain look-up, and must follow the same switch so that
    // both colours of a monster come from one palette.
    if (useColorBlindSafe && this != &ColorBlindSafe())
        return ColorBlindSafe().ReturnDisabledOutlineColor(sumType);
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
