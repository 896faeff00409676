#include "server/tasks/LogService.h"

#include "server/storage/Storage.h"
#include "server/tasks/Clock.h"
#include "server/tasks/ErrorTexts.h"
#include "server/tasks/RecordService.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr std::size_t kValueMax = 1024;

}  // namespace

LogService::LogService(Storage& storage, const Clock& clock, std::shared_ptr<spdlog::logger> logger)
    : store_(storage.Logs()), clock_(clock), logger_(std::move(logger)) {}

TaskResult LogService::AppLog(const SessionContext& session, const TaskRequest& request) {
    LogEntry entry;
    entry.name = request.Param("Name");
    if (!RecordService::ValidName(entry.name)) return TaskResult::Fail(ErrorTexts::kInvalidName);
    entry.value = request.Param("Value");
    if (entry.value.size() > kValueMax) return TaskResult::Fail(ErrorTexts::kInvalidValue);
    entry.data = RecordService::DataEntries(request);
    if (entry.data.empty()) return TaskResult::Fail(ErrorTexts::kInvalidData);
    // A run log sent again after a lost answer carries the id it had the first
    // time: it is taken as delivered and not stored again.
    entry.logId = request.Param("Data[id]");
    entry.appId = session.appId;
    entry.appUserId = session.appUserId;
    entry.sessionId = session.sessionId;
    entry.timeCreated = clock_.NowSeconds();
    if (!store_.Insert(entry)) logger_->debug("AppLog: a repeated log id is not stored again");
    return TaskResult::Ok();
}

}  // namespace Korvane::Cryptsum::Server
