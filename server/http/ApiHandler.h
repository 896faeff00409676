#pragma once

#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "server/ServerSettings.h"
#include "server/http/RateLimiter.h"

namespace httplib {
class Server;
}

namespace Korvane::Cryptsum::Server {

class TaskDispatcher;
class EventsPage;

/// The HTTP side: the API endpoint "/api" (GET or POST, the task in the
/// "task" parameter, form fields and query parameters read alike), the session
/// cookie, the events page, the rate limit and the error answers.
class ApiHandler {
  public:
    static constexpr const char* kSessionCookie = "CryptsumSession";
    static constexpr const char* kApiPath = "/api";
    static constexpr const char* kEventsPath = "/Cryptsum/events/";

    ApiHandler(TaskDispatcher& dispatcher, EventsPage& page, const ServerSettings& settings,
               std::shared_ptr<spdlog::logger> logger);

    void Register(httplib::Server& server);

    /// The value of the session cookie in a Cookie header, or "".
    static std::string SessionToken(const std::string& cookieHeader);

  private:
    TaskDispatcher& dispatcher_;
    EventsPage& page_;
    const ServerSettings& settings_;
    std::shared_ptr<spdlog::logger> logger_;
    RateLimiter limiter_;
};

}  // namespace Korvane::Cryptsum::Server
