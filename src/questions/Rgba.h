#pragma once

namespace Korvane::Cryptsum {

// A colour as stored in the data assets: red, green, blue and alpha, each 0 to 1.
// Same layout as the engine's colour, so the battle converts it member by member.
struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    friend bool operator==(const Rgba&, const Rgba&) = default;
};

}  // namespace Korvane::Cryptsum
