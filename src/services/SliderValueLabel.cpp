/*
 * Compares the slider's value with the last one written and rewrites the text only when they
 * differ.
 */
#include "services/SliderValueLabel.h"

namespace Korvane::Cryptsum {

void SliderValueLabel::LateUpdate() {
    // shown_ starts as NaN, which equals nothing, so the first pass with both references set
    // writes the text.
    if (!slider || !text || slider->value() == shown_) return;
    shown_ = slider->value();
    // Without a format the fraction is cut off: 3.9 shows as 3.
    text->setText(format ? format(shown_) : std::to_string(static_cast<int>(shown_)));
}

}  // namespace Korvane::Cryptsum
