#pragma once

#include <string>

namespace Korvane::Cryptsum::Server {

/// Random player names such as "BraveGoblin4821": an adjective, a creature and
/// four digits, always within the username rules. Uniqueness is the caller's
/// check.
class NameGenerator {
  public:
    static std::string Generate();
};

}  // namespace Korvane::Cryptsum::Server
