#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "content/LevelSettingsData.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "framework/web/WebController.h"
#include "records/EventData.h"

class EventButton;

// The events screen: lists the server's events (one EventButton per event),
// shows an event's details in a popup, opens its web page, and joins events.
// The list is fetched when the manager starts and again on Refresh (the tab
// opened again, the refresh button).
class EventsManager : public engine::Behaviour {
  public:
    // The level settings among which an event's level (its Params[0]) is chosen.
    std::vector<Korvane::Cryptsum::LevelSettingsData*> levels;
    engine::Ref<engine::GameObject> eventsParent;
    // The event entry template: makes one entry's controls under the parent and
    // returns its EventButton (not yet set up).
    std::function<EventButton*(engine::Transform* parent)> eventTemplate;
    engine::Ref<engine::GameObject> eventPopup;
    engine::Ref<engine::GameObject> noEventsMessage;
    engine::Ref<engine::Text> eventNameText;
    engine::Ref<engine::Text> eventDescriptionText;
    engine::Ref<engine::Text> eventStatusText;
    // The host of the events web page; the issuer's baseUrl when empty.
    std::string webHost;

    std::vector<engine::Ref<EventButton>> eventsList;
    engine::Ref<Korvane::Selvo::WebController> webController;
    std::int32_t currentEventID = 0;

    // Seconds since 1970 now, for the "starts in" / "ends in" notes; the wall
    // clock unless a test sets it.
    static inline std::function<std::int64_t()> Now = [] {
        return static_cast<std::int64_t>(std::time(nullptr));
    };

    void OpenEventPopup(const EventData& eventData);
    void EventWebPage();
    // Drops the entries and fetches the list again.
    void Refresh();
    // Joins the event with the code (empty for none) on behalf of the entry.
    engine::Routine JoinEventRoutine(std::string code, engine::Ref<EventButton> entry,
                                     std::int32_t eventId);

    // The events list has been handled (or found unreachable) at least once
    // since the last Refresh.
    bool IsListed() const { return listed_; }
    // Start has run (the list was asked for once already).
    bool HasStarted() const { return started_; }

    // "Mon dd, HH:MM ZONE" in the device's local time zone.
    static std::string FormatTime(std::int64_t seconds);
    // "starts in 2 h 5 min", "ends in 3 days", "ended 4 min ago"; `verb` is
    // "starts" or "ends".
    static std::string Relative(const std::string& verb, std::int64_t seconds, std::int64_t now);
    // The three status lines of the popup.
    static std::string StatusLines(const EventData& eventData, std::int64_t now);

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Routine EventsListRoutine();
    void ClearEntries();
    bool listed_ = false;
    bool started_ = false;
    unsigned generation_ = 0;
};
