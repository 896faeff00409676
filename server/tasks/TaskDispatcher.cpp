/*
 * Looks a task up by name and runs the matching service method, turning exceptions into answers
 * instead of letting them escape. The blocking Handle does this for every task by way of Route.
 * The two reply-taking paths treat only AppRecord differently, so that a thread need not wait for
 * its write: HandleInWriter may decline, and its caller then goes on to Handle. Both Handle forms
 * look at the storage before doing any work, while HandleInWriter looks only after a write has
 * failed. The flag behind Lost is shared by all three paths.
 */
#include "server/tasks/TaskDispatcher.h"

#include <array>
#include <string_view>

#include "server/storage/Storage.h"
#include "server/tasks/ErrorTexts.h"

namespace Korvane::Cryptsum::Server {

namespace {

/// How a task is served once its session (if it needs one) is known.
using Handler = TaskResult (*)(TaskDispatcher::Services&, const SessionContext*,
                               const TaskRequest&);

// One row of the table. Handlers are captureless lambdas, which convert to plain function
// pointers, so the whole table can be constexpr.
struct TaskEntry {
    std::string_view name;
    // Guards the handler's pointer: Route passes null when this is false, so a handler that
    // dereferences its SessionContext must have true here.
    bool needsSession;
    // The array size must match the rows. A larger size would add an entry with an empty name, no
    // session check and a null handler, which an empty task name would then match.
    Handler handler;
};

// Every task the server knows, in one place. Only Authorize runs without a
// live session.
constexpr std::array<TaskEntry, 12> kTasks = {{
    {"Authorize", false,
     [](TaskDispatcher::Services& s, const SessionContext*, const TaskRequest& r) {
         return s.auth.Authorize(r);
     }},
    {"CreateAppUser", true,
     [](TaskDispatcher::Services& s, const SessionContext* c, const TaskRequest&) {
         return s.auth.CreateAppUser(*c);
     }},
    {"ChangeUsername", true,
     [](TaskDispatcher::Services& s, const SessionContext* c, const TaskRequest& r) {
         return s.auth.ChangeUsername(*c, r);
     }},
    {"GenerateNames", true,
     [](TaskDispatcher::Services& s, const SessionContext*, const TaskRequest& r) {
         return s.auth.GenerateNames(r);
     }},
    {"AppRecord", true,
     [](TaskDispatcher::Services& s, const SessionContext* c, const TaskRequest& r) {
         return s.records.AppRecord(*c, r);
     }},
    {"AppLog", true,
     [](TaskDispatcher::Services& s, const SessionContext* c, const TaskRequest& r) {
         return s.logs.AppLog(*c, r);
     }},
    {"FetchRecords", true,
     [](TaskDispatcher::Services& s, const SessionContext*, const TaskRequest& r) {
         return s.records.FetchRecords(r);
     }},
    {"FetchEvents", true,
     [](TaskDispatcher::Services& s, const SessionContext* c, const TaskRequest&) {
         return s.events.FetchEvents(*c);
     }},
    {"SubscribeUserToEvent", true,
     [](TaskDispatcher::Services& s, const SessionContext* c, const TaskRequest& r) {
         return s.events.SubscribeUserToEvent(*c, r);
     }},
    {"RegisterPushDevice", true,
     [](TaskDispatcher::Services& s, const SessionContext* c, const TaskRequest& r) {
         return s.push.RegisterPushDevice(*c, r);
     }},
    {"SubscribePushTopic", true,
     [](TaskDispatcher::Services& s, const SessionContext*, const TaskRequest& r) {
         return s.push.SubscribePushTopic(r);
     }},
    {"FetchPushMessages", true,
     [](TaskDispatcher::Services& s, const SessionContext*, const TaskRequest& r) {
         return s.push.FetchPushMessages(r);
     }},
}};

}  // namespace

// The logger is copied, not moved, because each service takes its own share after logger_ is set.
TaskDispatcher::TaskDispatcher(Storage& storage, const ServerSettings& settings, const Clock& clock,
                               std::shared_ptr<spdlog::logger> logger)
    : storage_(storage),
      logger_(logger),
      services_{AuthService(storage, settings, clock, logger),
                RecordService(storage, settings, clock, logger),
                EventService(storage, settings, clock, logger), LogService(storage, clock, logger),
                PushService(storage, clock, logger)} {}

// Passes on what Ping returns and turns an exception into its text, so the caller handles one
// string either way.
std::string TaskDispatcher::Health() {
    try {
        return storage_.Ping();
    } catch (const std::exception& e) {
        return e.what();
    }
}

TaskResult TaskDispatcher::Lost() {
    // exchange returns the old value in one atomic step, so when several threads get here together
    // only the first sees false and logs.
    if (!reportedLost_.exchange(true))
        logger_->critical(
            "the database file was removed or replaced while serving: every request is "
            "refused from now on; restart the server on the right file");
    TaskResult refused = TaskResult::Fail(ErrorTexts::kServerError);
    // Fail leaves the HTTP status at 200, so 503 has to be set by hand.
    refused.httpStatus = 503;
    return refused;
}

TaskResult TaskDispatcher::Handle(const TaskRequest& request) {
    // Checked before routing, so a lost database gives the same 503 even for an unknown task or a
    // missing session.
    if (!storage_.Intact()) return Lost();
    try {
        return Route(request);
    } catch (const std::exception& e) {
        // The exception text goes to the log only; the client gets the general error.
        logger_->error("task {} failed: {}", request.task, e.what());
        return TaskResult::Fail(ErrorTexts::kServerError);
    }
}

void TaskDispatcher::Handle(const TaskRequest& request, RecordService::Reply reply) {
    // Other tasks, and a storage that is gone, take the blocking Handle, which checks Intact again
    // and builds the Lost answer itself.
    if (request.task != "AppRecord" || !storage_.Intact()) return reply(Handle(request));
    try {
        // The record is read with the session where the storage can.
        const std::string board = request.Param("Name");
        // Filled by ResolveSession and handed on to AppRecord. An invalid board name is passed as
        // an empty string, and AppRecord still sees the original name in the request.
        KnownRecord known;
        std::optional<SessionContext> session = services_.auth.ResolveSession(
            request.sessionToken, RecordService::ValidName(board) ? board : std::string(), &known);
        if (!session) return reply(TaskResult::Fail(ErrorTexts::kNotAuthorized));
        // reply is copied here because the catch below may still have to call it.
        services_.records.AppRecord(*session, request, reply, std::move(known));
    } catch (const std::exception& e) {
        logger_->error("task {} failed: {}", request.task, e.what());
        reply(TaskResult::Fail(ErrorTexts::kServerError));
    }
}

Queued TaskDispatcher::HandleInWriter(const TaskRequest& request, RecordService::Reply reply) {
    // Both tests need no storage, which suits a thread that must not block.
    if (request.task != "AppRecord" || !AuthService::PlausibleToken(request.sessionToken))
        return Queued::No;
    try {
        // The store checks that its file is still there with the write (off
        // this thread); a failed write is refused as every request is once
        // the file is gone.
        return services_.records.AppRecordInSession(
            request, services_.auth.Rules(), [this, reply = std::move(reply)](TaskResult result) {
                // Runs when the result arrives, possibly on another thread, and uses this, so the
                // dispatcher must outlive every queued write.
                if (!result.success && !storage_.Intact()) return reply(Lost());
                reply(std::move(result));
            });
    } catch (const std::exception& e) {
        logger_->error("task {} failed: {}", request.task, e.what());
        // Answers through the return value and not through reply, which was moved into the
        // callback above; the caller needs its own copy to go on with Handle.
        return Queued::No;
    }
}

TaskResult TaskDispatcher::Route(const TaskRequest& request) {
    // Exact, case-sensitive match: "apprecord" does not find "AppRecord".
    const auto entry = std::find_if(kTasks.begin(), kTasks.end(),
                                    [&](const TaskEntry& e) { return e.name == request.task; });
    if (entry == kTasks.end()) return TaskResult::Fail(ErrorTexts::kUnknownTask);
    if (!entry->needsSession) return entry->handler(services_, nullptr, request);

    std::optional<SessionContext> session = services_.auth.ResolveSession(request.sessionToken);
    if (!session) return TaskResult::Fail(ErrorTexts::kNotAuthorized);
    // The pointer refers to a local, so a handler may use the session only until it returns.
    return entry->handler(services_, &*session, request);
}

}  // namespace Korvane::Cryptsum::Server
