#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"

namespace engine {

// Vertical placement of a run of text.
enum class TextScript { Normal, Superscript, Subscript };

// A stretch of text drawn with one style. Unset optional fields take the text
// component's own colour and font size.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<Color> color;
    // <size=N> sets an absolute size in canvas units, <size=N%> a factor of the
    // enclosing size; the renderer applies sizeScale to fontSize (or the text's own).
    std::optional<float> fontSize;
    float sizeScale = 1.0f;
    TextScript script = TextScript::Normal;
    // Index into RichText::links, or -1 when the run is not inside a link.
    int linkIndex = -1;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// A <link="id"> span: the runs it covers.
struct TextLink {
    std::string id;
    std::vector<int> runs;
};

// The parsed form of a marked-up string. Parsing never fails: a tag that is not
// understood, a closing tag with no opening one, or an unterminated '<' stays in
// the text as written, and tags still open at the end close there.
//
// Understood tags: <b>, <i>, <u>, <color=#RRGGBB[AA]|#RGB|name>, <size=N> or
// <size=N%>, <sup>, <sub>, <link="id"> (quotes optional), each with its closing
// form; values may be quoted with " or '.
class RichText {
  public:
    static RichText Parse(std::string_view markup);
    // The text as one unstyled run, markup and all.
    static RichText Plain(std::string text);

    const std::vector<TextRun>& runs() const { return runs_; }
    const std::vector<TextLink>& links() const { return links_; }
    // The text without markup, as it is shown.
    std::string PlainText() const;

  private:
    std::vector<TextRun> runs_;
    std::vector<TextLink> links_;
};

}  // namespace engine
