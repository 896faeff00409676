#pragma once

#include <memory>

#include <spdlog/logger.h>

#include "server/tasks/Clock.h"
#include "server/tasks/TaskRequest.h"
#include "server/tasks/TaskResult.h"

namespace Korvane::Cryptsum::Server {

class Storage;
class LogStore;

/// AppLog: stores the game's analytics entries (run starts, wins and the like),
/// one per id (Data[id]) and app: a repeated id is answered as a success and
/// stores nothing.
class LogService {
  public:
    LogService(Storage& storage, const Clock& clock, std::shared_ptr<spdlog::logger> logger);

    TaskResult AppLog(const SessionContext& session, const TaskRequest& request);

  private:
    LogStore& store_;
    const Clock& clock_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace Korvane::Cryptsum::Server
