#include "server/tasks/UsernameRules.h"

#include <cstdint>
#include <optional>

namespace Korvane::Cryptsum::Server {

namespace {

constexpr std::string_view kPunctuation = "_-.&'!?";

// Decodes one code point at `pos`, advancing it; nullopt on malformed UTF-8.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (pos + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        unsigned char next = byte(pos + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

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
    std::size_t pos = 0;
    std::size_t count = 0;
    char32_t previous = 0;
    bool badCharacter = false;
    while (pos < name.size()) {
        std::optional<char32_t> cp = NextCodePoint(name, pos);
        if (!cp) return "Username is not valid text";
        ++count;
        char32_t c = *cp;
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
