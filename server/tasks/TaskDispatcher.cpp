#include "server/tasks/TaskDispatcher.h"

#include <array>
#include <string_view>

#include "server/tasks/ErrorTexts.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr std::array<std::string_view, 9> kTasks = {
    "Authorize", "CreateAppUser", "ChangeUsername", "GenerateNames",       "AppRecord",
    "AppLog",    "FetchRecords",  "FetchEvents",    "SubscribeUserToEvent"};

}  // namespace

TaskDispatcher::TaskDispatcher(Database& db, const ServerSettings& settings,
                               std::shared_ptr<spdlog::logger> logger)
    : logger_(logger),
      auth_(db, settings, logger),
      records_(db, settings, logger),
      events_(db, settings, logger),
      logs_(db, logger) {}

TaskResult TaskDispatcher::Handle(const TaskRequest& request) {
    try {
        return Route(request);
    } catch (const std::exception& e) {
        logger_->error("task {} failed: {}", request.task, e.what());
        return TaskResult::Fail(ErrorTexts::kServerError);
    }
}

TaskResult TaskDispatcher::Route(const TaskRequest& request) {
    const std::string& task = request.task;
    if (std::find(kTasks.begin(), kTasks.end(), task) == kTasks.end())
        return TaskResult::Fail(ErrorTexts::kUnknownTask);
    if (task == "Authorize") return auth_.Authorize(request);

    std::optional<SessionContext> session = auth_.ResolveSession(request.sessionToken);
    if (!session) return TaskResult::Fail(ErrorTexts::kNotAuthorized);

    if (task == "CreateAppUser") return auth_.CreateAppUser(*session);
    if (task == "ChangeUsername") return auth_.ChangeUsername(*session, request);
    if (task == "GenerateNames") return auth_.GenerateNames(request);
    if (task == "AppRecord") return records_.AppRecord(*session, request);
    if (task == "AppLog") return logs_.AppLog(*session, request);
    if (task == "FetchRecords") return records_.FetchRecords(request);
    if (task == "FetchEvents") return events_.FetchEvents(*session);
    return events_.SubscribeUserToEvent(*session, request);
}

}  // namespace Korvane::Cryptsum::Server
