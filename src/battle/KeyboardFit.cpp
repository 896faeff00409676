/*
 * Scales the keys' container by the tighter of the width and height ratios, capped at 1.
 */
#include "battle/KeyboardFit.h"

#include <algorithm>

namespace Korvane::Cryptsum {

void KeyboardFit::Fit() {
    if (!panel || !keys) return;
    const engine::Rect area = panel->rect();
    const glm::vec2 size = keys->sizeDelta();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    // An 800x400 layout in a 400x300 panel gives min(1, 0.5, 0.75) = 0.5.
    const float scale = std::min({1.0f, area.width / size.x, area.height / size.y});
    if (scale > 0.0f && scale != keys->localScale().x) keys->setLocalScale({scale, scale, 1.0f});
}

}  // namespace Korvane::Cryptsum
