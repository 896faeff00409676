#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/text/TextTemplate.h"
#include "framework/util/OrderedMap.h"

namespace Korvane::Selvo {

// Chooses a template that fits a context and renders it; also the article fixing and
// the word test used on rendered texts. Class-wide; the default sets start empty.
// A missing (null) templates or vars argument means the default set.
class TextController {
  public:
    using Context = OrderedMap<std::string, std::string>;
    using Templates = OrderedMap<std::int32_t, TextTemplate>;
    using Vars = TextTemplate::Vars;

    static Templates defaultTemplates;
    static Vars defaultVars;

    // Uniform choice among the templates not on "Hold" that match context; with no
    // context, among every template. Nothing when there is no candidate.
    static std::optional<TextTemplate> ChooseTemplate(const Context* context);
    static std::optional<TextTemplate> ChooseTemplate(const Templates* templates,
                                                      const Context* context);
    // The templates (same keys) not on "Hold" that match context.
    static Templates GetTemplates(const Context& context);
    static Templates GetTemplates(const Templates* templates, const Context& context);
    // The chosen template rendered with vars; "" when none is chosen. References are
    // not resolved here.
    static std::string ChooseText(const Templates* templates, const Vars* vars,
                                  const Context* context);
    static std::string ChooseText(const Context* context, const Vars* vars);

    // Fixes the indefinite article "a" before words that start with a vowel.
    static std::string ParseA(const std::string& r);
    // Whole-word test of t2 in t1, or a regular expression when t2 starts with "@".
    static bool TextContains(const std::string& t1, const std::string& t2, bool ignore_punctuation);
    static bool TextContains(const std::string& t1, const std::vector<std::string>& t2,
                             bool ignore_punctuation);
};

}  // namespace Korvane::Selvo
