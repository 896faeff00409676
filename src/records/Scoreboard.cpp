/*
 * Lets the player pick a board, fetches it and hands it to the content view. Start asks for the
 * events, LoadContent builds the dropdown's options and starts Records, which repeats its fetch
 * until the flag for that kind of board is set. A later selection goes through ChangeLocation,
 * which turns the dropdown's index back into ids and starts Records again. These routines can
 * overlap; generation_ marks the latest run, and an older one ends at its next check.
 */
#include "records/Scoreboard.h"

#include <algorithm>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "framework/api/APIController.h"
#include "framework/api/ApiQuery.h"
#include "framework/web/Exchange.h"
#include "records/Player.h"

namespace Korvane::Cryptsum {

namespace {

using Json = nlohmann::ordered_json;
using Korvane::Selvo::APIController;
using Korvane::Selvo::ApiQuery;
using Korvane::Selvo::BaseObject;
using Korvane::Selvo::Exchange;
using Korvane::Selvo::ExchangeResult;
using Korvane::Selvo::WebController;

// Has to sort the types in the same way as StartFetch, the overall board being the fallback in
// both. If the two differed, Records would wait on the flag of another kind of board.
const bool* FetchedFlag(const std::string& type) {
    if (type == "Survival") return &AppController::IsSurvivalFetched;
    if (type == "Adventure") return &AppController::IsAdventureFetched;
    if (type == "Event") return &AppController::IsEventFetched;
    return &AppController::IsAllFetched;
}

engine::Routine StartFetch(AppController& app, const Scoreboard::Choice& choice) {
    if (choice.type == "Survival") return app.FetchSurvivalRecords(choice.id);
    if (choice.type == "Adventure") return app.FetchAdventureRecords(choice.id);
    if (choice.type == "Event") return app.FetchEventRecords(choice.id);
    return app.FetchAllRecords();
}

// A board row as the server sends it: the score in "Value", "null" for no country.
LevelRecordData RecordOf(const Json& row) {
    LevelRecordData record;
    record.Set(row);
    if (record.Country == "null") record.Country.clear();
    const auto value = row.is_object() ? row.find("Value") : row.end();
    // A row without a "Value" gets a score of 0.
    record.Score = value == row.end() ? 0 : BaseObject::IntOf(Json(BaseObject::TextOf(*value)));
    return record;
}

}  // namespace

// Counts through the Survival levels and then the Adventure levels, the order BuildOptions uses.
// With 5 Survival levels, the third Adventure level is at 5 + 2 = 7. An id not found in its mode's
// table gives the fallback.
std::int32_t Scoreboard::LevelPosition(LevelSettingsData::Mode mode, std::int32_t id,
                                       std::int32_t fallback) {
    std::int32_t position = 0;
    for (const auto& entry : AppController::SurvivalDict) {
        if (mode == LevelSettingsData::Mode::Survival && entry.first == id) return position;
        ++position;
    }
    for (const auto& entry : AppController::AdventureDict) {
        if (mode == LevelSettingsData::Mode::Adventure && entry.first == id) return position;
        ++position;
    }
    return fallback;
}

// The order is a contract: "Overall" at 0, then Survival, Adventure and events. PreselectedOption
// computes an index from it, and ChangeLocation uses the dropdown's index to look up the same
// list.
std::vector<Scoreboard::Option> Scoreboard::BuildOptions(const std::vector<EventData>& events) {
    std::vector<Option> options;
    options.push_back({"Overall", "All", 0});
    for (const auto& [id, level] : AppController::SurvivalDict)
        options.push_back({level.Name, "Survival", id});
    for (const auto& [id, level] : AppController::AdventureDict)
        options.push_back({level.Name, "Adventure", id});
    for (const EventData& event : events)
        options.push_back({event.Name + " Event", "Event", event.Id});
    return options;
}

// The level index moves up by one for "Overall", so -1 selects that. An event with the given id
// takes precedence over the level: with 8 levels and 2 events, level index 2 gives option 3, and
// the second event gives 1 + 8 + 1 = 10, the last option.
int Scoreboard::PreselectedOption(const std::vector<EventData>& events, std::int32_t levelIndex,
                                  std::int32_t eventId) {
    const int levels =
        static_cast<int>(AppController::SurvivalDict.size() + AppController::AdventureDict.size());
    int option = levelIndex + 1;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].Id == eventId) option = 1 + levels + static_cast<int>(i);
    const int last = levels + static_cast<int>(events.size());
    return std::clamp(option, 0, last);
}

// The first positive id wins, in the order Survival, Adventure, event. Zero and the -1 written by
// ChangeLocation both mean "not chosen", and with no positive id the overall board is taken.
Scoreboard::Choice Scoreboard::ChooseBoard(std::int32_t survivalId, std::int32_t adventureId,
                                           std::int32_t eventId) {
    if (survivalId > 0) return {survivalId, "Survival"};
    if (adventureId > 0) return {adventureId, "Adventure"};
    if (eventId > 0) return {eventId, "Event"};
    return {0, "All"};
}

