#pragma once

#include <atomic>
#include <memory>

#include <spdlog/logger.h>

#include "server/ServerSettings.h"
#include "server/push/PushService.h"
#include "server/tasks/AuthService.h"
#include "server/tasks/Clock.h"
#include "server/tasks/EventService.h"
#include "server/tasks/LogService.h"
#include "server/tasks/RecordService.h"
#include "server/tasks/TaskRequest.h"
#include "server/tasks/TaskResult.h"

namespace Korvane::Cryptsum::Server {

class Storage;

/// Routes a task to its service. Every task but Authorize needs a live
/// session; without one the answer is "Not Authorized". A failure inside a
/// service becomes the answer "Server Error" and a log line without the
/// request's values. Once the storage says it is no longer intact (a SQLite
/// file removed or replaced under the server), every task is answered
/// "Server Error" (503): what it wrote would be lost.
class TaskDispatcher {
  public:
    /// The services a task's handler reaches.
    struct Services {
        AuthService auth;
        RecordService records;
        EventService events;
        LogService logs;
        PushService push;
    };

    TaskDispatcher(Storage& storage, const ServerSettings& settings, const Clock& clock,
                   std::shared_ptr<spdlog::logger> logger);

    TaskResult Handle(const TaskRequest& request);
    /// Whether this instance can serve: empty after one trivial round trip
    /// to the database, else why not. Touches no session.
    std::string Health();
    /// The same, answered through `reply` (exactly once): a task that waits
    /// for a record write does not hold the calling thread meanwhile; the
    /// storage answers it once the write is durable (on SQLite from the
    /// record writer's thread after its group commit). Every other task is
    /// answered before this returns.
    void Handle(const TaskRequest& request, RecordService::Reply reply);

    /// For a thread that must not block: an AppRecord handed to the
    /// storage with its session unchecked (RecordStore::KeepHigherInSession),
    /// answered through `reply` once durable. No (and `reply` not called)
    /// for every other task, or when the storage cannot take it so: then
    /// Handle answers it as ever. Busy when the writer's queue is full.
    Queued HandleInWriter(const TaskRequest& request, RecordService::Reply reply);

    AuthService& Auth() { return services_.auth; }
    EventService& Events() { return services_.events; }
    RecordService& Records() { return services_.records; }
    PushService& Push() { return services_.push; }

  private:
    TaskResult Route(const TaskRequest& request);
    // The answer once the storage is no longer intact; logs it the first time.
    TaskResult Lost();

    Storage& storage_;
    std::shared_ptr<spdlog::logger> logger_;
    std::atomic<bool> reportedLost_{false};
    Services services_;
};

}  // namespace Korvane::Cryptsum::Server
