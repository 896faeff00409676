/*
 * Selects templates by context, renders a chosen one, and offers an article fix and a word test
 * for texts. ChooseText draws a template through ChooseTemplate and renders it with Parse. Null
 * template or variable arguments fall back to the two static default sets, which all callers
 * share, so a change to those affects every later call that relies on them.
 */
#include "framework/text/TextController.h"

#include <regex>

#include <spdlog/spdlog.h>

#include "framework/util/UtilityController.h"

namespace Korvane::Selvo {

TextController::Templates TextController::defaultTemplates;
TextController::Vars TextController::defaultVars;

namespace {

// Looks at the first letter, not the sound: "unit" counts and "hour" does not.
bool StartsWithVowel(const std::string& text) {
    if (text.empty()) return false;
    switch (text[0]) {
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
        case 'A':
        case 'E':
        case 'I':
        case 'O':
        case 'U':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<TextTemplate> TextController::ChooseTemplate(const Context* context) {
    return ChooseTemplate(nullptr, context);
}

std::optional<TextTemplate> TextController::ChooseTemplate(const Templates* templates,
                                                           const Context* context) {
    const Templates& set = templates != nullptr ? *templates : defaultTemplates;
    std::vector<std::int32_t> keys;
    for (const auto& [key, candidate] : set) {
        // Without a context the whole test is skipped, so templates on "Hold" can be chosen too.
        if (context == nullptr || (candidate.Status != "Hold" && candidate.IsMatch(*context)))
            keys.push_back(key);
    }
    // Leaving here keeps an empty list from ChooseFromSet.
    if (keys.empty()) return std::nullopt;
    return set.at(UtilityController::ChooseFromSet(keys));
}

TextController::Templates TextController::GetTemplates(const Context& context) {
    return GetTemplates(nullptr, context);
}

TextController::Templates TextController::GetTemplates(const Templates* templates,
                                                       const Context& context) {
    const Templates& set = templates != nullptr ? *templates : defaultTemplates;
    Templates result;
    for (const auto& [key, candidate] : set) {
        if (candidate.Status != "Hold" && candidate.IsMatch(context)) result[key] = candidate;
    }
    return result;
}

std::string TextController::ChooseText(const Templates* templates, const Vars* vars,
                                       const Context* context) {
    auto chosen = ChooseTemplate(templates, context);
    if (!chosen) return "";
    // Parse stores its result in the template's text member, so it runs on the chosen copy and
    // leaves the set unchanged. With a null registry, {{name}} references stay as written.
    return chosen->Parse(vars != nullptr ? vars : &defaultVars, nullptr);
}

std::string TextController::ChooseText(const Context* context, const Vars* vars) {
    return ChooseText(nullptr, vars, context);
}

std::string TextController::ParseA(const std::string& input) {
    std::string r = input;
    // Handles an article that opens the text, which the " a " search below cannot see: "A owl"
    // becomes "An owl".
    if (r.size() > 2 && r.compare(0, 2, "A ") == 0) {
        const std::string rest = r.substr(2);
        r = (StartsWithVowel(rest) ? "An " : "A ") + rest;
    }
    const std::string separator = " a ";
    std::string out;
    std::size_t begin = 0;
    std::size_t at = r.find(separator);
    if (at == std::string::npos) return r;
    out = r.substr(0, at);
    begin = at + separator.size();
    while (true) {
        at = r.find(separator, begin);
        const std::string part =
            r.substr(begin, at == std::string::npos ? std::string::npos : at - begin);
        // Each part is the text after one separator, so its first letter decides the article put
        // back before it: "see a owl and a cat" becomes "see an owl and a cat".
        out += StartsWithVowel(part) ? " an " : " a ";
        out += part;
        if (at == std::string::npos) break;
        begin = at + separator.size();
    }
    return out;
}

bool TextController::TextContains(const std::string& t1, const std::string& t2,
                                  bool ignore_punctuation) {
    std::string subject = t1;
    // Only t1 is stripped, so "don't" is compared as "dont" and t2 must be given without
    // punctuation to match. Letters outside ASCII are removed as well.
    if (ignore_punctuation) subject = std::regex_replace(subject, std::regex("[^a-zA-Z0-9 ]"), "");
    bool result = false;
    if (!t2.empty() && t2[0] == '@') {
        try {
            // The pattern may match anywhere in the subject, and case matters.
            result = std::regex_search(subject, std::regex(t2.substr(1)));
        } catch (const std::regex_error&) {
            // A pattern that does not compile matches nothing.
            result = false;
        }
    } else {
        const auto n = t2.size();
        // Only spaces or the ends of the text bound a word, hence four cases: whole text, middle,
        // start and end. "cat" is found in "a cat sat" but not in "concat" or "cat, dog".
        result = subject == t2 || subject.find(" " + t2 + " ") != std::string::npos ||
                 (subject.size() >= n + 1 && subject.compare(0, n + 1, t2 + " ") == 0) ||
                 (subject.size() >= n + 1 &&
                  subject.compare(subject.size() - n - 1, n + 1, " " + t2) == 0);
    }
    spdlog::debug("comparing {} to {} with result {}", subject, t2, result ? "True" : "False");
    return result;
}

bool TextController::TextContains(const std::string& t1, const std::vector<std::string>& t2,
                                  bool ignore_punctuation) {
    // Stops at the first candidate that matches; an empty list gives false.
    for (const std::string& candidate : t2) {
        if (TextContains(t1, candidate, ignore_punctuation)) return true;
    }
    return false;
}

}  // namespace Korvane::Selvo