// The name under which the server is asked for the board, such as "Survival_3"; the overall board
// has no id in its name.
std::string Scoreboard::Choice::BoardName() const {
    return type == "All" ? std::string("All") : fmt::format("{}_{}", type, id);
}

void Scoreboard::Awake() {
    _appController = engine::FindObjectOfType<AppController>();
    if (!_scoreboardContent) _scoreboardContent = engine::FindObjectOfType<ScoreboardContent>();
    if (!_locationSelector) _locationSelector = engine::FindObjectOfType<engine::Dropdown>();
    webController = engine::FindObjectOfType<WebController>();
    if (_locationSelector)
        _locationSelector->onValueChanged().Add(this, [this](int) { ChangeLocation(); });
}

void Scoreboard::Start() {
    if (_scoreboardContent)
        if (const Player* player = engine::FindObjectOfType<Player>())
            _scoreboardContent->ownUsername = player->Username;
    StartCoroutine(EventsList());
}

void Scoreboard::Update() {
    // The arrow keys do nothing until the first board has been shown, as ChangeLocation would
    // ignore the change anyway.
    if (!_isFetched || !_locationSelector || options_.empty()) return;
    int step = 0;
    if (engine::Input::GetKeyDown(engine::KeyCode::RightArrow)) step = 1;
    if (engine::Input::GetKeyDown(engine::KeyCode::LeftArrow)) step = -1;
    const int last = static_cast<int>(options_.size()) - 1;
    // At either end the clamped index equals the current one, so no change is set and the board is
    // not fetched again.
    const int next = std::clamp(_locationSelector->value() + step, 0, last);
    if (step != 0 && next != _locationSelector->value()) _locationSelector->setValue(next);
}

void Scoreboard::LateUpdate() {
    // Compares the open list with the one styled last, so a list is styled once per opening and
    // not on each frame.
    if (_locationSelector && _locationSelector->list() != styledList_.get()) StyleOpenList();
}

void Scoreboard::StyleOpenList() {
    engine::GameObject* list = _locationSelector->list();
    // Remembered before the null check: a closed list is stored as none, and the next one opened
    // counts as new.
    styledList_ = list;
    if (!list) return;
    if (auto* face = list->GetComponent<engine::Image>()) face->setColor(listFace);
    for (size_t c = 0; c < list->childCount(); ++c) {
        engine::GameObject* content = list->child(c);
        for (size_t i = 0; i < content->childCount(); ++i) {
            engine::GameObject* item = content->child(i);
            if (auto* image = item->GetComponent<engine::Image>())
                image->setColor(static_cast<int>(i) == _locationSelector->value() ? listChosen
                                                                                  : listFace);
            for (size_t l = 0; l < item->childCount(); ++l) {
                engine::GameObject* label = item->child(l);
                if (auto* text = label->GetComponent<engine::Text>()) text->setColor(listText);
                if (auto* rect = label->GetComponent<engine::RectTransform>()) {
                    // The size is relative to the anchors: an inset of 10 gives a width of -20,
                    // which leaves 10 free on both sides of a centred label that stretches across
                    // its row.
                    rect->setSizeDelta({-2.0f * listInset, 0.0f});
                    rect->setAnchoredPosition({0.0f, 0.0f});
                }
            }
        }
    }
}

engine::Routine Scoreboard::EventsList() {
    if (!webController) webController = engine::FindObjectOfType<WebController>();
    if (webController) {
        Exchange exchange(webController->Request(transform(), ApiQuery("FetchEvents"), "json", 0,
                                                 "default", true));
        const ExchangeResult& result = co_await exchange;
        // When a renewal is under way this run ends here, before it has added events, and the
        // restarted one fills the list. Going on as well would load the content twice.
        if (result.expired &&
            APIController::RenewAndRestart(*this, [this] { return EventsList(); }))
            co_return;
        // No answer, or no list in it: no events, and the boards still work.
        if (result.response && result.response->json.is_array())
            for (const Json& row : result.response->json)
                eventsList.push_back(EventData::FromRow(row));
    }
    LoadContent();
}

void Scoreboard::LoadContent() {
    // Built once the events are in or have failed to come, because their options follow the levels
    // and the preselected index depends on how many there are.
    options_ = BuildOptions(eventsList);
    const int selected = PreselectedOption(eventsList, CurrentLevelIndex, CurrentEventID);
    if (_locationSelector) {
        _locationSelector->ClearOptions();
        std::vector<std::string> texts;
        for (const Option& option : options_) texts.push_back(option.text);
        _locationSelector->AddOptions(texts);
        // A change raised here is ignored: no board has been shown yet.
        _locationSelector->setValue(selected);
        _locationSelector->RefreshShownValue();
    }
    StartCoroutine(Records());
}

