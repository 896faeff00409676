/*
 * Trims ASCII white space and reads UTF-8 either strictly or leniently. Splitting and counting
 * share one lenient walk, so the count matches the number of views.
 */
#include "engine/TextUtils.h"

#include <utf8cpp/utf8.h>

namespace engine {

namespace {

// Calls visit(begin, end) for each lenient character of the text, in order.
template <class Visit>
void ForEachCharacterLenient(std::string_view text, Visit visit) {
    const char* it = text.data();
    const char* const end = text.data() + text.size();
    while (it != end) {
        // Everything before the returned position has been validated, which is the precondition of
        // the unchecked decoder below. It equals end when the rest is well-formed.
        const char* const invalid = utf8::find_invalid(it, end);
        while (it != invalid) {
            const char* const begin = it;
            utf8::unchecked::next(it);
            visit(begin, it);
        }
        if (invalid != end) {
            // Only one byte is taken before validation resumes, so a cut-off sequence such as E2
            // 82 at the end yields two characters.
            visit(invalid, invalid + 1);
            it = invalid + 1;
        }
    }
}

}  // namespace

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\v\f";
    const std::size_t begin = text.find_first_not_of(kSpace);
    // For empty or blank text, substr with npos would throw.
    if (begin == std::string_view::npos) return {};
    // A non-space character exists here, so the second search succeeds: " ab " gives begin 1, last
    // 2 and length 2.
    return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

bool IsValidUtf8(std::string_view text) {
    return utf8::is_valid(text.begin(), text.end());
}

std::vector<std::string_view> Utf8CharactersLenient(std::string_view text) {
    std::vector<std::string_view> characters;
    ForEachCharacterLenient(text, [&](const char* begin, const char* end) {
        characters.emplace_back(begin, static_cast<std::size_t>(end - begin));
    });
    return characters;
}

std::size_t Utf8CountLenient(std::string_view text) {
    std::size_t count = 0;
    ForEachCharacterLenient(text, [&](const char*, const char*) { ++count; });
    return count;
}

}  // namespace engine
