/*
 * Writes one record into a row's labels and keeps the name and rank inside their columns. Fill
 * sets the texts and resets the remembered widths; FitName and FitRank then run from it and again
 * in each LateUpdate, because a column may have no width until layout has run. Both return early
 * while the width is unchanged, so text is measured only when needed.
 */
#include "records/ScoreboardEntry.h"

#include <cmath>

#include "engine/RectTransform.h"
#include "framework/util/UtilityController.h"

namespace Korvane::Cryptsum {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";

// The byte length of the first `count` UTF-8 characters of `text`.
size_t PrefixBytes(const std::string& text, size_t count) {
    // Steps over one lead byte, then its continuation bytes (10xxxxxx), so a character is never
    // split. For "aé" (61 C3 A9) and count 2, bytes goes 1, then 2, then 3.
    size_t bytes = 0;
    for (size_t seen = 0; bytes < text.size() && seen < count; ++seen) {
        ++bytes;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0u) == 0x80u)
            ++bytes;
    }
    return bytes;
}

size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0u) != 0x80u;
    return count;
}

// The width `text` takes in the font of `label`, on one line.
float WidthIn(const engine::Text& label, const std::string& text) {
    engine::Text probe;
    probe.setRichText(false);
    probe.setFontSize(label.fontSize());
    probe.setFontStyle(label.fontStyle());
    probe.setFont(label.font());
    probe.setText(text);
    return probe.Measure(-1.0f).x;
}

}  // namespace

std::string ScoreboardEntry::FitWithEllipsis(const engine::Text& label, const std::string& text,
                                             float width) {
    if (width <= 0.0f || WidthIn(label, text) <= width) return text;
    // The longest prefix that fits with the ellipsis, by halving.
    size_t low = 0;
    size_t high = CharacterCount(text);
    while (low < high) {
        // Rounds up so that the range always shrinks: with low 3 and high 4 it tries 4, whereas
        // rounding down would try 3 again and never end.
        const size_t middle = (low + high + 1) / 2;
        if (WidthIn(label, text.substr(0, PrefixBytes(text, middle)) + kEllipsis) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return text.substr(0, PrefixBytes(text, low)) + kEllipsis;
}

void ScoreboardEntry::Start() {
    Fill();
}

void ScoreboardEntry::Fill() {
    if (!Data) return;
    fullName_ = Data->Username;
    // No real width is within 0.5 of -1, so the next FitName measures the new name even in an
    // unchanged column.
    fittedWidth_ = -1.0f;
    if (_username) {
        _username->setRichText(false);
        _username->setWordWrapping(false);
        _username->setText(fullName_);
        FitName();
    }
    if (_score) _score->setText(std::to_string(Data->Score));
    if (_rank) {
        // Keeps the template's size from the first fill; later fills start from it, so a rank
        // shrunk earlier does not shrink further.
        if (rankSize_ <= 0.0f) rankSize_ = _rank->fontSize();
        _rank->setFontSize(rankSize_);
        _rank->setText(std::to_string(Data->Rank));
        fittedRankWidth_ = -1.0f;
        FitRank();
    }
    if (_country) _country->setText(Data->Country == "null" ? std::string() : Data->Country);
    if (_time)
        _time->setText(
            Selvo::UtilityController::ToDateTime(Data->TimeUpdated).ToString("dd/MM/yy"));
}

void ScoreboardEntry::Highlight() {
    highlighted_ = true;
    if (_background) _background->setColor(ownColor);
}

void ScoreboardEntry::LateUpdate() {
    FitName();
    FitRank();
}

void ScoreboardEntry::FitRank() {
    if (!_rank || !Data) return;
    const engine::RectTransform* rect = _rank->rectTransform();
    const float width = rect ? rect->rect().width : 0.0f;
    if (width <= 0.0f || std::fabs(width - fittedRankWidth_) < 0.5f) return;
    fittedRankWidth_ = width;
    _rank->setFontSize(rankSize_);
    const float needed = _rank->Measure(-1.0f).x;
    // Scales in proportion: a rank of size 40 that needs 120 units in a column of 90 is set at 30.
    if (needed > width) _rank->setFontSize(rankSize_ * width / needed);
}

void ScoreboardEntry::FitName() {
    if (!_username || !Data) return;
    const engine::RectTransform* rect = _username->rectTransform();
    const float width = rect ? rect->rect().width : 0.0f;
    if (width <= 0.0f || std::fabs(width - fittedWidth_) < 0.5f) return;
    fittedWidth_ = width;
    // Cuts from fullName_, not from the label's text, so a column that widens gets its letters
    // back.
    _username->setText(FitWithEllipsis(*_username, fullName_, width));
}

}  // namespace Korvane::Cryptsum