void Scoreboard::ChangeLocation() {
    // Setting the preselected value in LoadContent can raise this too early. Records calls it
    // again after the first board, so that choice is not lost.
    if (!_isFetched) return;
    // Cleared together, since ChooseBoard takes the first positive id: an old Survival id would
    // hide a newly chosen event. For option 0 they stay at -1, which selects the overall board.
    SurvivalId = -1;
    AdventureId = -1;
    EventId = -1;
    const int index = _locationSelector ? _locationSelector->value() : 0;
    if (index > 0 && index < static_cast<int>(options_.size())) {
        const Option& option = options_[static_cast<size_t>(index)];
        if (option.type == "Survival") SurvivalId = option.id;
        if (option.type == "Adventure") AdventureId = option.id;
        if (option.type == "Event") EventId = option.id;
    }
    StartCoroutine(Records());
}

// Shows one of the two graphics, the notice or the loading sign. With false the loading sign comes
// on, so this does not serve to hide both.
void Scoreboard::SetOffline(bool offline) {
    offline_ = offline;
    if (offlineGraphic) offlineGraphic->SetActive(offline);
    if (loadingGraphic) loadingGraphic->SetActive(!offline);
}

engine::Routine Scoreboard::Records() {
    // Makes this the latest run. An older run still waiting sees a different number when it wakes
    // and stops.
    const unsigned generation = ++generation_;
    SetOffline(false);
    if (_scoreboardContent) _scoreboardContent->ClearContent();
    const Choice choice = ChooseBoard(SurvivalId, AdventureId, EventId);
    const bool* fetched = FetchedFlag(choice.type);
    const unsigned* current = &generation_;
    while (true) {
        if (!_appController) _appController = engine::FindObjectOfType<AppController>();
        if (_appController) {
            engine::Coroutine fetch =
                _appController->StartCoroutine(StartFetch(*_appController, choice));
            const engine::Coroutine* running = &fetch;
            // Waits for the rows or for the end of the routine, whichever comes first; a fetch
            // that fails leaves the flag unset, and only its end shows that.
            co_await engine::WaitUntil(
                [running, fetched] { return *fetched || !running->IsRunning(); });
            // A newer run has already cleared the list for its own board; going on would put this
            // board's rows into it.
            if (*current != generation) co_return;
            if (*fetched) break;
        }
        // No board came (no answer, a refusal, or a renewal under way): say so
        // and try again; a renewed fetch that lands meanwhile ends the wait.
        SetOffline(true);
        const float until = engine::Time::realtimeSinceStartup() + retryDelay;
        co_await engine::WaitUntil(
            [until, fetched] { return *fetched || engine::Time::realtimeSinceStartup() >= until; });
        if (*current != generation) co_return;
        if (*fetched) break;
        // Back to the loading sign for the next attempt.
        SetOffline(false);
    }
    offline_ = false;
    // Both graphics are hidden directly, as SetOffline(false) would turn the loading sign on
    // again.
    if (offlineGraphic) offlineGraphic->SetActive(false);
    if (loadingGraphic) loadingGraphic->SetActive(false);
    if (_scoreboardContent) {
        _scoreboardContent->UpdateContent(choice.id, choice.type);
        // An empty board asks for no pinned row, and neither does one whose rows already include
        // the player.
        if (!_scoreboardContent->ShowsOwnRow() && _scoreboardContent->RowCount() > 0)
            StartCoroutine(PinOwnRow(choice, generation));
    }
    // The first run shows the board of the ids set beforehand; the dropdown's choice was ignored
    // until now and is applied here. The flag is set before the call because ChangeLocation
    // returns without it, and it also keeps the second run from doing this again.
    if (!_isFetched) {
        _isFetched = true;
        ChangeLocation();
    }
}

// The player's own row of a board where the rows fetched do not reach them:
// asked of the server by name, shown pinned below the list with its rank.
engine::Routine Scoreboard::PinOwnRow(Choice choice, unsigned generation) {
    // Without a name there is nothing to ask for, and the board stays as it is.
    const Player* player = engine::FindObjectOfType<Player>();
    if (!player || player->Username.empty() || !webController) co_return;
    const std::string query = ApiQuery("FetchRecords")
                                  .Add("Name", choice.BoardName())
                                  .Add("AppUsername", player->Username)
                                  .str();
    Exchange exchange(webController->Request(transform(), query, "json", 0, "default", false));
    const ExchangeResult& result = co_await exchange;
    // The restarted request keeps the old generation, so it is still dropped if another board has
    // been chosen by then.
    if (result.expired && APIController::RenewAndRestart(*this, [this, choice, generation] {
            return PinOwnRow(choice, generation);
        }))
        co_return;
    // Checked after the wait: the row belongs to the board of this generation and must not be
    // pinned under another one.
    if (generation != generation_ || !_scoreboardContent || !result.response) co_return;
    const Json& rows = result.response->json;
    if (!rows.is_array() || rows.empty()) co_return;
    const LevelRecordData own = RecordOf(rows.front());
    // A rank of 0 or less is no place on the board, so nothing is pinned.
    if (own.Rank > 0) _scoreboardContent->ShowPinned(own);
}

}  // namespace Korvane::Cryptsum
