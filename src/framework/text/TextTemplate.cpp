#include "framework/text/TextTemplate.h"

#include <algorithm>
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
// The depth alone does not bound the work: a template that names two others, each
// naming two more, doubles at every level. One rendering resolves at most this many
// references in all; the rest are left as written.
constexpr int kMaxReferences = 256;
// Groups are rendered as templates of their own, and a placeholder that comes back
// from a reference is rendered again; one rendering makes at most this many in all,
// and past it a group is left as written.
constexpr int kMaxRenders = 256;
// Variables whose values hold other variables, or references that repeat, grow the
// text geometrically; a replacement that would pass this size is not made.
constexpr std::size_t kMaxTextSize = 128 * 1024;

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        if (to.size() > from.size() && s.size() + (to.size() - from.size()) > kMaxTextSize) return;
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

// The syntax is scanned by hand: the standard library's regular expressions recurse
// once per character matched and overflow the stack on a long group or reference.

// Every innermost group "<<...>>" (no '<' or '>' inside), leftmost first, whole.
std::vector<std::string> InnermostGroups(const std::string& s) {
    std::vector<std::string> groups;
    std::size_t from = 0;
    while ((from = s.find("<<", from)) != std::string::npos) {
        std::size_t end = from + 2;
        while (end < s.size() && s[end] != '<' && s[end] != '>') ++end;
        if (s.compare(end, 2, ">>") == 0) {
            groups.push_back(s.substr(from, end + 2 - from));
            from = end + 2;
        } else {
            // No start before `end` can close either, except the one just after this
            // one when it opens on a third '<'.
            from = end == from + 2 ? from + 1 : end;
        }
    }
    return groups;
}

// The name of every reference "{{name}}" (the shortest, on one line), leftmost first.
std::vector<std::string> ReferenceNames(const std::string& s) {
    std::vector<std::string> names;
    std::size_t from = 0;
    while ((from = s.find("{{", from)) != std::string::npos) {
        const std::size_t close = s.find("}}", from + 2);
        if (close == std::string::npos) break;
        const auto breakAt = std::find_if(s.begin() + static_cast<std::ptrdiff_t>(from) + 2,
                                          s.begin() + static_cast<std::ptrdiff_t>(close),
                                          [](char c) { return c == '\r' || c == '\n'; });
        if (breakAt != s.begin() + static_cast<std::ptrdiff_t>(close)) {
            // No start before the line break can close on this line.
            from = static_cast<std::size_t>(breakAt - s.begin());
            continue;
        }
        names.push_back(s.substr(from + 2, close - from - 2));
        from = close + 2;
    }
    return names;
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
    Budget budget{kMaxReferences, kMaxRenders};
    return Render(vars, templates, 0, budget);
}

std::string TextTemplate::Render(const Vars* vars, const Registry* templates, int referenceDepth,
                                 Budget& budget) {
    std::string s = Template;
    text.clear();
    if (budget.renders <= 0) return s;
    --budget.renders;
    if (vars != nullptr) {
        for (const auto& [name, value] : *vars) ReplaceAll(s, "[[" + name + "]]", value);
    }

    // Innermost groups first: each becomes a placeholder that the outer group then holds.
    std::vector<std::pair<int, std::string>> groups;
    int n = 0;
    while (n < kMaxRounds) {
        const std::vector<std::string> found = InnermostGroups(s);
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
            ReplaceAll(s, placeholder, inner.Render(vars, templates, referenceDepth, budget));
        }
    }

    if (templates != nullptr && referenceDepth < kMaxReferenceDepth) {
        const std::vector<std::string> names = ReferenceNames(s);
        for (const std::string& name : names) {
            auto found = templates->find(name);
            if (found == templates->end()) continue;
            if (budget.references <= 0) break;
            --budget.references;
            TextTemplate referenced = found->second;
            ReplaceAll(s, "{{" + name + "}}",
                       referenced.Render(vars, templates, referenceDepth + 1, budget));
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
