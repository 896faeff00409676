#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Korvane::Cryptsum::Server {

/// One API call as the services see it: the parameters of the query string and
/// the form body together (query first), the session cookie and the sender.
struct TaskRequest {
    std::string task;
    std::multimap<std::string, std::string> params;
    std::string sessionToken;
    std::string remoteAddress;

    /// The first value of the parameter, or "" when it is absent.
    std::string Param(const std::string& name) const {
        auto it = params.find(name);
        return it == params.end() ? std::string() : it->second;
    }
    bool Has(const std::string& name) const { return params.count(name) > 0; }
};

/// The session a request runs under.
struct SessionContext {
    std::int64_t sessionId = 0;
    std::int64_t appId = 0;
    std::int64_t appUserId = 0;  // 0: the session has no app user yet
};

}  // namespace Korvane::Cryptsum::Server
