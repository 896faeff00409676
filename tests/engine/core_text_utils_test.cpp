#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/TextUtils.h"

namespace engine {
namespace {

TEST(TextUtils, TrimDropsAsciiSpaceAtBothEndsOnly) {
    EXPECT_EQ(Trim(" \t\r\n\v\fa b\n"), "a b");
    EXPECT_EQ(Trim("ab"), "ab");
    EXPECT_EQ(Trim(" \n "), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // no-break space is kept
}

// The lenient split keeps every byte: a well-formed sequence is one character,
// anything else is one character per byte. The strict test refuses the same
// malformed inputs as a whole.
TEST(TextUtils, Utf8LenientSplitAndStrictCheckAgreeOnWhatIsMalformed) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> characters;
        bool valid;
    };
    const Case cases[] = {
        {"ascii", "ab", {"a", "b"}, true},
        {"two three four bytes",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"},
         true},
        {"stray continuation",
         "a\x80"
         "b",
         {"a", "\x80", "b"},
         false},
        {"cut-off sequence at the end", "a\xE2\x82", {"a", "\xE2", "\x82"}, false},
        {"lead without continuation",
         "\xC3"
         "a",
         {"\xC3", "a"},
         false},
        {"overlong form", "\xC0\xAF", {"\xC0", "\xAF"}, false},
        {"surrogate", "\xED\xA0\x80", {"\xED", "\xA0", "\x80"}, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80x", {"\xF4", "\x90", "\x80", "\x80", "x"}, false},
        {"empty", "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto split = Utf8CharactersLenient(c.text);
        EXPECT_EQ(std::vector<std::string>(split.begin(), split.end()), c.characters);
        EXPECT_EQ(Utf8CountLenient(c.text), c.characters.size());
        EXPECT_EQ(IsValidUtf8(c.text), c.valid);
    }
}

}  // namespace
}  // namespace engine
