#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/logger.h>

#include "server/ServerSettings.h"
#include "server/http/RateLimiter.h"
#include "server/tasks/RecordService.h"

namespace Korvane::Cryptsum::Server {

class TaskDispatcher;
class EventsPage;

/// One request as the HTTP front hands it over: complete, within the limits.
struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // the target before '?'
    std::string query;   // the target after '?', still encoded
    std::string contentType;
    std::string cookie;  // the Cookie header
    std::string body;
    std::string remoteAddress;
};

/// One answer for the HTTP front to send.
struct HttpAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

/// What a connection last asked to store: a value no higher than it, on the
/// same board under the same session, most likely changes nothing and is
/// answered by the work pool; any other goes straight to the record writer.
/// Only the route depends on it, never an answer.
struct RecordHint {
    std::string cookie;
    std::string board;
    std::int64_t value = 0;
    bool set = false;
};

/// The HTTP side's meaning, free of the transport: the API endpoint "/api"
/// (GET or POST, the task in the "task" parameter, form fields and query
/// parameters read alike), the session cookie, the events page, the rate
/// limit and the error answers.
class ApiHandler {
  public:
    static constexpr const char* kSessionCookie = "CryptsumSession";
    static constexpr const char* kApiPath = "/api";
    static constexpr const char* kEventsPath = "/Cryptsum/events/";
    /// For load balancers: 200 "ok" when the database answers, else 503.
    /// Neither rate-limited nor tied to a session.
    static constexpr const char* kHealthPath = "/health";

    ApiHandler(TaskDispatcher& dispatcher, EventsPage& page, const ServerSettings& settings,
               std::shared_ptr<spdlog::logger> logger);

    /// The quick decisions, made on the network thread: an answer when the
    /// request is refused or needs no work (rate limit, unknown path), else
    /// nullopt and the request goes to Serve on the work pool. The health
    /// address is never rate-limited: a load balancer probes it often from
    /// one address.
    std::optional<HttpAnswer> Screen(const HttpRequest& request);
    /// The work of a request that passed Screen; may block on the database.
    /// The answer goes to `reply`, exactly once: before this returns, or,
    /// for a record write, from the record writer's thread after the write's
    /// group commit, so that the calling thread is free meanwhile.
    void Serve(const HttpRequest& request, std::function<void(HttpAnswer)> reply);
    /// For the network thread, after Screen: a record write that may raise a
    /// record (see RecordHint) is handed to the record writer, which checks
    /// its session with the write, and `reply` is called from there once it
    /// is durable (Yes). No, and `reply` not called, for every other request
    /// (it goes to Serve on the pool); Busy when the writer's queue is full.
    Queued ServeInWriter(const HttpRequest& request, RecordHint& hint,
                         std::function<void(HttpAnswer)> reply);

    /// A refusal with its error text: an envelope on the API path, for a
    /// request too malformed to have a path, and for the malformed, size, busy
    /// and rate refusals; plain text elsewhere.
    static HttpAnswer Refusal(int status, const char* error, const std::string& path);

    /// The client's address: the peer's, unless the peer is one of
    /// `trustedProxies` (comma-separated) and sent an X-Forwarded-For
    /// header, whose last entry (the one that proxy added) is an IP address.
    static std::string ClientAddress(const std::string& peer, std::string_view forwardedFor,
                                     const std::string& trustedProxies);

    /// The value of the session cookie in a Cookie header, or "".
    static std::string SessionToken(const std::string& cookieHeader);

  private:
    // Turns a task's result into the HTTP answer given to `reply`.
    RecordService::Reply Answering(const TaskRequest& task, std::function<void(HttpAnswer)> reply);

    TaskDispatcher& dispatcher_;
    EventsPage& page_;
    std::shared_ptr<spdlog::logger> logger_;
    RateLimiter limiter_;
};

}  // namespace Korvane::Cryptsum::Server
