#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/logger.h>

#include "server/ServerSettings.h"
#include "server/storage/RecordRepository.h"
#include "server/tasks/Clock.h"
#include "server/tasks/TaskRequest.h"
#include "server/tasks/TaskResult.h"

namespace Korvane::Cryptsum::Server {

class Database;

/// Records and boards: AppRecord keeps each player's best value per board and
/// answers the player's rank; FetchRecords reads a board in rank order or one
/// player's own records.
class RecordService {
  public:
    RecordService(Database& db, const ServerSettings& settings, const Clock& clock,
                  std::shared_ptr<spdlog::logger> logger);

    TaskResult AppRecord(const SessionContext& session, const TaskRequest& request);
    TaskResult FetchRecords(const TaskRequest& request);
    /// The first `limit` rows of a board, for the events page.
    std::vector<RecordRow> TopOfBoard(const std::string& name, int limit);

    /// A board or record name: 1 to 64 of A-Z a-z 0-9 _ . -
    static bool ValidName(const std::string& name);
    /// The "Data[key]" parameters of a request as a JSON object text; empty
    /// when there are too many or they are too long.
    static std::string DataEntries(const TaskRequest& request);

  private:
    int ClampLimit(const std::string& text) const;

    Database& db_;
    const ServerSettings& settings_;
    const Clock& clock_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace Korvane::Cryptsum::Server
