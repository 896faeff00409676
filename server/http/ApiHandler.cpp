/*
 * Decides what each HTTP request means and builds its answer, without touching the network. A
 * request goes through Screen first, then may be offered to ServeInWriter, and otherwise reaches
 * Serve; all three recognise routes with the same small predicates. API tasks end in the callback
 * from Answering, which wraps the task's result in an envelope, while the health and events pages
 * are answered inside Serve. The rate limiter is consulted in Screen alone, so a caller that skips
 * Screen skips the limit.
 */
#include "server/http/ApiHandler.h"

#include <boost/asio/ip/address.hpp>

#include <charconv>

#include "server/http/Envelope.h"
#include "server/http/Form.h"
#include "server/tasks/ErrorTexts.h"
#include "server/tasks/TaskDispatcher.h"
#include "server/web/EventsPage.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr const char* kEnvelopeType = "text/plain; charset=utf-8";
constexpr const char* kHtmlType = "text/html; charset=utf-8";
constexpr const char* kFormType = "application/x-www-form-urlencoded";

HttpAnswer EnvelopeAnswer(const TaskResult& result) {
    HttpAnswer answer;
    answer.status = result.httpStatus;
    answer.contentType = kEnvelopeType;
    answer.body = Envelope::Encode(result);
    answer.headers.emplace_back("Cache-Control", "no-store");
    return answer;
}

// Other methods on this path fail the test and get Screen's 404, still as an envelope.
bool IsApi(const HttpRequest& request) {
    return request.path == ApiHandler::kApiPath &&
           (request.method == "GET" || request.method == "POST");
}

bool IsHealth(const HttpRequest& request) {
    return request.path == ApiHandler::kHealthPath && request.method == "GET";
}

bool IsEventsPage(const HttpRequest& request) {
    return request.method == "GET" &&
           (request.path == "/Cryptsum/events" || request.path == ApiHandler::kEventsPath);
}

// The media type without its parameters, in lower case.
std::string MediaType(const std::string& contentType) {
    // Without a ';' find gives npos and the whole text is taken. Cutting the parameters lets a
    // form sent with "; charset=utf-8" still match.
    std::string type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type;
}

}  // namespace

ApiHandler::ApiHandler(TaskDispatcher& dispatcher, EventsPage& page, const ServerSettings& settings,
                       std::shared_ptr<spdlog::logger> logger)
    : dispatcher_(dispatcher),
      page_(page),
      logger_(std::move(logger)),
      limiter_(settings.rateLimitPerMinute) {}

std::string ApiHandler::SessionToken(const std::string& cookieHeader) {
    const std::string wanted = std::string(kSessionCookie) + "=";
    std::size_t pos = 0;
    while (pos < cookieHeader.size()) {
        std::size_t end = cookieHeader.find(';', pos);
        if (end == std::string::npos) end = cookieHeader.size();
        std::size_t start = cookieHeader.find_first_not_of(' ', pos);
        // In "a=1; CryptsumSession=abc" the second part starts at 5 and ends at 24, leaving 24 - 5
        // - 16 = 3 characters of token. The searched text holds no ';', so a match always fits
        // inside its part and the length cannot go negative. The first match wins.
        if (start < end && cookieHeader.compare(start, wanted.size(), wanted) == 0)
            return cookieHeader.substr(start + wanted.size(), end - start - wanted.size());
        pos = end + 1;
    }
    return {};
}

std::string ApiHandler::ClientAddress(const std::string& peer, std::string_view forwardedFor,
                                      const std::string& trustedProxies) {
    if (forwardedFor.empty() || trustedProxies.empty()) return peer;
    bool trusted = false;
    for (std::size_t start = 0; start <= trustedProxies.size() && !trusted;) {
        std::size_t end = trustedProxies.find(',', start);
        if (end == std::string::npos) end = trustedProxies.size();
        // Entries are compared whole and as written, so the list must have no spaces around its
        // commas.
        trusted = trustedProxies.compare(start, end - start, peer) == 0;
        start = end + 1;
    }
    if (!trusted) return peer;
    // Earlier entries come from the client's side and can hold anything; only the last is used.
    // With no comma, npos + 1 wraps to 0 and the whole header is taken.
    std::string_view last = forwardedFor.substr(forwardedFor.rfind(',') + 1);
    while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
    while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
    boost::system::error_code ec;
    const boost::asio::ip::address address = boost::asio::ip::make_address(last, ec);
    // Printing the parsed address makes different spellings of one IPv6 address reach the rate
    // limiter as the same text.
    return ec ? peer : address.to_string();
}

HttpAnswer ApiHandler::Refusal(int status, const char* error, const std::string& path) {
    const bool envelope = path == kApiPath || path.empty() || status == 400 || status == 413 ||
                          status == 414 || status == 431 || status == 429 || status == 503;
    if (envelope) {
        TaskResult failed = TaskResult::Fail(error);
        failed.httpStatus = status;
        return EnvelopeAnswer(failed);
    }
    HttpAnswer answer;
    answer.status = status;
    answer.contentType = "text/plain; charset=utf-8";
    answer.body = status == 404 ? "Not found\n" : std::string(error) + "\n";
    return answer;
}

