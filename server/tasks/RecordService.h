#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/logger.h>

#include "server/ServerSettings.h"
#include "server/storage/Storage.h"
#include "server/tasks/Clock.h"
#include "server/tasks/TaskRequest.h"
#include "server/tasks/TaskResult.h"

namespace Korvane::Cryptsum::Server {

/// Records and boards: AppRecord keeps each player's best value per board and
/// answers the player's rank; FetchRecords reads a board in rank order or one
/// player's own records.
class RecordService {
  public:
    RecordService(Storage& storage, const ServerSettings& settings, const Clock& clock,
                  std::shared_ptr<spdlog::logger> logger);

    /// Takes a task's answer.
    using Reply = std::function<void(TaskResult)>;

    /// Answers on the caller's thread, waiting for the write when the value
    /// is higher.
    TaskResult AppRecord(const SessionContext& session, const TaskRequest& request);
    /// The same without waiting: a value that is not higher (or a refusal)
    /// is answered before it returns; a higher one may be answered from
    /// another thread once it is durable (on SQLite, the record writer's,
    /// after its group commit). `reply` is called exactly once and must not
    /// block.
    /// `known`: the record as read with the session, if it was.
    void AppRecord(const SessionContext& session, const TaskRequest& request, Reply reply,
                   KnownRecord known = {});
    /// AppRecord without the session resolved, for a thread that must not
    /// block: the store checks the session with the write (see
    /// RecordStore::KeepHigherInSession) and `reply` is called once the
    /// write is durable. No when the store cannot, or the request would be
    /// refused before any storage (then the ordinary way answers it, in the
    /// same order of checks); Busy when the writer's queue is full. In both
    /// cases `reply` is not called.
    Queued AppRecordInSession(const TaskRequest& request, const SessionRules& rules, Reply reply);
    TaskResult FetchRecords(const TaskRequest& request);
    /// The first `limit` rows of a board, for the events page.
    std::vector<RecordRow> TopOfBoard(const std::string& name, int limit);

    /// A board or record name: 1 to 64 of A-Z a-z 0-9 _ . -
    static bool ValidName(const std::string& name);
    /// The "Data[key]" parameters of a request as a JSON object text; empty
    /// when there are too many or they are too long.
    static std::string DataEntries(const TaskRequest& request);

  private:
    // The checks before any storage: an answer when the request is refused,
    // else nullopt with `write` filled in.
    std::optional<TaskResult> PrepareWrite(const SessionContext& session,
                                           const TaskRequest& request, RecordWrite& write);
    // The checks of the request alone (name, value, data, event board).
    std::optional<TaskResult> CheckRequest(const TaskRequest& request, RecordWrite& write);
    TaskResult Answer(const RecordOutcome& outcome);

    int ClampLimit(const std::string& text) const;

    RecordStore& store_;
    const ServerSettings& settings_;
    const Clock& clock_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace Korvane::Cryptsum::Server
