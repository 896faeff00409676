#pragma once

#include "engine/Color.h"
#include "questions/Rgba.h"

namespace Korvane::Cryptsum {

// The data assets' colour as the engine's colour (same members, same meaning).
inline engine::Color ToColor(const Rgba& c) {
    return engine::Color(c.r, c.g, c.b, c.a);
}

}  // namespace Korvane::Cryptsum
