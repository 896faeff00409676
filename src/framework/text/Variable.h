#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/data/BaseObject.h"
#include "framework/util/OrderedMap.h"

namespace Korvane::Selvo {

// How to draw one random value: by weight, uniformly from a list, or as a number
// between two bounds, never giving one of NotValues.
class Variable : public BaseObject {
  public:
    std::string Code;
    std::string Type;
    std::vector<std::string> Values;
    OrderedMap<std::string, float> WeightedValues;
    std::vector<std::string> NotValues;
    std::optional<float> Min;
    std::optional<float> Max;
    std::string value;

    // Fills Values, NotValues and WeightedValues from the matching members.
    void Set(const Json& data) override;
    // Draws a value and keeps it in value; nothing when there is nothing to draw from, or
    // when NotValues rejects every draw.
    std::optional<std::string> Calc();

  protected:
    void MapProperties(PropertyList& properties) override;
};

}  // namespace Korvane::Selvo
