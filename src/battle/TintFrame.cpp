/*
 * Copies the colour in LateUpdate, so edges follow changes made in Update.
 */
#include "battle/TintFrame.h"

namespace Korvane::Cryptsum {

void TintFrame::LateUpdate() {
    if (!source) return;
    for (auto& edge : edges)
        if (edge) edge->setColor(source->color());
}

}  // namespace Korvane::Cryptsum
