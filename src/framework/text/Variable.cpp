/*
 * Loads the rule for one random draw from JSON and then draws from it. Set refreshes the lists,
 * and Calc uses the first source that is filled: weights, then the plain list, then the numeric
 * bounds. A candidate counts only if its text is not in NotValues; the first one to pass is stored
 * in value and returned.
 */
#include "framework/text/Variable.h"

#include <algorithm>

#include <fmt/format.h>

#include "framework/util/UtilityController.h"

namespace Korvane::Selvo {

namespace {

// NotValues that shut out every candidate would otherwise loop for ever.
constexpr int kMaxDraws = 1000;

std::vector<std::string> TextsOf(const BaseObject::Json& data, const char* key) {
    std::vector<std::string> texts;
    auto it = data.find(key);
    if (it == data.end() || !(it->is_array() || it->is_object())) return texts;
    for (const auto& element : *it) texts.push_back(BaseObject::TextOf(element));
    return texts;
}

}  // namespace

void Variable::MapProperties(PropertyList&) {}

void Variable::Set(const Json& data) {
    BaseObject::Set(data);
    if (!data.is_object()) return;
    // A missing or wrongly typed member gives an empty list, so a second Set replaces the old
    // entries instead of adding to them.
    Values = TextsOf(data, "Values");
    NotValues = TextsOf(data, "NotValues");
    WeightedValues = {};
    auto weighted = data.find("WeightedValues");
    if (weighted != data.end() && weighted->is_object()) {
        for (const auto& [name, weight] : weighted->items()) {
            auto number = NumberOf(Json(TextOf(weight)));
            // A weight that yields no number becomes 0, but its name stays in the map.
            WeightedValues[name] = number ? static_cast<float>(*number) : 0.0f;
        }
    }
}

std::optional<std::string> Variable::Calc() {
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        std::string candidate;
        if (!WeightedValues.empty()) {
            candidate = UtilityController::ChooseFromSet(WeightedValues);
        } else if (!Values.empty()) {
            candidate = UtilityController::ChooseFromSet(Values);
        } else {
            if (!Min && !Max) return std::nullopt;
            // A lone bound gets a wide partner, which is stored, so later calls find both set.
            if (!Min) Min = -100000000.0f;
            if (!Max) Max = 100000000.0f;
            candidate = fmt::format("{}", UtilityController::ChooseRandom(*Min, *Max));
        }
        if (std::find(NotValues.begin(), NotValues.end(), candidate) != NotValues.end()) continue;
        value = candidate;
        return value;
    }
    return std::nullopt;
}

}  // namespace Korvane::Selvo
