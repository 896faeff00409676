#include "server/http/ApiHandler.h"

#include <httplib.h>

#include <charconv>

#include "server/http/Envelope.h"
#include "server/tasks/ErrorTexts.h"
#include "server/tasks/TaskDispatcher.h"
#include "server/web/EventsPage.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr const char* kEnvelopeType = "text/plain; charset=utf-8";
constexpr const char* kHtmlType = "text/html; charset=utf-8";

void SendEnvelope(httplib::Response& res, const TaskResult& result) {
    res.status = result.httpStatus;
    res.set_header("Cache-Control", "no-store");
    res.set_content(Envelope::Encode(result), kEnvelopeType);
}

}  // namespace

ApiHandler::ApiHandler(TaskDispatcher& dispatcher, EventsPage& page, const ServerSettings& settings,
                       std::shared_ptr<spdlog::logger> logger)
    : dispatcher_(dispatcher),
      page_(page),
      settings_(settings),
      logger_(std::move(logger)),
      limiter_(settings.rateLimitPerMinute) {}

std::string ApiHandler::SessionToken(const std::string& cookieHeader) {
    const std::string wanted = std::string(kSessionCookie) + "=";
    std::size_t pos = 0;
    while (pos < cookieHeader.size()) {
        std::size_t end = cookieHeader.find(';', pos);
        if (end == std::string::npos) end = cookieHeader.size();
        std::size_t start = cookieHeader.find_first_not_of(' ', pos);
        if (start < end && cookieHeader.compare(start, wanted.size(), wanted) == 0)
            return cookieHeader.substr(start + wanted.size(), end - start - wanted.size());
        pos = end + 1;
    }
    return {};
}

void ApiHandler::Register(httplib::Server& server) {
    server.set_payload_max_length(settings_.maxBodyBytes);

    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (limiter_.Allow(req.remote_addr)) return httplib::Server::HandlerResponse::Unhandled;
        TaskResult refused = TaskResult::Fail(ErrorTexts::kTooManyRequests);
        refused.httpStatus = 429;
        SendEnvelope(res, refused);
        res.set_header("Retry-After", "60");
        return httplib::Server::HandlerResponse::Handled;
    });

    auto api = [this](const httplib::Request& req, httplib::Response& res) {
        TaskRequest request;
        request.task = req.get_param_value("task");
        request.params = req.params;
        request.sessionToken = SessionToken(req.get_header_value("Cookie"));
        request.remoteAddress = req.remote_addr;
        TaskResult result = dispatcher_.Handle(request);
        if (!result.newSessionToken.empty()) {
            res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" +
                                             result.newSessionToken +
                                             "; Path=/; HttpOnly; SameSite=Strict");
        }
        // Only the task name and the outcome: parameters carry credentials.
        logger_->debug("task {} from {}: {}", request.task.substr(0, 32), req.remote_addr,
                       result.success ? "ok" : result.error);
        SendEnvelope(res, result);
    };
    server.Get(kApiPath, api);
    server.Post(kApiPath, api);

    auto page = [this](const httplib::Request& req, httplib::Response& res) {
        EventsPage::Page html = page_.Render(req.get_param_value("EventId"));
        res.status = html.status;
        res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        res.set_content(html.body, kHtmlType);
    };
    server.Get("/Cryptsum/events/?", page);

    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return;
        const bool tooLarge = res.status == 413 || res.status == 414;
        if (req.path == kApiPath || tooLarge) {
            TaskResult failed =
                TaskResult::Fail(tooLarge ? ErrorTexts::kRequestTooLarge : ErrorTexts::kBadRequest);
            failed.httpStatus = res.status;
            SendEnvelope(res, failed);
            return;
        }
        res.set_content("Not found\n", "text/plain; charset=utf-8");
    });
}

}  // namespace Korvane::Cryptsum::Server
