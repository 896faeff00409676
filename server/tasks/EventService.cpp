#include "server/tasks/EventService.h"

#include <charconv>

#include "server/security/Secrets.h"
#include "server/storage/Database.h"
#include "server/storage/Transaction.h"
#include "server/tasks/Clock.h"
#include "server/tasks/ErrorTexts.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr int kEventListMax = 100;

std::optional<std::int64_t> ParseId(std::string_view text) {
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return id;
}

}  // namespace

EventService::EventService(Database& db, const ServerSettings& settings, const Clock& clock,
                           std::shared_ptr<spdlog::logger> logger)
    : db_(db), settings_(settings), clock_(clock), logger_(std::move(logger)) {}

std::string EventService::RunStatus(const EventRow& event, std::int64_t now) {
    if (now < event.timeStart) return "Scheduled";
    if (event.timeEnd > 0 && now >= event.timeEnd) return "Completed";
    return "Running";
}

std::optional<std::int64_t> EventService::EventIdOfBoard(const std::string& boardName) {
    constexpr std::string_view prefix = "Event_";
    if (boardName.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return ParseId(std::string_view(boardName).substr(prefix.size()));
}

std::string EventService::CheckEventRecord(sqlite3* db, std::int64_t eventId,
                                           std::int64_t appUserId, std::int64_t now) {
    EventRepository events(db);
    std::optional<EventRow> event = events.Find(eventId);
    if (!event) return ErrorTexts::kUnknownEvent;
    if (!events.IsMember(eventId, appUserId)) return ErrorTexts::kNotJoined;
    if (RunStatus(*event, now) != "Running") return ErrorTexts::kEventNotRunning;
    return {};
}

std::string EventService::PageUrl(std::int64_t id) const {
    return settings_.eventsHost + "/Cryptsum/events/?EventId=" + std::to_string(id);
}

TaskResult EventService::FetchEvents(const SessionContext& session) {
    Database::Lease lease = db_.Acquire();
    EventRepository events(lease.Get());
    const std::int64_t now = clock_.NowSeconds();
    std::set<std::int64_t> joined;
    if (session.appUserId > 0) joined = events.JoinedBy(session.appUserId);

    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const EventRow& event : events.List(kEventListMax)) {
        nlohmann::ordered_json params = nlohmann::ordered_json::parse(event.params, nullptr, false);
        if (!params.is_array()) params = nlohmann::ordered_json::array();
        rows.push_back({{"Id", event.id},
                        {"Name", event.name},
                        {"Description", event.description},
                        {"Code", event.code.empty() ? "" : kCodeMarker},
                        {"TimeCreated", event.timeCreated},
                        {"TimeUpdated", event.timeUpdated},
                        {"TimeStart", event.timeStart},
                        {"TimeEnd", event.timeEnd},
                        {"Params", params},
                        {"RunStatus", RunStatus(event, now)},
                        {"JoinStatus", joined.count(event.id) > 0 ? "Y" : "N"},
                        {"Url", PageUrl(event.id)}});
    }
    return TaskResult::Ok(rows);
}

TaskResult EventService::SubscribeUserToEvent(const SessionContext& session,
                                              const TaskRequest& request) {
    if (session.appUserId == 0) return TaskResult::Fail(ErrorTexts::kNoAppUser);
    std::optional<std::int64_t> id = ParseId(request.Param("EventId"));
    if (!id) return TaskResult::Fail(ErrorTexts::kUnknownEvent);

    Database::Lease lease = db_.Acquire();
    Transaction tx(lease.Get());
    EventRepository events(lease.Get());
    std::optional<EventRow> event = events.Find(*id);
    if (!event) return TaskResult::Fail(ErrorTexts::kUnknownEvent);
    if (events.IsMember(*id, session.appUserId)) return TaskResult::Ok();
    const std::int64_t now = clock_.NowSeconds();
    if (RunStatus(*event, now) == "Completed") return TaskResult::Fail(ErrorTexts::kEventCompleted);
    if (!event->code.empty() &&
        !Secrets::Equal(Secrets::Hash(event->code), Secrets::Hash(request.Param("Code")))) {
        logger_->info("SubscribeUserToEvent: wrong code for event {}", *id);
        return TaskResult::Fail(ErrorTexts::kInvalidCode);
    }
    events.AddMember(*id, session.appUserId, now);
    tx.Commit();
    logger_->info("SubscribeUserToEvent: app user {} joined event {}", session.appUserId, *id);
    return TaskResult::Ok();
}

std::int64_t EventService::AddEvent(EventRow event, const std::string& level, std::string& error) {
    if (event.name.empty() || event.name.size() > 200) {
        error = "the event name must be 1 to 200 bytes";
        return 0;
    }
    if (level.empty() || level.size() > 200) {
        error = "the level name must be 1 to 200 bytes";
        return 0;
    }
    if (event.description.size() > 4000) {
        error = "the description must be at most 4000 bytes";
        return 0;
    }
    if (event.code.size() > 200) {
        error = "the join code must be at most 200 bytes";
        return 0;
    }
    if (event.timeStart <= 0 || (event.timeEnd > 0 && event.timeEnd <= event.timeStart)) {
        error = "the start must be a positive time and the end (when given) after it";
        return 0;
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::array({level});
    event.params = params.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    event.timeCreated = event.timeUpdated = clock_.NowSeconds();
    Database::Lease lease = db_.Acquire();
    return EventRepository(lease.Get()).Insert(event);
}

std::optional<EventRow> EventService::Find(std::int64_t id) {
    Database::Lease lease = db_.Acquire();
    return EventRepository(lease.Get()).Find(id);
}

}  // namespace Korvane::Cryptsum::Server
