/*
 * Limits the fill amount; NaN and infinities become 0 before clamping.
 */
#include "engine/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::setFillAmount(float amount) {
    fillAmount_ = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

}  // namespace engine
