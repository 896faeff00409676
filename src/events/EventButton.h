#pragma once

#include <optional>
#include <string>

#include "content/LevelSettingsData.h"
#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "records/EventData.h"

class EventsManager;

// One entry of the events list: the event's name, its join controls (with or
// without a code), the play button and the board button.
class EventButton : public engine::Behaviour {
  public:
    static constexpr const char* kNeedsNewerVersion =
        "This event needs a newer version of the game";
    // The code field takes at most this many characters.
    static constexpr int kCodeLimit = 64;

    engine::Ref<engine::Text> eventNameText;
    engine::Ref<engine::Text> feedbackText;
    engine::Ref<engine::Text> playButtonText;
    engine::Ref<engine::GameObject> joinButton;
    engine::Ref<engine::GameObject> joinButtonNoCode;
    engine::Ref<engine::GameObject> scoreboardButton;
    engine::Ref<engine::GameObject> codeInputField;
    engine::Ref<engine::Button> playButton;

    EventData data;
    engine::Ref<EventsManager> manager;
    std::optional<std::string> code;

    void Setup(const EventData& eventData, EventsManager* eventsManager);
    void JoinEvent();
    void CodeInserted(const std::string& text);
    void EventJoined();
    void EventJoinedError(const std::string& message);
    // Starts the event's level as an event run; false (with the message in the
    // entry) when this game has no level of that name.
    bool LoadLevel();
    void GoToScoreboard();
    void EventPopup();

    // The last of `levels` named like the event's Params[0]; none when there is
    // no such level or no Params[0].
    Korvane::Cryptsum::LevelSettingsData* FindLevel() const;
};
