/*
 * Holds a text field's string with its parsed form, finds the link under a screen point and works
 * out the text's size. Changing the string or the markup switch parses again and drops the link
 * regions, so no link can be hit until new regions are set. Sizes come from one measurer shared by
 * all texts, or from an estimate when none is installed.
 */
#include "engine/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/RectTransform.h"
#include "engine/TextUtils.h"

namespace engine {

namespace {

// A function-local static is built on first use, so a measurer can be installed even during static
// initialisation.
Text::Measurer& MeasurerSlot() {
    static Text::Measurer measurer;
    return measurer;
}

}  // namespace

void Text::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Reparse();
}

void Text::setRichText(bool v) {
    if (v == richText_) return;
    richText_ = v;
    Reparse();
}

void Text::Reparse() {
    // Regions are matched to links by index, so those of the old parse would point at the wrong
    // links.
    linkRegions_.clear();
    parsed_ = richText_ ? RichText::Parse(text_) : RichText::Plain(text_);
}

int Text::FindIntersectingLink(const glm::vec2& screenPoint) const {
    RectTransform* rt = rectTransform();
    glm::vec2 local;
    if (!rt || !rt->ScreenPointToLocalPoint(screenPoint, local)) return -1;
    // The two lists are filled separately and may differ in length; the shorter one bounds the
    // search, so a returned index is also valid for LinkId.
    size_t count = std::min(linkRegions_.size(), parsed_.links().size());
    for (size_t i = 0; i < count; ++i) {
        for (const Rect& r : linkRegions_[i]) {
            if (r.Contains(local)) return static_cast<int>(i);
        }
    }
    return -1;
}

std::string Text::LinkId(int linkIndex) const {
    if (linkIndex < 0 || static_cast<size_t>(linkIndex) >= parsed_.links().size()) return {};
    return parsed_.links()[static_cast<size_t>(linkIndex)].id;
}

void Text::SetMeasurer(Measurer measurer) {
    MeasurerSlot() = std::move(measurer);
}

glm::vec2 Text::Measure(float maxWidth) const {
    if (MeasurerSlot()) return MeasurerSlot()(*this, maxWidth);
    // Without the renderer's fonts: an average glyph is about 0.55 em wide.
    const float glyph = fontSize_ * 0.55f;
    const float lineHeight = fontSize_ * 1.2f * lineSpacing_;
    std::string shown = shownText();
    float widest = 0.0f;
    size_t lines = 0;
    size_t start = 0;
    // The <= gives an empty string one line and counts the line after a final newline: for "a\n"
    // the second pass starts at 2, the size, and adds an empty line.
    while (start <= shown.size()) {
        size_t end = shown.find('\n', start);
        if (end == std::string::npos) end = shown.size();
        float width = static_cast<float>(
                          Utf8CountLenient(std::string_view(shown).substr(start, end - start))) *
                      glyph;
        size_t wrapped = 1;
        if (maxWidth > 0.0f && width > maxWidth) {
            // Estimates wrapping by width alone, ignoring word breaks: 250 units in a width of 100
            // give 3 lines, reported as 100 wide.
            wrapped = static_cast<size_t>(std::ceil(width / maxWidth));
            width = maxWidth;
        }
        widest = std::max(widest, width);
        lines += wrapped;
        start = end + 1;
    }
    return {widest, static_cast<float>(lines) * lineHeight};
}

glm::vec2 Text::preferredSize() const {
    glm::vec2 unbounded = Measure(-1.0f);
    RectTransform* rt = rectTransform();
    float width = rt ? rt->rect().width : 0.0f;
    // Wrapped text is as tall as it is at its current width.
    if (wordWrapping_ && width > 0.0f && unbounded.x > width) {
        // The width stays that of the unbroken lines, so a narrow rectangle does not reduce what
        // the text asks for.
        return {unbounded.x, Measure(width).y};
    }
    return unbounded;
}

}  // namespace engine
