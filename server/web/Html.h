#pragma once

#include <string>
#include <string_view>

namespace Korvane::Cryptsum::Server {

/// Escapes & < > " ' so that any outside text is safe inside HTML text and
/// quoted attribute values.
std::string HtmlEscape(std::string_view text);

}  // namespace Korvane::Cryptsum::Server
