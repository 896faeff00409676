#include "server/tasks/UsernameRules.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>

namespace Korvane::Cryptsum::Server {

namespace {

constexpr std::string_view kPunctuation = "_-.&'!?";
constexpr const char* kOnlyAllowed =
    "Username may contain only letters, digits, spaces and _ - . & ' ! ?";
// Combining marks one letter may carry; more is a pile that hides what is
// under it.
constexpr int kMaxMarksInRow = 2;

bool IsMark(std::int8_t type) {
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK ||
           type == U_ENCLOSING_MARK;
}

bool IsLetterOrDigit(std::int8_t type) {
    return type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER ||
           type == U_MODIFIER_LETTER || type == U_OTHER_LETTER || type == U_DECIMAL_DIGIT_NUMBER;
}

struct SpoofCheckerDeleter {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

// Unicode's own confusable data: a name must keep to one script (or Latin with
// one other, like Latin with Japanese or Latin with Arabic, but never Latin
// with Cyrillic or Greek, whose letters pass for Latin ones), must not mix
// digit systems, and must show every character it holds. Made once; checking
// is safe from any thread.
const USpoofChecker* Checker() {
    static const std::unique_ptr<USpoofChecker, SpoofCheckerDeleter> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* made = uspoof_open(&status);
        uspoof_setChecks(made, USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE | USPOOF_MIXED_NUMBERS,
                         &status);
        uspoof_setRestrictionLevel(made, USPOOF_MODERATELY_RESTRICTIVE);
        return std::unique_ptr<USpoofChecker, SpoofCheckerDeleter>(U_SUCCESS(status) ? made
                                                                                     : nullptr);
    }();
    return checker.get();
}

// ICU's skeleton of UTF-8 text; empty when ICU refuses it.
std::string SkeletonOf(const USpoofChecker* checker, const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<std::int32_t>(text.size());
    const std::int32_t needed =
        uspoof_getSkeletonUTF8(checker, 0, text.data(), length, nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
    std::string skeleton(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    uspoof_getSkeletonUTF8(checker, 0, text.data(), length, skeleton.data(), needed, &status);
    return U_SUCCESS(status) ? skeleton : std::string();
}

}  // namespace

UsernameRules::Skeletons UsernameRules::LookAlike(std::string_view name) {
    const USpoofChecker* checker = Checker();
    if (checker == nullptr || name.empty()) return {};
    const auto fold = [](const std::string& text) {
        std::string folded;
        icu::UnicodeString::fromUTF8(text).foldCase().toUTF8String(folded);
        return folded;
    };
    // Each is taken again after folding, which can make new look-alikes ("O" from
    // "0" folds to "o").
    const std::string asWritten = SkeletonOf(checker, std::string(name));
    if (asWritten.empty()) return {};
    return {SkeletonOf(checker, fold(asWritten)),
            SkeletonOf(checker, fold(SkeletonOf(checker, fold(std::string(name)))))};
}

std::string UsernameRules::Check(std::string_view name) {
    if (name.empty()) return "Username is required";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<std::int32_t>(name.size());
    std::size_t count = 0;
    UChar32 previous = 0;
    int marksInRow = 0;
    bool afterBase = false;  // the previous character can carry a mark
    bool badCharacter = false;
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // Strict decoding: overlong forms, surrogates and truncated sequences
        // come back negative.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return "Username is not valid text";
        ++count;
        const auto type = static_cast<std::int8_t>(u_charType(c));
        if (c < 0x80) {
            const bool allowed = IsLetterOrDigit(type) || c == ' ' ||
                                 kPunctuation.find(static_cast<char>(c)) != std::string_view::npos;
            if (!allowed) badCharacter = true;
            afterBase = IsLetterOrDigit(type);
            marksInRow = 0;
        } else if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
            // Joiners, fillers, variation selectors, tags, bidi controls: they
            // show nothing, so two names that differ only by them look alike.
            badCharacter = true;
        } else if (IsMark(type)) {
            if (!afterBase || ++marksInRow > kMaxMarksInRow) badCharacter = true;
        } else if (IsLetterOrDigit(type)) {
            afterBase = true;
            marksInRow = 0;
        } else {
            badCharacter = true;  // symbols, other spaces, controls, unassigned
        }
        if (c == ' ' && previous == ' ') return "Username cannot contain two spaces in a row";
        previous = c;
    }
    if (count < kMinLength || count > kMaxLength) return "Username must be 3 to 20 characters long";
    if (badCharacter) return kOnlyAllowed;
    if (name.front() == ' ' || name.back() == ' ')
        return "Username cannot begin or end with a space";
    UErrorCode status = U_ZERO_ERROR;
    const USpoofChecker* checker = Checker();
    if (checker == nullptr) return "Username cannot be checked now";
    if (uspoof_check2UTF8(checker, name.data(), length, nullptr, &status) != 0 || U_FAILURE(status))
        return "Username mixes scripts or digits that look alike";
    return {};
}

}  // namespace Korvane::Cryptsum::Server
