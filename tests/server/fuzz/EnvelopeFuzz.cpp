// The envelope around arbitrary error texts and payload strings: it always
// decodes to a JSON object, in both Base64 encoders.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "server/http/Envelope.h"
#include "server/security/Secrets.h"

using namespace Korvane::Cryptsum::Server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = Secrets::Init();
    if (!ready) std::abort();
    const std::string text(reinterpret_cast<const char*>(data), size);
    TaskResult result = size % 2 == 0 ? TaskResult::Fail(text) : TaskResult::Ok({{"Name", text}});
    result.secret = size % 3 == 0;
    const std::string encoded = Envelope::Encode(result);
    const std::optional<std::string> json = Secrets::Base64Decode(encoded);
    if (!json) std::abort();
    const nlohmann::json parsed = nlohmann::json::parse(*json, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("Success")) std::abort();
    return 0;
}
