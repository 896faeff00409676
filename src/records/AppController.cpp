/*
 * Loads the rank and level tables and fetches leaderboards into class-wide maps. Start registers
 * the templates, finds the helper objects, loads the tables and then starts Initialize, which
 * waits for the tables and the API session before it names the player. The four public fetch
 * methods run FetchBoard, which lowers the kind's flag, asks the server, stores the rows by
 * position, updates the player's rank and raises the flag at the end. Tables, boards and flags are
 * shared between controllers, while texts and object references belong to one.
 */
#include "records/AppController.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "content/GameData.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "framework/api/ApiQuery.h"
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

// The records of a shipped table in document order: the elements of an array,
// or the member values of an object. A text that is no JSON gives none (logged).
std::vector<Json> TableRecords(const std::string& text, const char* table) {
    std::vector<Json> records;
    // With exceptions switched off, the parser reports bad text through a discarded value, which
    // is checked next.
    Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        spdlog::error("{}: the shipped table is not JSON", table);
        return records;
    }
    if (!document.is_array() && !document.is_object()) {
        spdlog::error("{}: the shipped table is neither a list nor an object", table);
        return records;
    }
    for (const Json& record : document) records.push_back(record);
    return records;
}

// Adds each record under its Id; a repeated id keeps the first record (logged).
template <class Record, class Map>
void FillTable(const std::string& text, const char* table, Map& map) {
    for (const Json& element : TableRecords(text, table)) {
        Record record;
        record.Set(element);
        if (!map.emplace(record.Id, record))
            spdlog::error("{}: id {} appears twice; the first record is kept", table, record.Id);
    }
}

}  // namespace

// The pointer leads into TemplateRegistry, so it must not be kept across a Start or
// ResetClassState, which replace or empty the registry.
const engine::Prefab* AppController::FindTemplate(const std::string& name) {
    auto it = TemplateRegistry.find(name);
    return it == TemplateRegistry.end() ? nullptr : &it->second;
}

PlayerRankData AppController::FindRank(std::int32_t rankId) {
    auto it = PlayerRankDict.find(rankId);
    return it == PlayerRankDict.end() ? PlayerRankData{} : it->second;
}

void AppController::ResetClassState() {
    IsLoaded = false;
    IsInitialized = false;
    IsSurvivalFetched = false;
    IsAdventureFetched = false;
    IsAllFetched = false;
    IsEventFetched = false;
    PlayerRankDict.clear();
    SurvivalDict.clear();
    AdventureDict.clear();
    SurvivalRecordDict.clear();
    AdventureRecordDict.clear();
    AllRecordDict.clear();
    EventRecordDict.clear();
    TemplateRegistry.clear();
}

void AppController::Awake() {
    BaseMonoController::Awake();
}

void AppController::Start() {
    TemplateRegistry = Templates{};
    if (_performanceDisplay) TemplateRegistry["performanceDisplay"] = *_performanceDisplay;
    if (_scoreboardEntry) TemplateRegistry["scoreboardEntry"] = *_scoreboardEntry;

    _webController = GetComponent<WebController>();
    if (!_webController) _webController = engine::FindObjectOfType<WebController>();
    _apiController = GetComponent<APIController>();
    if (!_apiController) _apiController = engine::FindObjectOfType<APIController>();
    _player = engine::FindObjectOfType<Player>();

    LoadData();
    StartCoroutine(Initialize());
}

void AppController::LoadData() {
    // The flag is class-wide, so a later controller keeps the tables already filled, even if its
    // own texts differ.
    if (IsLoaded) return;
    if (const GameData* shared = GameData::Shared()) {
        if (_playerRankData.empty()) _playerRankData = shared->RankNamesText();
        if (_survivalData.empty()) _survivalData = shared->SurvivalLevelsText();
        if (_adventureData.empty()) _adventureData = shared->AdventureLevelsText();
    }
    FillTable<PlayerRankData>(_playerRankData, "rank names", PlayerRankDict);
    FillTable<LevelData>(_survivalData, "Survival levels", SurvivalDict);
    FillTable<LevelData>(_adventureData, "Adventure levels", AdventureDict);
    // Raised even when a text could not be read, so Initialize is not held up; that table then
    // stays empty.
    IsLoaded = true;
}

Player* AppController::FindPlayer() {
    // Searches again as long as no player is held, so a profile that appears after Start is still
    // found.
    if (!_player) _player = engine::FindObjectOfType<Player>();
    return _player.get();
}

