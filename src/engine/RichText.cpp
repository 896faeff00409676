/*
 * Turns marked-up text into a flat list of styled runs in one pass from left to right. Plain
 * characters gather in a pending buffer; an accepted tag first flushes that buffer as a run in the
 * style in force and only then changes the style. Bold, italic and underline are counters and the
 * other styles are stacks, so different kinds of tag may overlap without being properly nested. A
 * rejected tag leaves the style state untouched and its characters go into the text.
 */
#include "engine/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/TextUtils.h"

namespace engine {

namespace {

struct Tag {
    bool closing = false;
    std::string name;
    std::string value;
    bool hasValue = false;
};

std::string Lower(std::string_view s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // UTF-8 bytes can be where char is signed.
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Splits the inside of "<...>" into name and value; no judgement on the name yet.
std::optional<Tag> SplitTag(std::string_view inside) {
    Tag tag;
    inside = Trim(inside);
    if (!inside.empty() && inside.front() == '/') {
        tag.closing = true;
        inside.remove_prefix(1);
    }
    size_t eq = inside.find('=');
    // Without an '=' eq is npos, and substr then takes the whole text as the name.
    std::string_view name = Trim(inside.substr(0, eq));
    if (name.empty()) return std::nullopt;
    tag.name = Lower(name);
    if (eq != std::string_view::npos) {
        if (tag.closing) return std::nullopt;
        std::string_view value = Trim(inside.substr(eq + 1));
        // The length check keeps a lone quote from counting as both the opening and the closing
        // one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        tag.value = std::string(value);
        tag.hasValue = true;
    }
    return tag;
}

// The whole text must be one number above zero: "12" gives 12, while "12px", "0" and "-3" give
// none.
std::optional<float> ParseNumber(std::string_view s) {
    float v = 0.0f;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || v <= 0.0f) return std::nullopt;
    return v;
}

struct SizeState {
    std::optional<float> absolute;
    float scale = 1.0f;
};

}  // namespace

RichText RichText::Parse(std::string_view markup) {
    RichText result;
    int bold = 0;
    int italic = 0;
    int underline = 0;
    std::vector<Color> colors;
    std::vector<SizeState> sizes;
    std::vector<TextScript> scripts;
    std::vector<int> openLinks;
    std::string pending;

    auto flush = [&] {
        if (pending.empty()) return;
        TextRun run;
        run.text = std::move(pending);
        // A moved-from string has an unspecified value, so it is cleared before it collects the
        // next run.
        pending.clear();
        run.bold = bold > 0;
        run.italic = italic > 0;
        run.underline = underline > 0;
        if (!colors.empty()) run.color = colors.back();
        if (!sizes.empty()) {
            run.fontSize = sizes.back().absolute;
            run.sizeScale = sizes.back().scale;
        }
        if (!scripts.empty()) run.script = scripts.back();
        if (!openLinks.empty()) {
            run.linkIndex = openLinks.back();
            // Recorded before the run is added, so the current size is the index the run is about
            // to get. With nested links only the innermost one receives the run.
            result.links_[run.linkIndex].runs.push_back(static_cast<int>(result.runs_.size()));
        }
        result.runs_.push_back(std::move(run));
    };

    // Applies a tag; false when it is not one we understand in this position.
    auto apply = [&](const Tag& tag) -> bool {
        const std::string& n = tag.name;
        if (n == "b" || n == "i" || n == "u") {
            if (tag.hasValue) return false;
            // Counting makes repeated tags nest: after <b><b> the text stays bold until the second
            // </b>.
            int& counter = n == "b" ? bold : (n == "i" ? italic : underline);
            if (tag.closing) {
                if (counter == 0) return false;
                flush();
                --counter;
            } else {
                flush();
                ++counter;
            }
            return true;
        }
        if (n == "sup" || n == "sub") {
            if (tag.hasValue) return false;
            TextScript script = n == "sup" ? TextScript::Superscript : TextScript::Subscript;
            if (tag.closing) {
                auto it = std::find(scripts.rbegin(), scripts.rend(), script);
                if (it == scripts.rend()) return false;
                flush();
                // Closes the innermost entry of this kind even when the other kind was opened
                // after it: with sup, sub on the stack, </sup> leaves sub. A reverse iterator's
                // base() lies one past its element, hence the std::next.
                scripts.erase(std::next(it).base());
            } else {
                flush();
                scripts.push_back(script);
            }
            return true;
        }
        if (n == "color") {
            if (tag.closing) {
                if (colors.empty()) return false;
                flush();
                colors.pop_back();
                return true;
            }
            auto colour = Color::Parse(tag.value);
            // Tested before the flush, so a bad value neither splits the run nor changes the
            // stack.
            if (!colour) return false;
            flush();
            colors.push_back(*colour);
            return true;
        }
        if (n == "size") {
            if (tag.closing) {
                if (sizes.empty()) return false;
                flush();
                sizes.pop_back();
                return true;
            }
            // Starts from the enclosing size, so percentages multiply:
            // <size=40><size=50%><size=50%> keeps absolute 40 with scale 0.25. An absolute size
            // inside a percentage starts over at scale 1.
            SizeState state = sizes.empty() ? SizeState{} : sizes.back();
            std::string_view v = tag.value;
            if (!v.empty() && v.back() == '%') {
                auto pct = ParseNumber(v.substr(0, v.size() - 1));
                if (!pct) return false;
                state.scale *= *pct / 100.0f;
            } else {
                auto abs = ParseNumber(v);
                if (!abs) return false;
                state.absolute = *abs;
                state.scale = 1.0f;
            }
            flush();
            sizes.push_back(state);
            return true;
        }
        if (n == "link") {
            if (tag.closing) {
                if (openLinks.empty()) return false;
                flush();
                openLinks.pop_back();
                return true;
            }
            if (!tag.hasValue) return false;
            flush();
            // The link is listed as soon as it opens, so it has an entry even if no text follows.
            result.links_.push_back(TextLink{tag.value, {}});
            openLinks.push_back(static_cast<int>(result.links_.size()) - 1);
            return true;
        }
        return false;
    };

    size_t i = 0;
    while (i < markup.size()) {
        char c = markup[i];
        if (c == '<') {
            size_t close = markup.find('>', i + 1);
            size_t nextOpen = markup.find('<', i + 1);
            // A '<' counts as a tag start only if its '>' comes before another '<'. In "a < b
            // <b>c" the first '<' is therefore text and <b> still works.
            if (close != std::string_view::npos &&
                (nextOpen == std::string_view::npos || close < nextOpen)) {
                auto tag = SplitTag(markup.substr(i + 1, close - i - 1));
                if (tag && apply(*tag)) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // After a rejected tag only the '<' is taken here; the rest of it follows as ordinary
        // characters.
        pending.push_back(c);
        ++i;
    }
    flush();
    return result;
}

RichText RichText::Plain(std::string text) {
    RichText result;
    if (!text.empty()) {
        TextRun run;
        run.text = std::move(text);
        result.runs_.push_back(std::move(run));
    }
    return result;
}

std::string RichText::PlainText() const {
    std::string out;
    for (const auto& run : runs_) out += run.text;
    return out;
}

}  // namespace engine
