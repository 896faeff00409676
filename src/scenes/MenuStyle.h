#pragma once

#include "engine/Color.h"

namespace Korvane::Cryptsum {

// The menu screens' palette: a dark crypt with warm torchlight accents.
struct MenuStyle {
    static constexpr engine::Color kBackground{0.055f, 0.050f, 0.075f, 1.0f};
    static constexpr engine::Color kBand{0.30f, 0.17f, 0.07f, 0.35f};
    static constexpr engine::Color kTitle{0.98f, 0.80f, 0.42f, 1.0f};
    static constexpr engine::Color kText{0.88f, 0.86f, 0.92f, 1.0f};
    static constexpr engine::Color kMuted{0.55f, 0.53f, 0.62f, 1.0f};
};

}  // namespace Korvane::Cryptsum