engine::Routine AppController::Initialize() {
    if (IsInitialized) co_return;
    co_await engine::WaitUntil([] { return IsLoaded; });
    co_await engine::WaitUntil([] { return APIController::IsAppSessionInitialized; });
    if (!_apiController) _apiController = engine::FindObjectOfType<APIController>();
    if (Player* player = FindPlayer(); player && _apiController)
        player->Username = _apiController->username;
    // Also set when no player or client was found, so whoever waits for it can go on.
    IsInitialized = true;
}

engine::Routine AppController::FetchSurvivalRecords(std::int32_t survivalId) {
    return FetchBoard(Kind::Survival, survivalId);
}

engine::Routine AppController::FetchAdventureRecords(std::int32_t adventureId) {
    return FetchBoard(Kind::Adventure, adventureId);
}

engine::Routine AppController::FetchAllRecords() {
    return FetchBoard(Kind::All, 0);
}

engine::Routine AppController::FetchEventRecords(std::int32_t eventId) {
    return FetchBoard(Kind::Event, eventId);
}

engine::Routine AppController::FetchBoard(Kind kind, std::int32_t id) {
    // Both pointers lead to class-wide members, so they stay valid while the routine is suspended.
    // The All kind has a single board, so boards stays null for it.
    bool* fetched = nullptr;
    Boards* boards = nullptr;
    std::string name;
    switch (kind) {
        case Kind::Survival:
            fetched = &IsSurvivalFetched;
            boards = &SurvivalRecordDict;
            name = fmt::format("Survival_{}", id);
            break;
        case Kind::Adventure:
            fetched = &IsAdventureFetched;
            boards = &AdventureRecordDict;
            name = fmt::format("Adventure_{}", id);
            break;
        case Kind::All:
            fetched = &IsAllFetched;
            name = "All";
            break;
        case Kind::Event:
            fetched = &IsEventFetched;
            boards = &EventRecordDict;
            name = fmt::format("Event_{}", id);
            break;
    }
    *fetched = false;

    // The flag is already down here, and an exit without stored rows leaves it down.
    if (!_webController) _webController = engine::FindObjectOfType<WebController>();
    if (!_webController) {
        spdlog::error("AppController: no WebController to fetch the board {}", name);
        co_return;
    }
    Exchange exchange(_webController->Request(
        transform(), ApiQuery("FetchRecords").Add("Name", name), "json", 0, "default", true));
    const ExchangeResult& result = co_await exchange;

    // An expired session is renewed and a new run fetches the same board; this run stops without
    // touching the board or the flag.
    if (result.expired) {
        APIController::RenewAndRestart(*this, [this, kind, id] { return FetchBoard(kind, id); });
        co_return;
    }
    const auto& response = result.response;
    if (!response) co_return;

    // The board is looked up only after the wait, because other fetches may have added boards to
    // the same map in the meantime. A new id gets an empty board here, even if the reply turns out
    // to be no list.
    Board* board = boards ? &(*boards)[id] : &AllRecordDict;
    if (!response->json.is_array()) co_return;

    // A row's place in the reply becomes its rank, counted from 1, whatever the row itself says.
    std::int32_t position = 1;
    for (const Json& row : response->json) {
        LevelRecordData record;
        record.Set(row);
        if (record.Country == "null") record.Country.clear();
        const auto value = row.is_object() ? row.find("Value") : row.end();
        // Going through the text form lets a score sent as a number or as a quoted number read the
        // same. A row that is no object, or has no Value, scores 0.
        record.Score = value == row.end() ? 0 : BaseObject::IntOf(Json(BaseObject::TextOf(*value)));
        record.Rank = position;
        (*board)[position] = record;
        ++position;
    }

    // The player's rank is updated after the rows are stored and before the flag goes up, so a
    // caller released by the flag finds both in place.
    if (Player* player = FindPlayer()) {
        switch (kind) {
            case Kind::Survival:
                player->CreateSurvivalStatus(id);
                player->SurvivalStatusDatas[id].Rank = player->CalcSurvivalRank(id);
                break;
            case Kind::Adventure:
                player->CreateAdventureStatus(id);
                player->AdventureStatusDatas[id].Rank = player->CalcAdventureRank(id);
                break;
            case Kind::Event:
                if (!player->EventStatusDatas.contains(id))
                    player->EventStatusDatas[id] = PerformanceData{};
                player->EventStatusDatas[id].Rank = player->CalcEventRank(id);
                break;
            case Kind::All:
                // The overall board has no level id, so the player's row is found by Username,
                // which Initialize takes from the API client. Without such a row the status stays
                // as it was.
                for (const auto& entry : AllRecordDict) {
                    if (entry.second.Username != player->Username) continue;
                    player->CreateAllStatus(entry.second.Score);
                    player->AllStatusData.Rank = player->CalcAllRank();
                }
                break;
        }
    }
    *fetched = true;
}

}  // namespace Korvane::Cryptsum
