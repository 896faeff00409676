// The username rule on arbitrary bytes: no crash, what it accepts is
// well-formed UTF-8 of at most 20 code points, and every accepted name has both
// look-alike skeletons (a missing one would let its look-alikes through).
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/tasks/UsernameRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    if (!Korvane::Cryptsum::Server::UsernameRules::Check(name).empty()) return 0;
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(size); ++count) {
        UChar32 c = 0;
        U8_NEXT(data, i, static_cast<std::int32_t>(size), c);
        if (c < 0) std::abort();
    }
    if (count < 3 || count > 20) std::abort();
    const auto look = Korvane::Cryptsum::Server::UsernameRules::LookAlike(name);
    if (look.skeleton.empty() || look.foldedSkeleton.empty()) std::abort();
    return 0;
}
