#pragma once

#include <memory>

#include <spdlog/logger.h>

#include "server/ServerSettings.h"
#include "server/tasks/AuthService.h"
#include "server/tasks/Clock.h"
#include "server/tasks/EventService.h"
#include "server/tasks/LogService.h"
#include "server/tasks/RecordService.h"
#include "server/tasks/TaskRequest.h"
#include "server/tasks/TaskResult.h"

namespace Korvane::Cryptsum::Server {

class Database;

/// Routes a task to its service. Every task but Authorize needs a live
/// session; without one the answer is "Not Authorized". A failure inside a
/// service becomes the answer "Server Error" and a log line without the
/// request's values.
class TaskDispatcher {
  public:
    /// The services a task's handler reaches.
    struct Services {
        AuthService auth;
        RecordService records;
        EventService events;
        LogService logs;
    };

    TaskDispatcher(Database& db, const ServerSettings& settings, const Clock& clock,
                   std::shared_ptr<spdlog::logger> logger);

    TaskResult Handle(const TaskRequest& request);

    AuthService& Auth() { return services_.auth; }
    EventService& Events() { return services_.events; }
    RecordService& Records() { return services_.records; }

  private:
    TaskResult Route(const TaskRequest& request);

    std::shared_ptr<spdlog::logger> logger_;
    Services services_;
};

}  // namespace Korvane::Cryptsum::Server
