#include "engine/Text.h"

#include <algorithm>

#include "engine/RectTransform.h"

namespace engine {

namespace {

Text::Measurer& MeasurerSlot() {
    static Text::Measurer measurer;
    return measurer;
}

size_t CodePoints(const std::string& s) {
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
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
    linkRegions_.clear();
    parsed_ = richText_ ? RichText::Parse(text_) : RichText::Plain(text_);
}

int Text::FindIntersectingLink(const glm::vec2& screenPoint) const {
    RectTransform* rt = rectTransform();
    glm::vec2 local;
    if (!rt || !rt->ScreenPointToLocalPoint(screenPoint, local)) return -1;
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

glm::vec2 Text::preferredSize() const {
    if (MeasurerSlot()) return MeasurerSlot()(*this, -1.0f);
    std::string shown = shownText();
    size_t lines = 1 + static_cast<size_t>(std::count(shown.begin(), shown.end(), '\n'));
    size_t longest = 0;
    size_t start = 0;
    while (start <= shown.size()) {
        size_t end = shown.find('\n', start);
        if (end == std::string::npos) end = shown.size();
        longest = std::max(longest, CodePoints(shown.substr(start, end - start)));
        start = end + 1;
    }
    return {static_cast<float>(longest) * fontSize_ * 0.55f,
            static_cast<float>(lines) * fontSize_ * 1.2f * lineSpacing_};
}

}  // namespace engine
