#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/logger.h>

#include "server/ServerSettings.h"
#include "server/storage/EventRepository.h"
#include "server/storage/Storage.h"
#include "server/tasks/Clock.h"
#include "server/tasks/TaskRequest.h"
#include "server/tasks/TaskResult.h"

namespace Korvane::Cryptsum::Server {

/// Events: the list the game shows, joining with a code, the rule for posting
/// to an event's board, and creating events from the admin command line.
class EventService {
  public:
    EventService(Storage& storage, const ServerSettings& settings, const Clock& clock,
                 std::shared_ptr<spdlog::logger> logger);

    /// "Scheduled" before the start, "Completed" from the end on, else "Running".
    static std::string RunStatus(const EventRow& event, std::int64_t now);
    /// The text sent in "Code" for an event that needs a join code; the code
    /// itself never leaves the server.
    static constexpr const char* kCodeMarker = "required";
    /// Board names of events are "Event_" + id.
    static std::optional<std::int64_t> EventIdOfBoard(const std::string& boardName);
    /// Empty when a player may post a record to the event's board now: the
    /// event exists, the player is a member, and it runs.
    static std::string RecordRefusal(const std::optional<EventRow>& event, bool member,
                                     std::int64_t now);

    TaskResult FetchEvents(const SessionContext& session);
    TaskResult SubscribeUserToEvent(const SessionContext& session, const TaskRequest& request);

    /// Validates and stores a new event; returns its id, or 0 with `error` set.
    std::int64_t AddEvent(EventRow event, const std::string& level, std::string& error);
    /// Validates and stores the changed event `event.id` (every field as
    /// given; `level` replaces the params). Empty on success, else why not.
    std::string UpdateEvent(EventRow event, const std::string& level);
    /// Ends a running event now; `event` receives it as stored. Empty on
    /// success, else why not (no such id, not started, already over).
    std::string EndEvent(std::int64_t id, EventRow& event);
    std::optional<EventRow> Find(std::int64_t id);
    /// Every event, newest start first.
    std::vector<EventRow> List();
    /// The level an event is played on: the first element of its params.
    static std::string LevelOf(const EventRow& event);
    /// The address of the event's web page.
    std::string PageUrl(std::int64_t id) const;

  private:
    static std::string Validate(const EventRow& event, const std::string& level);
    EventStore& store_;
    const ServerSettings& settings_;
    const Clock& clock_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace Korvane::Cryptsum::Server
