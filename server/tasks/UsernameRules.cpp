#include "server/tasks/UsernameRules.h"

#include <utf8.h>

#include <cstdint>

namespace Korvane::Cryptsum::Server {

namespace {

constexpr std::string_view kPunctuation = "_-.&'!?";

// Characters outside ASCII that are allowed: everything printable from U+00A1
// on, except invisible formatting and direction marks that would let two names
// look alike.
bool AllowedNonAscii(char32_t cp) {
    if (cp < 0xA1) return false;
    if (cp == 0xAD) return false;                    // soft hyphen
    if (cp >= 0x2000 && cp <= 0x206F) return false;  // spaces, joiners, bidi marks
    if (cp == 0x3000 || cp == 0xFEFF) return false;  // ideographic space, BOM
    if (cp >= 0xFFF0) return cp >= 0x10000;          // specials
    if (cp >= 0xE000 && cp <= 0xF8FF) return false;  // private use
    return true;
}

}  // namespace

std::string UsernameRules::Check(std::string_view name) {
    if (name.empty()) return "Username is required";
    // Strict decoding: overlong forms, surrogates and truncated sequences are
    // not text.
    if (utf8::find_invalid(name.begin(), name.end()) != name.end())
        return "Username is not valid text";
    std::size_t count = 0;
    char32_t previous = 0;
    bool badCharacter = false;
    for (auto it = name.begin(); it != name.end();) {
        const char32_t c = utf8::unchecked::next(it);
        ++count;
        bool ascii_ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == ' ' ||
            (c < 0x80 && kPunctuation.find(static_cast<char>(c)) != std::string_view::npos);
        if (!(c < 0x80 ? ascii_ok : AllowedNonAscii(c))) badCharacter = true;
        if (c == ' ' && previous == ' ') return "Username cannot contain two spaces in a row";
        previous = c;
    }
    if (count < kMinLength || count > kMaxLength) return "Username must be 3 to 20 characters long";
    if (badCharacter) return "Username may contain only letters, digits, spaces and _ - . & ' ! ?";
    if (name.front() == ' ' || name.back() == ' ')
        return "Username cannot begin or end with a space";
    return {};
}

}  // namespace Korvane::Cryptsum::Server
