#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/LevelSettingsData.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Dropdown.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "framework/web/WebController.h"
#include "records/AppController.h"
#include "records/EventData.h"
#include "records/ScoreboardContent.h"

namespace Korvane::Cryptsum {

// The leaderboard screen. It shows a single board, chosen in a drop-down that
// lists the overall board, every level and every event; it starts on the board
// the player came from. A spinner covers the wait for rows; when no rows come
// back the screen says it is offline and asks again every retryDelay real
// seconds until it gets an answer.
class Scoreboard : public engine::Behaviour {
  public:
    // What the screen opens on, written by other screens for the whole process:
    // the place in the selector (0-based, Survival levels then Adventure levels,
    // see LevelPosition) of the level whose battle loaded last, and the event
    // whose board the events screen asked for; -1 for none.
    static inline std::int32_t CurrentLevelIndex = -1;
    static inline std::int32_t CurrentEventID = -1;

    // Where a level sits among the selector's level options: the shipped Survival
    // levels come first, numbered from 0, and the Adventure levels follow them.
    // A level the tables lack gives `fallback`.
    static std::int32_t LevelPosition(LevelSettingsData::Mode mode, std::int32_t id,
                                      std::int32_t fallback);

    // One option of the location selector and the board it names.
    struct Option {
        std::string text;
        std::string type;  // "All", "Survival", "Adventure" or "Event"
        std::int32_t id = 0;
    };
    // "Overall", each Survival level, each Adventure level, each event + " Event".
    static std::vector<Option> BuildOptions(const std::vector<EventData>& events);
    // The option to open on: levelIndex + 1, or the option of the last listed
    // event whose Id is eventId; kept within the options.
    static int PreselectedOption(const std::vector<EventData>& events, std::int32_t levelIndex,
                                 std::int32_t eventId);
    // Which board three ids select: a positive Survival id wins, then a positive
    // Adventure id, then a positive event id; with none, the overall board.
    struct Choice {
        std::int32_t id = 0;
        std::string type = "All";
        // The server's name of the board ("All", "Survival_3", ...).
        std::string BoardName() const;
    };
    static Choice ChooseBoard(std::int32_t survivalId, std::int32_t adventureId,
                              std::int32_t eventId);

    // The board to show.
    std::int32_t SurvivalId = 0;
    std::int32_t AdventureId = 0;
    std::int32_t EventId = 0;

    engine::Ref<engine::GameObject> loadingGraphic;
    // Shown while no board can be fetched; its text says the screen retries.
    engine::Ref<engine::GameObject> offlineGraphic;
    float retryDelay = 3.0f;

    // The open selector list in the screen's colours (the control opens it in
    // plain ones): its face, the chosen item and the items' text.
    engine::Color listFace{0.16f, 0.14f, 0.21f, 1.0f};
    engine::Color listChosen{0.30f, 0.24f, 0.16f, 1.0f};
    engine::Color listText{0.88f, 0.86f, 0.92f, 1.0f};
    // Canvas units between an item's left edge and its text.
    float listInset = 36.0f;

    std::vector<EventData> eventsList;

    // Found when the screen wakes.
    engine::Ref<engine::Dropdown> _locationSelector;
    engine::Ref<AppController> _appController;
    engine::Ref<ScoreboardContent> _scoreboardContent;
    engine::Ref<Korvane::Selvo::WebController> webController;

    // The selector's value changed: shows the board of the chosen option, once
    // a first board has been shown.
    void ChangeLocation();
    bool IsFetched() const { return _isFetched; }
    bool IsOffline() const { return offline_; }

  protected:
    void Awake() override;
    void Start() override;
    // Left and Right arrows step the selector to the previous or next board.
    void Update() override;
    void LateUpdate() override;

  private:
    engine::Routine EventsList();
    void LoadContent();
    engine::Routine Records();
    engine::Routine PinOwnRow(Choice choice, unsigned generation);
    void SetOffline(bool offline);
    void StyleOpenList();

    bool _isFetched = false;
    bool offline_ = false;
    std::vector<Option> options_;
    // Bumped by every records routine: an older one that wakes late ends
    // without touching the list.
    unsigned generation_ = 0;
    engine::Ref<engine::GameObject> styledList_;
};

}  // namespace Korvane::Cryptsum
