// The form decoder on arbitrary text: no crash, and decoding never grows.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "server/http/Form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::multimap<std::string, std::string> params;
    Korvane::Cryptsum::Server::Form::Parse(text, params);
    std::size_t total = 0;
    for (const auto& [name, value] : params) total += name.size() + value.size();
    // The multimap keeps repeated names, so each pair counts towards the total. The bound is the
    // size of the whole input, and abort is how the fuzzer learns that an input broke it.
    if (total > size) std::abort();
    if (Korvane::Cryptsum::Server::Form::Decode(text).size() > size) std::abort();
    return 0;
}
