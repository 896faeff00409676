#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {

// Small text helpers shared by the engine and the libraries above it.

// The text without its leading and trailing ASCII white space
// (space, tab, line feed, carriage return, vertical tab, form feed).
std::string_view Trim(std::string_view text);

// UTF-8, decoded by one library, in two explicit uses:
//  - strict: the text is accepted only when all of it is well-formed UTF-8
//    (no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off
//    sequence);
//  - lenient: the text is always taken, every well-formed sequence is one
//    character and every byte that does not begin one stands alone as a
//    character of its own (what typed or shown text needs: nothing is lost).
bool IsValidUtf8(std::string_view text);
// The characters of the text, leniently, as views into it.
std::vector<std::string_view> Utf8CharactersLenient(std::string_view text);
// The number of Utf8CharactersLenient.
std::size_t Utf8CountLenient(std::string_view text);

}  // namespace engine
