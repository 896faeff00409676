#include "framework/text/TextTemplate.h"

#include <regex>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "framework/text/TextController.h"
#include "framework/util/UtilityController.h"

namespace Korvane::Selvo {

namespace {

constexpr int kMaxRounds = 100;
// Templates that refer to each other in a loop would otherwise recurse without end;
// deeper references are left as written.
constexpr int kMaxReferenceDepth = 32;

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        at += to.size();
    }
}

std::vector<std::string> Split(const std::string& s, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    std::size_t at = 0;
    while ((at = s.find(separator, begin)) != std::string::npos) {
        parts.push_back(s.substr(begin, at - begin));
        begin = at + separator.size();
    }
    parts.push_back(s.substr(begin));
    return parts;
}

const std::regex& GroupPattern() {
    static const std::regex pattern("<<([^<>]*?)>>");
    return pattern;
}

const std::regex& ReferencePattern() {
    static const std::regex pattern("\\{\\{(.*?)\\}\\}");
    return pattern;
}

}  // namespace

void TextTemplate::MapProperties(PropertyList& properties) {
    properties("Template", Template)("Context", Context)("Status", Status)("text", text);
}

bool TextTemplate::IsMatch(const OrderedMap<std::string, std::string>& context) const {
    auto full = context.find("FullMatch");
    const bool fullMatch = full != context.end() && full->second == "1";
    std::size_t matched = 0;
    for (const auto& [name, value] : Context) {
        auto it = context.find(name);
        if (it == context.end()) break;
        if (it->second == value) ++matched;
    }
    if (fullMatch) {
        std::size_t total = 0;
        std::size_t equal = 0;
        for (const auto& [name, value] : context) {
            if (name == "FullMatch") continue;
            ++total;
            auto it = Context.find(name);
            if (it == Context.end()) break;
            if (it->second == value) ++equal;
        }
        if (total != equal) return false;
    }
    return matched == Context.size();
}

std::string TextTemplate::Parse(const Vars* vars, const Registry* templates) {
    return Render(vars, templates, 0);
}

std::string TextTemplate::Render(const Vars* vars, const Registry* templates, int referenceDepth) {
    std::string s = Template;
    text.clear();
    if (vars != nullptr) {
        for (const auto& [name, value] : *vars) ReplaceAll(s, "[[" + name + "]]", value);
    }

    // Innermost groups first: each becomes a placeholder that the outer group then holds.
    std::vector<std::pair<int, std::string>> groups;
    int n = 0;
    while (n < kMaxRounds) {
        std::vector<std::string> found;
        for (auto it = std::sregex_iterator(s.begin(), s.end(), GroupPattern());
             it != std::sregex_iterator(); ++it) {
            found.push_back(it->str());
        }
        if (found.empty()) break;
        for (const std::string& match : found) {
            ++n;
            groups.emplace_back(n, match);
            ReplaceAll(s, match, fmt::format("SUBMATCH_{}_", n));
        }
        ++n;
    }

    s = UtilityController::ChooseFromSet(Split(s, "||"));

    for (int round = 0; round < kMaxRounds && s.find("SUBMATCH") != std::string::npos; ++round) {
        for (const auto& [number, group] : groups) {
            const std::string placeholder = fmt::format("SUBMATCH_{}_", number);
            if (s.find(placeholder) == std::string::npos) continue;
            TextTemplate inner;
            inner.Template = group.substr(2, group.size() - 4);
            ReplaceAll(s, placeholder, inner.Render(vars, templates, referenceDepth));
        }
    }

    if (templates != nullptr && referenceDepth < kMaxReferenceDepth) {
        std::vector<std::string> names;
        for (auto it = std::sregex_iterator(s.begin(), s.end(), ReferencePattern());
             it != std::sregex_iterator(); ++it) {
            names.push_back((*it)[1].str());
        }
        for (const std::string& name : names) {
            auto found = templates->find(name);
            if (found == templates->end()) continue;
            TextTemplate referenced = found->second;
            ReplaceAll(s, "{{" + name + "}}",
                       referenced.Render(vars, templates, referenceDepth + 1));
        }
    }

    s = TextController::ParseA(s);
    const bool resolved = s.find("[[") == std::string::npos && s.find("]]") == std::string::npos &&
                          s.find("<<") == std::string::npos && s.find(">>") == std::string::npos &&
                          s.find("||") == std::string::npos;
    if (resolved) text = s;
    return s;
}

void TextTemplate::Merge(const TextTemplate& other) {
    if (other.Status == "Hold") return;
    Template = Template + " " + other.Template;
    for (const auto& [name, value] : other.Context) Context[name] = value;
}

}  // namespace Korvane::Selvo
