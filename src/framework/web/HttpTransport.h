#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::Selvo {

// One HTTP exchange as the web layer hands it to a transport.
struct HttpRequestSpec {
    std::string url;
    std::string method = "GET";  // "GET" or "POST"
    std::string body;            // sent only with "POST"
    std::vector<std::pair<std::string, std::string>> headers;
    int timeoutSeconds = 0;  // 0 or less: no time-out
};

// How an exchange ended. A connection error (no network, refused, time-out) has
// no body and carries the client's error text; any HTTP answer, whatever its
// status, is an answer.
struct HttpResult {
    bool connectionError = false;
    std::string error;
    long status = 0;
    std::string body;
};

// The HTTP client behind the web layer. Submit returns at once; the main loop
// polls the handle once per frame until the result is there. A handle is
// forgotten once Poll has returned its result, or after Cancel.
class HttpTransport {
  public:
    using Handle = std::uint64_t;

    virtual ~HttpTransport() = default;
    virtual Handle Submit(HttpRequestSpec request) = 0;
    // The result once the exchange has ended, else nothing.
    virtual std::optional<HttpResult> Poll(Handle handle) = 0;
    // Drops an exchange whose result nobody will read.
    virtual void Cancel(Handle handle) = 0;
};

}  // namespace Korvane::Selvo
