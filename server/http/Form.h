#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Korvane::Cryptsum::Server {

/// Decoding of URL-encoded text, the form of query strings and of the game's
/// request bodies ("a=1&b=x+y%21").
class Form {
  public:
    /// %XX becomes its byte and, when `plusIsSpace`, '+' a space; a '%' not
    /// followed by two hexadecimal digits stays as it is.
    static std::string Decode(std::string_view text, bool plusIsSpace = true);
    /// Appends every "name=value" pair of `text` to `params` in order; a pair
    /// without '=' has an empty value; pairs with an empty name are skipped.
    static void Parse(std::string_view text, std::multimap<std::string, std::string>& params);
};

}  // namespace Korvane::Cryptsum::Server
