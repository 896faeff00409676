/*
 * Lets players list and join events, and lets an administrator add, change and end them. Whether
 * an event is running is derived by RunStatus from its times and the current second; the list, the
 * join check, the posting rule and EndEvent all depend on that one function. A new or changed
 * event passes Validate before its level is packed into params, from which LevelOf reads it back.
 * The service caches no events and goes to the EventStore on each call.
 */
#include "server/tasks/EventService.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "server/security/Secrets.h"
#include "server/tasks/Clock.h"
#include "server/tasks/ErrorTexts.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr int kEventListMax = 100;

// Accepts a positive decimal number that fills the whole text. from_chars stops at the first
// character it cannot use, so "12x" yields 12 with `end` short of the text's end and is refused;
// empty text, a leading space or plus sign, and overflow are refused too.
std::optional<std::int64_t> ParseId(std::string_view text) {
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return id;
}

}  // namespace

EventService::EventService(Storage& storage, const ServerSettings& settings, const Clock& clock,
                           std::shared_ptr<spdlog::logger> logger)
    : store_(storage.Events()), settings_(settings), clock_(clock), logger_(std::move(logger)) {}

// The start belongs to the event and the end does not: with start 100 and end 200, second 99 is
// Scheduled, 100 and 199 are Running, 200 is Completed. An end of 0 means the event never
// completes.
std::string EventService::RunStatus(const EventRow& event, std::int64_t now) {
    if (now < event.timeStart) return "Scheduled";
    if (event.timeEnd > 0 && now >= event.timeEnd) return "Completed";
    return "Running";
}

std::optional<std::int64_t> EventService::EventIdOfBoard(const std::string& boardName) {
    constexpr std::string_view prefix = "Event_";
    // "Event_12" gives 12, while "Event_", "Event_0" and "Event_12x" give nullopt.
    if (boardName.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return ParseId(std::string_view(boardName).substr(prefix.size()));
}

std::string EventService::RecordRefusal(const std::optional<EventRow>& event, bool member,
                                        std::int64_t now) {
    if (!event) return ErrorTexts::kUnknownEvent;
    if (!member) return ErrorTexts::kNotJoined;
    if (RunStatus(*event, now) != "Running") return ErrorTexts::kEventNotRunning;
    return {};
}

std::string EventService::PageUrl(std::int64_t id) const {
    return settings_.eventsHost + "/Cryptsum/events/?EventId=" + std::to_string(id);
}

TaskResult EventService::FetchEvents(const SessionContext& session) {
    // Read once, so that the whole list is judged at the same second.
    const std::int64_t now = clock_.NowSeconds();
    std::set<std::int64_t> joined;
    if (session.appUserId > 0) joined = store_.JoinedBy(session.appUserId);

    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const EventRow& event : store_.List(kEventListMax)) {
        // With exceptions off, broken JSON parses to a discarded value, which is not an array; one
        // bad row then shows empty Params and does not fail the whole list.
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

    const std::int64_t now = clock_.NowSeconds();
    const std::string code = request.Param("Code");
    std::string refusal;
    // Join is handed the rule as a callback that sees the event's row, and passes its reason back
    // through `refusal`. A Scheduled event may be joined ahead of its start; the end is checked
    // before the code, so a finished event answers the same whatever code is sent.
    const EventStore::Joined joined = store_.Join(
        *id, session.appUserId, now,
        [&](const EventRow& event) -> std::string {
            if (RunStatus(event, now) == "Completed") return ErrorTexts::kEventCompleted;
            if (!event.code.empty() &&
                !Secrets::Equal(Secrets::Hash(event.code), Secrets::Hash(code)))
                return ErrorTexts::kInvalidCode;
            return {};
        },
        refusal);
    if (joined == EventStore::Joined::NoEvent) return TaskResult::Fail(ErrorTexts::kUnknownEvent);
    // Joining twice is a success, so a request repeated after a lost answer does no harm.
    if (joined == EventStore::Joined::AlreadyMember) return TaskResult::Ok();
    if (joined == EventStore::Joined::Refused) {
        if (refusal == ErrorTexts::kInvalidCode)
            logger_->info("SubscribeUserToEvent: wrong code for event {}", *id);
        return TaskResult::Fail(refusal);
    }
    logger_->info("SubscribeUserToEvent: app user {} joined event {}", session.appUserId, *id);
    return TaskResult::Ok();
}

std::string EventService::Validate(const EventRow& event, const std::string& level) {
    if (event.name.empty() || event.name.size() > 200)
        return "the event name must be 1 to 200 bytes";
    if (level.empty() || level.size() > 200) return "the level name must be 1 to 200 bytes";
    if (event.description.size() > 4000) return "the description must be at most 4000 bytes";
    if (event.code.size() > 200) return "the join code must be at most 200 bytes";
    if (event.timeStart <= 0) return "the start must be a positive time";
    // Compared only when an end is set, since 0 stands for an open-ended event as in RunStatus.
    if (event.timeEnd > 0 && event.timeEnd <= event.timeStart)
        return "the end must come after the start";
    return {};
}

namespace {

// A level named Cave becomes ["Cave"], the form LevelOf expects. The replace handler swaps invalid
// UTF-8 for a replacement character, where the default handler would throw.
std::string LevelParams(const std::string& level) {
    nlohmann::ordered_json params = nlohmann::ordered_json::array({level});
    return params.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::int64_t EventService::AddEvent(EventRow event, const std::string& level, std::string& error) {
    error = Validate(event, level);
    if (!error.empty()) return 0;
    event.params = LevelParams(level);
    event.timeCreated = event.timeUpdated = clock_.NowSeconds();
    return store_.Insert(event);
}

std::string EventService::UpdateEvent(EventRow event, const std::string& level) {
    // The row is replaced as a whole, so the caller should start from the stored event: a
    // timeCreated left unset here is not filled in as AddEvent does.
    if (std::string error = Validate(event, level); !error.empty()) return error;
    event.params = LevelParams(level);
    event.timeUpdated = clock_.NowSeconds();
    if (!store_.Update(event)) return "there is no event with the id " + std::to_string(event.id);
    return {};
}

// Works on a freshly read row, so only its end and update time differ from what was stored. Ended
// at 700, an event started at 500 is Completed at once; ended at 500 it gets the end 501 and still
// counts as Running for that second. `event` is left untouched when a reason is returned.
std::string EventService::EndEvent(std::int64_t id, EventRow& event) {
    const std::int64_t now = clock_.NowSeconds();
    std::optional<EventRow> found = store_.Find(id);
    if (!found) return "there is no event with the id " + std::to_string(id);
    const std::string status = RunStatus(*found, now);
    if (status == "Completed") return "the event " + std::to_string(id) + " has already ended";
    if (status == "Scheduled")
        return "the event " + std::to_string(id) +
               " has not started yet; change its times with edit instead";
    // The end must lie after the start; an event started this very second
    // ends one second later.
    found->timeEnd = std::max(now, found->timeStart + 1);
    found->timeUpdated = now;
    store_.Update(*found);
    event = *found;
    return {};
}

std::vector<EventRow> EventService::List() {
    // The largest int stands for no limit, unlike the capped list sent to the game.
    return store_.List(std::numeric_limits<int>::max());
}

std::string EventService::LevelOf(const EventRow& event) {
    nlohmann::json params = nlohmann::json::parse(event.params, nullptr, false);
    if (params.is_array() && !params.empty() && params[0].is_string())
        return params[0].get<std::string>();
    return {};
}

std::optional<EventRow> EventService::Find(std::int64_t id) {
    return store_.Find(id);
}

}  // namespace Korvane::Cryptsum::Server
