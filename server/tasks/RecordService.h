#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/logger.h>

#include "server/ServerSettings.h"
#include "server/storage/RecordRepository.h"
#include "server/tasks/Clock.h"
#include "server/tasks/TaskRequest.h"
#include "server/tasks/TaskResult.h"

struct sqlite3;

namespace Korvane::Cryptsum::Server {

class Database;

/// Records and boards: AppRecord keeps each player's best value per board and
/// answers the player's rank; FetchRecords reads a board in rank order or one
/// player's own records.
class RecordService {
  public:
    RecordService(Database& db, const ServerSettings& settings, const Clock& clock,
                  std::shared_ptr<spdlog::logger> logger);

    /// Takes a task's answer.
    using Reply = std::function<void(TaskResult)>;

    /// Answers on the caller's thread, waiting for the record writer when the
    /// value is higher.
    TaskResult AppRecord(const SessionContext& session, const TaskRequest& request);
    /// The same without waiting: a value that is not higher (or a refusal)
    /// is answered before it returns; a higher one is handed to the writer,
    /// which, once its group is committed, counts the rank on its own
    /// connection and answers from its thread. `reply` is called exactly
    /// once and must not block.
    void AppRecord(const SessionContext& session, const TaskRequest& request, Reply reply);
    TaskResult FetchRecords(const TaskRequest& request);
    /// The first `limit` rows of a board, for the events page.
    std::vector<RecordRow> TopOfBoard(const std::string& name, int limit);

    /// A board or record name: 1 to 64 of A-Z a-z 0-9 _ . -
    static bool ValidName(const std::string& name);
    /// The "Data[key]" parameters of a request as a JSON object text; empty
    /// when there are too many or they are too long.
    static std::string DataEntries(const TaskRequest& request);

  private:
    struct PendingRecord;
    // AppRecord's three steps: the read on a pooled connection (an answer
    // unless the writer is needed), the write in the writer's group, and the
    // answer with the rank after the commit, counted on `db` (the writer's
    // connection) or else on a pooled one.
    std::optional<TaskResult> AppRecordRead(const SessionContext& session,
                                            const TaskRequest& request, PendingRecord& pending);
    static void AppRecordWrite(sqlite3* db, PendingRecord& pending);
    TaskResult AppRecordAnswer(const PendingRecord& pending, const std::string& failure,
                               sqlite3* db = nullptr);

    int ClampLimit(const std::string& text) const;

    Database& db_;
    const ServerSettings& settings_;
    const Clock& clock_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace Korvane::Cryptsum::Server