std::optional<HttpAnswer> ApiHandler::Screen(const HttpRequest& request) {
    if (IsHealth(request)) return std::nullopt;
    // Runs before the path is checked, so requests for unknown paths pass through the limiter too.
    if (!limiter_.Allow(request.remoteAddress)) {
        HttpAnswer refused = Refusal(429, ErrorTexts::kTooManyRequests, request.path);
        refused.headers.emplace_back("Retry-After", "60");
        return refused;
    }
    if (IsApi(request) || IsEventsPage(request)) return std::nullopt;
    return Refusal(404, ErrorTexts::kBadRequest, request.path);
}

void ApiHandler::Serve(const HttpRequest& request, std::function<void(HttpAnswer)> reply) {
    if (IsHealth(request)) {
        HttpAnswer answer;
        answer.contentType = "text/plain; charset=utf-8";
        answer.headers.emplace_back("Cache-Control", "no-store");
        if (const std::string problem = dispatcher_.Health(); problem.empty()) {
            answer.body = "ok\n";
        } else {
            logger_->warn("health check: the database does not answer: {}", problem);
            answer.status = 503;
            answer.body = "database unavailable\n";
        }
        return reply(std::move(answer));
    }
    TaskRequest task;
    Form::Parse(request.query, task.params);
    if (IsEventsPage(request)) {
        EventsPage::Page html = page_.Render(task.Param("EventId"));
        HttpAnswer answer;
        answer.status = html.status;
        answer.contentType = kHtmlType;
        answer.body = std::move(html.body);
        // The browser loads no scripts, images or other resources for the page and applies only
        // inline styles.
        answer.headers.emplace_back("Content-Security-Policy",
                                    "default-src 'none'; style-src 'unsafe-inline'");
        return reply(std::move(answer));
    }
    // Body fields join those of the query, already in the same map; a body of another type is
    // ignored.
    if (request.method == "POST" && MediaType(request.contentType) == kFormType)
        Form::Parse(request.body, task.params);
    task.task = task.Param("task");
    task.sessionToken = SessionToken(request.cookie);
    task.remoteAddress = request.remoteAddress;
    dispatcher_.Handle(task, Answering(task, std::move(reply)));
}

Queued ApiHandler::ServeInWriter(const HttpRequest& request, RecordHint& hint,
                                 std::function<void(HttpAnswer)> reply) {
    constexpr std::string_view kRecordTask = "AppRecord";
    // A cheap text search spares other requests the parsing. A percent-encoded task name slips
    // past it and merely takes the pool's route.
    if (!IsApi(request) || (request.query.find(kRecordTask) == std::string::npos &&
                            request.body.find(kRecordTask) == std::string::npos))
        return Queued::No;
    TaskRequest task;
    Form::Parse(request.query, task.params);
    if (request.method == "POST" && MediaType(request.contentType) == kFormType)
        Form::Parse(request.body, task.params);
    task.task = task.Param("task");
    if (task.task != kRecordTask) return Queued::No;
    const std::string board = task.Param("Name");
    const std::string valueText = task.Param("Value");
    std::int64_t value = 0;
    const auto [end, ec] =
        std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
    // Empty, partly numeric or overflowing values are left to Serve, which takes the request from
    // the start.
    if (ec != std::errc() || end != valueText.data() + valueText.size()) return Queued::No;
    const bool same = hint.set && hint.cookie == request.cookie && hint.board == board;
    // With 500 in the hint, 500 or 450 takes the pool and 501 goes to the writer.
    if (same && value <= hint.value) return Queued::No;
    // Stored before the writer has answered, so a repeat of the value takes the pool even after
    // Busy.
    hint.cookie = request.cookie;
    hint.board = board;
    hint.value = value;
    hint.set = true;
    task.sessionToken = SessionToken(request.cookie);
    task.remoteAddress = request.remoteAddress;
    return dispatcher_.HandleInWriter(task, Answering(task, std::move(reply)));
}

RecordService::Reply ApiHandler::Answering(const TaskRequest& task,
                                           std::function<void(HttpAnswer)> reply) {
    // The callback may run after the request's objects are gone, so it copies what it logs; this
    // handler itself must outlive it. Cutting the name to 32 characters limits how much client
    // text one log line can hold.
    return [this, name = task.task.substr(0, 32), remote = task.remoteAddress,
            reply = std::move(reply)](TaskResult result) {
        // Only the task name and the outcome: parameters carry credentials.
        logger_->debug("task {} from {}: {}", name, remote, result.success ? "ok" : result.error);
        HttpAnswer answer = EnvelopeAnswer(result);
        if (result.retryAfterSeconds > 0)
            answer.headers.emplace_back("Retry-After", std::to_string(result.retryAfterSeconds));
        if (!result.newSessionToken.empty()) {
            // No expiry is given, so the browser treats it as a session cookie; HttpOnly hides it
            // from page scripts.
            answer.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) + "=" +
                                                          result.newSessionToken +
                                                          "; Path=/; HttpOnly; SameSite=Strict");
        }
        reply(std::move(answer));
    };
}

}  // namespace Korvane::Cryptsum::Server
