#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Graphic.h"
#include "engine/Rect.h"
#include "engine/RichText.h"
#include "engine/TextAnchor.h"

namespace engine {

// A text field. With richText (the default) the string's markup is parsed into
// styled runs for the renderer (see RichText for the tags). The renderer lays
// the runs out and, for links, writes back where each link's glyphs landed
// (setLinkRegions), which FindIntersectingLink then tests pointers against.
class Text : public Graphic {
  public:
    enum class FontStyle { Normal, Bold, Italic, BoldItalic };

    const std::string& text() const { return text_; }
    void setText(std::string text);
    bool richText() const { return richText_; }
    void setRichText(bool v);

    float fontSize() const { return fontSize_; }
    void setFontSize(float size) { fontSize_ = size; }
    FontStyle fontStyle() const { return fontStyle_; }
    void setFontStyle(FontStyle s) { fontStyle_ = s; }
    // Font asset name; empty = the renderer's default font.
    const std::string& font() const { return font_; }
    void setFont(std::string name) { font_ = std::move(name); }
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a) { alignment_ = a; }
    bool wordWrapping() const { return wordWrapping_; }
    void setWordWrapping(bool v) { wordWrapping_ = v; }
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float v) { lineSpacing_ = v; }
    // Auto-size: the renderer picks the largest size in [min, max] that fits.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool v) { autoSize_ = v; }
    float fontSizeMin() const { return fontSizeMin_; }
    void setFontSizeMin(float v) { fontSizeMin_ = v; }
    float fontSizeMax() const { return fontSizeMax_; }
    void setFontSizeMax(float v) { fontSizeMax_ = v; }

    // The parsed markup (a single plain run when richText is off).
    const RichText& parsed() const { return parsed_; }
    // The text as shown, without markup.
    std::string shownText() const { return parsed_.PlainText(); }

    // Per link of parsed().links(), the rectangles its glyphs cover, in the
    // text's own space (relative to the pivot, canvas units). Filled by the
    // renderer each time it lays the text out; cleared when the text changes.
    void setLinkRegions(std::vector<std::vector<Rect>> regions) {
        linkRegions_ = std::move(regions);
    }
    const std::vector<std::vector<Rect>>& linkRegions() const { return linkRegions_; }
    // The index of the link under a screen point, or -1.
    int FindIntersectingLink(const glm::vec2& screenPoint) const;
    // The id of a link index, or "" when out of range.
    std::string LinkId(int linkIndex) const;

    // Measured size of the text for layouts: the renderer installs a measurer
    // (text, max width or <= 0 for unbounded) -> size; without one the size is
    // estimated from the character count and font size.
    using Measurer = std::function<glm::vec2(const Text& text, float maxWidth)>;
    static void SetMeasurer(Measurer measurer);
    // The text's size laid out within maxWidth (<= 0: on unbroken lines).
    glm::vec2 Measure(float maxWidth) const;
    // Width of the unbroken lines; height at the current width when wrapping.
    glm::vec2 preferredSize() const override;

  private:
    void Reparse();

    std::string text_;
    bool richText_ = true;
    RichText parsed_;
    float fontSize_ = 36.0f;
    FontStyle fontStyle_ = FontStyle::Normal;
    std::string font_;
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
    bool wordWrapping_ = true;
    float lineSpacing_ = 1.0f;
    bool autoSize_ = false;
    float fontSizeMin_ = 10.0f;
    float fontSizeMax_ = 72.0f;
    std::vector<std::vector<Rect>> linkRegions_;
};

}  // namespace engine
