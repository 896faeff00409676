/*
 * Fetches the server's events, builds one list entry per row, and serves joining, the details
 * popup and the event's web page. Start and Refresh both launch EventsListRoutine, which numbers
 * its run in generation_, waits for the answer and gives up if a newer run has begun meanwhile. An
 * expired session sends it through APIController's renewal, after which it runs again from its
 * beginning. OpenEventPopup has to come before EventWebPage, because it stores the event id that
 * the page address carries.
 */
#include "events/EventsManager.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "events/EventButton.h"
#include "framework/api/APIController.h"
#include "framework/api/ApiQuery.h"
#include "framework/web/Exchange.h"
#include "services/settings/OpenURL.h"

namespace {

using Json = nlohmann::ordered_json;
using Korvane::Selvo::APIController;
using Korvane::Selvo::ApiQuery;
using Korvane::Selvo::Exchange;
using Korvane::Selvo::ExchangeResult;
using Korvane::Selvo::WebController;

std::string Plural(std::int64_t n, const char* unit) {
    return fmt::format("{} {}{}", n, unit, n == 1 ? "" : "s");
}

// A span of seconds as the player reads it: days above two days, else hours and
// minutes, else minutes.
std::string Span(std::int64_t seconds) {
    // Rounds up to whole minutes, so 61 seconds read "2 min"; a span of 0 stays 0 here and is
    // lifted to "1 min" below.
    const std::int64_t minutes = (seconds + 59) / 60;
    if (minutes < 60) return fmt::format("{} min", std::max<std::int64_t>(minutes, 1));
    const std::int64_t hours = minutes / 60;
    if (hours < 48)
        return minutes % 60 ? fmt::format("{} h {} min", hours, minutes % 60)
                            : fmt::format("{} h", hours);
    // Days round down and the rest is dropped: 71 hours read "2 days".
    return Plural(hours / 24, "day");
}

}  // namespace

void EventsManager::Awake() {
    if (!webController) webController = engine::FindObjectOfType<WebController>();
}

void EventsManager::Start() {
    started_ = true;
    StartCoroutine(EventsListRoutine());
}

void EventsManager::ClearEntries() {
    for (auto& entry : eventsList)
        if (entry) engine::DestroyImmediate(entry->gameObject());
    eventsList.clear();
    // Also removes children that never got into eventsList. Taking the last child each time relies
    // on DestroyImmediate lowering childCount at once; with a deferred destroy the loop would not
    // end.
    if (eventsParent)
        while (eventsParent->childCount() > 0)
            engine::DestroyImmediate(eventsParent->child(eventsParent->childCount() - 1));
}

void EventsManager::Refresh() {
    ClearEntries();
    if (noEventsMessage) noEventsMessage->SetActive(false);
    listed_ = false;
    StartCoroutine(EventsListRoutine());
}

engine::Routine EventsManager::EventsListRoutine() {
    // Taken before the wait and compared after it, so when two fetches overlap only the newest one
    // fills the list.
    const unsigned generation = ++generation_;
    if (!webController) webController = engine::FindObjectOfType<WebController>();
    if (!webController) {
        if (noEventsMessage) noEventsMessage->SetActive(true);
        listed_ = true;
        co_return;
    }
    Exchange exchange(
        webController->Request(transform(), ApiQuery("FetchEvents"), "json", 0, "default", true));
    const ExchangeResult& result = co_await exchange;
    // A later refresh took over.
    if (generation != generation_) co_return;
    if (!result.response) {
        if (noEventsMessage) noEventsMessage->SetActive(true);
        listed_ = true;
        co_return;
    }
    // The restarted run takes a new generation number of its own. With no API controller the call
    // returns false and the refusal is handled below like any other answer, where a body that is
    // not an array adds no entries.
    if (!result.response->isSuccess && result.response->error == "Not Authorized" &&
        APIController::RenewAndRestart(*this, [this] { return EventsListRoutine(); }))
        co_return;
    // Clears only now, after the generation check, so that the old entries and the new ones are
    // swapped without a wait in between.
    ClearEntries();
    const Json& rows = result.response->json;
    if (rows.is_array() && eventsParent && eventTemplate)
        for (const Json& row : rows) {
            EventData eventData = EventData::FromRow(row);
            EventButton* entry = eventTemplate(eventsParent->transform());
            if (!entry) continue;
            entry->Setup(eventData, this);
            eventsList.emplace_back(entry);
        }
    if (noEventsMessage)
        noEventsMessage->SetActive(!eventsParent || eventsParent->childCount() == 0);
    listed_ = true;
}

engine::Routine EventsManager::JoinEventRoutine(std::string code, engine::Ref<EventButton> entry,
                                                std::int32_t eventId) {
    if (!webController) webController = engine::FindObjectOfType<WebController>();
    if (!webController) co_return;
    Exchange exchange(webController->Request(
        transform(), ApiQuery("SubscribeUserToEvent").Add("Code", code).Add("EventId", eventId),
        "json", 0, "default", true));
    const ExchangeResult& result = co_await exchange;
    // The entry is tested after the wait because a Refresh during the request destroys the
    // entries.
    if (!result.response || !entry) co_return;
    if (result.response->isSuccess)
        entry->EventJoined();
    else
        entry->EventJoinedError(result.response->error);
}

std::string EventsManager::FormatTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    // strftime returns 0 when the text does not fit and leaves the buffer unspecified, so the
    // buffer must not be read then.
    if (std::strftime(text, sizeof text, "%b %d, %H:%M %Z", &local) == 0) return {};
    return text;
}

std::string EventsManager::Relative(const std::string& verb, std::int64_t seconds,
                                    std::int64_t now) {
    // With now at 1000 and seconds at 8500, the 7500 seconds make 125 minutes, so the result is
    // "starts in 2 h 5 min". A time equal to now counts as past and reads "started 1 min ago".
    if (seconds > now) return verb + " in " + Span(seconds - now);
    return (verb == "starts" ? std::string("started ") : std::string("ended ")) +
           Span(now - seconds) + " ago";
}

std::string EventsManager::StatusLines(const EventData& eventData, std::int64_t now) {
    std::string lines = "Run Status: " + eventData.RunStatus +
                        "\nStart Time: " + FormatTime(eventData.TimeStart) + " (" +
                        Relative("starts", eventData.TimeStart, now) + ")";
    // An end time of zero or below means the event has no end.
    if (eventData.TimeEnd <= 0)
        lines += "\nEnd Time: Ongoing";
    else
        lines += "\nEnd Time: " + FormatTime(eventData.TimeEnd) + " (" +
                 Relative("ends", eventData.TimeEnd, now) + ")";
    return lines;
}

void EventsManager::OpenEventPopup(const EventData& eventData) {
    if (eventNameText) eventNameText->setText(eventData.Name);
    if (eventDescriptionText) eventDescriptionText->setText(eventData.Description);
    if (eventStatusText) eventStatusText->setText(StatusLines(eventData, Now ? Now() : 0));
    if (eventPopup) eventPopup->SetActive(true);
    currentEventID = eventData.Id;
}

void EventsManager::EventWebPage() {
    std::string host = webHost;
    // Trailing slashes are dropped because the path added below begins with one.
    if (host.empty() && webController) host = webController->baseUrl;
    while (!host.empty() && host.back() == '/') host.pop_back();
    const std::string url = host + "/Cryptsum/events/?EventId=" + std::to_string(currentEventID);
    if (!OpenURL::OpenWebsite(url)) spdlog::warn("the events page {} was not opened", url);
}
