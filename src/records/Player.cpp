/*
 * Keeps the player's identity, statuses and totals in step with the server, the local save and the
 * outbox. At start FetchRecords overwrites the statuses with the server's rows, or falls back on
 * the save. A finished level goes through CompleteLevel to a sending routine, and a better score
 * enters the statuses only after a successful answer, by way of AcceptLevelRecord and
 * RegisterScore, which then recalculates and saves. Records and logs that get no answer are kept
 * in the outbox, which SendOutbox works off from the front once ownRecordsRead_ is set.
 */
#include "records/Player.h"

#include <charconv>
#include <cmath>
#include <random>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "framework/api/APIController.h"
#include "framework/api/ApiQuery.h"
#include "framework/core/PlayerController.h"
#include "framework/core/SceneController.h"
#include "records/AppController.h"
#include "records/LocationStatus.h"
#include "records/RecordOutbox.h"

namespace Korvane::Cryptsum {

namespace {

using Json = nlohmann::ordered_json;
using Korvane::Selvo::APIController;
using Korvane::Selvo::ApiQuery;
using Korvane::Selvo::BaseObject;
using Korvane::Selvo::Exchange;
using Korvane::Selvo::ExchangeResult;
using Korvane::Selvo::PlayerController;
using Korvane::Selvo::WebController;
using Korvane::Selvo::WebRequest;
using Korvane::Selvo::WebResponse;

// The whole text as a decimal integer, or nothing.
std::optional<std::int32_t> WholeNumber(std::string_view text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    // The parser takes no leading space or plus sign and stops at the first foreign character, so
    // comparing stop with end is what turns down "12a". A value beyond 32 bits, such as
    // 3000000000, sets the error, while "-3" is accepted.
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Empty pieces are kept: "Survival_3" gives two parts, "All" one, and "a__b" three with an empty
// one in the middle. There is a first part even for empty text. The parts are views into the text,
// which must outlive them.
std::vector<std::string_view> SplitAtUnderscores(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    while (true) {
        const std::size_t at = text.find('_', begin);
        parts.push_back(text.substr(begin, at == std::string_view::npos ? at : at - begin));
        if (at == std::string_view::npos) return parts;
        begin = at + 1;
    }
}

// The position of the first row of the board held by username; 0 when none.
std::int32_t PositionOn(const AppController::Board& board, const std::string& username) {
    for (const auto& entry : board)
        if (entry.second.Username == username) return entry.first;
    return 0;
}

std::int32_t PositionOn(const AppController::Boards& boards, std::int32_t id,
                        const std::string& username) {
    auto it = boards.find(id);
    return it == boards.end() ? 0 : PositionOn(it->second, username);
}

const LevelData* FindLevel(const AppController::LevelTable& table, std::int32_t id) {
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

// A routine that ends at once, for functions that must return one but were given nothing to send.
engine::Routine Nothing() {
    co_return;
}

// The exchange ended without anything from the server to go by: no connection,
// no session to send with, or a body that was no answer (a portal's page).
bool NoAnswer(const ExchangeResult& result) {
    return !result.response || result.isNull;
}

// 128 random bits in hex: a run log's id.
std::string RandomId() {
    static std::random_device device;
    std::uniform_int_distribution<std::uint64_t> draw;
    // Each half is padded to 16 digits, so the id is 32 characters long even when a draw begins
    // with zeros.
    return fmt::format("{:016x}{:016x}", draw(device), draw(device));
}

// "Adventure_3" as a level of that mode and id, or nothing for another name.
std::optional<LevelSettingsData> LevelOfRecord(std::string_view name) {
    const auto parts = SplitAtUnderscores(name);
    // Exactly two parts are required, so a win log's name such as "Survival_3_Win" is no level
    // record. "All" fails here too, while "Event_5" passes and is turned down by its mode below.
    if (parts.size() != 2) return std::nullopt;
    const auto id = WholeNumber(parts[1]);
    if (!id) return std::nullopt;
    LevelSettingsData level;
    if (parts[0] == "Survival")
        level.LevelMode = LevelSettingsData::Mode::Survival;
    else if (parts[0] == "Adventure")
        level.LevelMode = LevelSettingsData::Mode::Adventure;
    else
        return std::nullopt;
    level.Id = *id;
    return level;
}

}  // namespace

// --- lifecycle ---

void Player::Awake() {
    BaseMonoController::Awake();
    // A duplicate leaves before it reads the stored user or starts the routine that would store
    // one.
    if (IsDuplicate()) return;
    webController = engine::FindObjectOfType<WebController>();
    Username = PlayerController::GetPref("username");
    _passcode = PlayerController::GetPref("passcode");
    if (Username.empty()) StartCoroutine(WaitAPIControllerAndGetUsername());
}

void Player::Start() {
    // Both routines start together, but SendOutbox holds back until FetchRecords has set
    // ownRecordsRead_.
    StartCoroutine(FetchRecords());
    StartCoroutine(SendOutbox());
}

// --- statistics ---

void Player::UpdateStats() {
    // The entry under 0 stands for no level, and LocalTotal leaves it out. Further down, _score
    // has to be set before CalcRankId, which reads that field and not AllStatusData.
    if (!SurvivalStatusDatas.contains(0)) CreateSurvivalStatus(0);
    _countStars = CalcStars();
    _score = AllStatusData.MaxScore;
    _rankId = CalcRankId();
}

std::int32_t Player::CalcScore() const {
    std::int32_t sum = 0;
    for (const auto& entry : SurvivalStatusDatas) sum += entry.second.MaxScore;
    return sum;
}

std::int32_t Player::CalcStars() const {
    std::int32_t sum = 0;
    for (const auto& entry : SurvivalStatusDatas) sum += entry.second.Stars;
    return sum;
}

std::int32_t Player::CalcRankId() const {
    // A negative total (a foreign record on the overall board) has no root.
    if (_score <= 0) return 0;
    // The root is cut down to a whole number: a score of 150 gives 12 (the root is about 12.25),
    // and 13 is reached at 169.
    return static_cast<std::int32_t>(std::sqrt(static_cast<float>(_score)));
}

PlayerRankData Player::CalcRank() const {
    return AppController::FindRank(_rankId);
}

std::int32_t Player::ReturnPlayerRank(std::int32_t id, std::int32_t levelMode,
                                      bool highScore) const {
    // With highScore the place is the one stored in the player's own status; otherwise the loaded
    // board is searched for the username. Either way 0 means no place was found.
    if (highScore) {
        const StatusMap& statuses = levelMode != 0 ? AdventureStatusDatas : SurvivalStatusDatas;
        auto it = statuses.find(id);
        return it == statuses.end() ? 0 : it->second.Rank;
    }
    return PositionOn(
        levelMode != 0 ? AppController::AdventureRecordDict : AppController::SurvivalRecordDict, id,
        Username);
}

// --- level completion ---

void Player::CompleteLevel(const LevelSettingsData& level, std::int32_t eventId) {
    // The status is created before the score is looked at, so the level has an entry even when the
    // score is no improvement or no answer comes.
    if (level.LevelMode == Mode::Survival) {
        CreateSurvivalStatus(level.Id);
        SetLevelRecordScore(level, SurvivalStatusDatas);
    } else {
        CreateAdventureStatus(level.Id);
        SetLevelRecordScore(level, AdventureStatusDatas);
    }
    if (eventId <= 0) return;
    auto it = EventStatusDatas.find(eventId);
    // An event without a status is sent with any score, while a known one needs a strictly higher
    // score: with 300 on record, 300 is not sent and 301 is.
    if (it != EventStatusDatas.end() && level.Score <= it->second.MaxScore) return;
    StartCoroutine(LogEventRecord(eventId, &level));
}

void Player::SetLevelRecordScore(const LevelSettingsData& level, StatusMap& levelRecordData) {
    auto it = levelRecordData.find(level.Id);
    const std::int32_t best = it == levelRecordData.end() ? 0 : it->second.MaxScore;
    // An equal score is no improvement. The map is not changed here: the first routine below hands
    // the score to RegisterScore once the server has accepted it, and the second sends the overall
    // best.
    if (level.Score <= best) return;
    StartCoroutine(LogRecord(&level, &levelRecordData));
    StartCoroutine(LogRecord());
}

void Player::WinLevel(std::int32_t locId, Mode mode) {
    if (mode == Mode::Survival) {
        // Creating the status first gives a new entry its id. Indexing alone would add one with
        // SurvivalId 0, and since LocationStatus::Read files entries by that field, it would come
        // back from the save as level 0.
        CreateSurvivalStatus(locId);
        SurvivalStatusDatas[locId].Defeated = true;
    } else {
        CreateAdventureStatus(locId);
        AdventureStatusDatas[locId].Defeated = true;
    }
}

// Stores the score as the new best without comparing, so deciding that it is better lies with the
// caller; SendOutbox, for one, passes no map when it is not.
void Player::RegisterScore(const LevelSettingsData& level, StatusMap& levelRecordData) {
    if (!levelRecordData.contains(level.Id)) {
        PerformanceData status;
        if (level.LevelMode == Mode::Survival)
            status.SurvivalId = level.Id;
        else
            status.AdventureId = level.Id;
        levelRecordData[level.Id] = status;
    }
    PerformanceData& status = levelRecordData[level.Id];
    status.MaxScore = level.Score;
    const LevelData* definition =
        FindLevel(level.LevelMode == Mode::Survival ? AppController::SurvivalDict
                                                    : AppController::AdventureDict,
                  level.Id);
    if (definition)
        status.Stars = definition->CalcStars(level.Score, true);
    else
        spdlog::warn("no {} level {} in the level table; its stars are left as they were",
                     LevelSettingsData::ModeName(level.LevelMode), level.Id);
    // UpdateStats goes first because Save writes the star count and the rank that it computes.
    UpdateStats();
    Save();
}

// --- local save ---

void Player::Save() {
    PlayerController::Set("_countStars", _countStars);
    PlayerController::Set("level", _rankId);
    // Of the status maps only the Survival one is written; Adventure and event statuses are filled
    // again from the server by ReadOwnRecords.
    PlayerController::Set("locationStatus", LocationStatus::Write(SurvivalStatusDatas));
}

void Player::GetSurvivalStatus() {
    // Saved entries replace those with the same id and leave the others in memory alone, so
    // calling this after play could put older values over newer ones.
    std::size_t skipped = 0;
    for (const auto& [id, status] :
         LocationStatus::Read(PlayerController::GetPref("locationStatus"), &skipped))
        SurvivalStatusDatas[id] = status;
    if (skipped > 0)
        spdlog::warn("locationStatus: {} entries without a level id are skipped", skipped);
    UpdateStats();
}

// --- reset and deletion ---

void Player::ResetData() {
    _rankId = 0;
    SurvivalStatusDatas = StatusMap{};
    AdventureStatusDatas = StatusMap{};
    Save();
}

void Player::ResetAppUser() {
    PlayerController::Set("username", "");
    PlayerController::Set("passcode", "");
}

void Player::DeleteAppUser() {
    // The wipe comes before ResetData, whose Save writes its own keys again; in the other order
    // those would be wiped too.
    PlayerController::DeleteAll();
    ResetData();
    Username.clear();
    _passcode.clear();
    AllStatusData = PerformanceData{};
    // What waits was the old user's: the new one must not inherit it.
    if (const std::size_t waiting = RecordOutbox::Count()) {
        spdlog::info("outbox: the deleted app user's {} waiting entries are dropped", waiting);
        RecordOutbox::Clear();
    }
    // The scene changes even if no user could be created, since CreateAppUser runs its callback in
    // either case.
    StartCoroutine(CreateAppUser([] { Korvane::Selvo::SceneController::GoToScene("Profile"); }));
}

// --- statuses and positions ---

void Player::CreateSurvivalStatus(std::int32_t locId) {
    if (SurvivalStatusDatas.contains(locId)) return;
    PerformanceData status;
    status.SurvivalId = locId;
    status.Stars = 0;
    SurvivalStatusDatas[locId] = status;
}

void Player::CreateAdventureStatus(std::int32_t locId) {
    if (AdventureStatusDatas.contains(locId)) return;
    PerformanceData status;
    status.AdventureId = locId;
    status.Stars = 0;
    AdventureStatusDatas[locId] = status;
}

// Adds up the best scores of both modes: Survival levels at 300 and 200 and an Adventure level at
// 120 give 620. The entry under 0 is left out because it belongs to no level.
std::int32_t Player::LocalTotal() const {
    std::int32_t total = 0;
    for (const auto& [id, status] : SurvivalStatusDatas)
        if (id != 0) total += status.MaxScore;
    for (const auto& [id, status] : AdventureStatusDatas)
        if (id != 0) total += status.MaxScore;
    return total;
}

// The larger of the server's figure and the local total wins: 500 fetched against 620 locally
// gives 620, while 700 fetched stays 700.
void Player::CreateAllStatus(std::int32_t scoreFetched) {
    AllStatusData.MaxScore = scoreFetched;
    const std::int32_t total = LocalTotal();
    if (total > AllStatusData.MaxScore) AllStatusData.MaxScore = total;
}

std::int32_t Player::CalcSurvivalRank(std::int32_t survivalId) const {
    return PositionOn(AppController::SurvivalRecordDict, survivalId, Username);
}

std::int32_t Player::CalcAdventureRank(std::int32_t adventureId) const {
    return PositionOn(AppController::AdventureRecordDict, adventureId, Username);
}

std::int32_t Player::CalcEventRank(std::int32_t eventId) const {
    return PositionOn(AppController::EventRecordDict, eventId, Username);
}

std::int32_t Player::CalcAllRank() const {
    return PositionOn(AppController::AllRecordDict, Username);
}

// --- server routines ---

std::shared_ptr<WebRequest> Player::Send(const std::string& query,
                                         const std::optional<Json>& requestData) {
    // The controller is looked up again if none was found before. Without one the caller still
    // gets a request, already complete and carrying an error, so its routine has something to
    // finish on instead of a null pointer.
    if (!webController) webController = engine::FindObjectOfType<WebController>();
    if (!webController) {
        auto none = std::make_shared<WebRequest>();
        none->error = "No web controller";
        none->setComplete(true);
        return none;
    }
    return webController->Request(transform(), query, "json", 0, "default", true, std::nullopt,
                                  "form", requestData);
}

Json Player::RunLogData() const {
    // Each call draws a new id. The log routines call this once before sending and keep the same
    // object in the outbox if no answer comes, so the later attempt carries the id of the first.
    const std::string token = PushTokenSource ? PushTokenSource() : std::string();
    return Json{{"Data", Json{{"firebase_token", token}, {"id", RandomId()}}}};
}

engine::Routine Player::WaitAPIControllerAndGetUsername() {
    APIController* api = engine::FindObjectOfType<APIController>();
    // Looks once per frame, because the controller may not exist yet when Awake runs. The user it
    // holds is stored in the preferences, so a later Awake that finds the name there skips this
    // routine.
    while (!api) {
        co_await engine::NextFrame{};
        api = engine::FindObjectOfType<APIController>();
    }
    Username = api->username;
    _passcode = api->passcode;
    PlayerController::Set("username", Username);
    PlayerController::Set("passcode", _passcode);
}

engine::Routine Player::FetchRecords() {
    if (!AppController::IsInitialized) {
        // The wait has two stages: up to offlineLoadDelay before the local save is shown, then
        // without limit until the session is there. A late connection therefore still leads to the
        // fetch below, whose rows replace what the save supplied.
        const float deadline = engine::Time::realtimeSinceStartup() + offlineLoadDelay;
        co_await engine::WaitUntil([deadline] {
            return AppController::IsInitialized || engine::Time::realtimeSinceStartup() >= deadline;
        });
        if (!AppController::IsInitialized) {
            // No session yet: show the local statistics meanwhile.
            if (!IsLoaded) {
                spdlog::info("no server session yet; the local save stands in");
                GetSurvivalStatus();
                IsLoaded = true;
            }
            co_await engine::WaitUntil([] { return AppController::IsInitialized; });
        }
    }

    Exchange exchange(
        Send(ApiQuery("FetchRecords").Add("AppUsername", Username).Add("Limit", 1000).str()));
    const ExchangeResult& result = co_await exchange;
    if (NoAnswer(result)) {
        // Statistics already in memory (from the local save while offline, or
        // changed by play since) are newer than the save: keep them.
        if (!IsLoaded) GetSurvivalStatus();
        IsLoaded = true;
        // Set even without an answer, because SendOutbox waits for this flag and would otherwise
        // go on holding its entries.
        ownRecordsRead_ = true;
        co_return;
    }
    ServerAnswered();
    // Once a restart is granted, the new routine does the reading and raises the flags, so this
    // one ends without touching them.
    if (result.expired && APIController::RenewAndRestart(*this, [this] { return FetchRecords(); }))
        co_return;
    ReadOwnRecords(result.response->json);
    UpdateStats();
    IsLoaded = true;
    ownRecordsRead_ = true;
}

// A row named "Survival_3" with the value 450 gives level 3 a best of 450, marks it defeated and
// works out its stars from its definition. A row with another prefix, an unreadable number or a
// level not in the tables is skipped without stopping the rest, so the level tables must be filled
// before this runs.
void Player::ReadOwnRecords(const Json& rows) {
    if (!rows.is_array()) return;
    for (const Json& row : rows) {
        const auto name = BaseObject::MemberText(row, "Name");
        if (!name) continue;
        const auto parts = SplitAtUnderscores(*name);
        const std::string_view prefix = parts.front();
        if (prefix != "Survival" && prefix != "Adventure" && prefix != "All" && prefix != "Event")
            continue;
        std::int32_t key = 0;
        // A bare name such as "All" keeps key 0, and parts after the second are ignored.
        if (parts.size() > 1) {
            const auto number = WholeNumber(parts[1]);
            if (!number) continue;
            key = *number;
        }
        const auto valueText = BaseObject::MemberText(row, "Value");
        const auto value = valueText ? WholeNumber(*valueText) : std::nullopt;
        if (!value) continue;

        PerformanceData status;
        // Set comes first: it fills the fields the record's mapping knows, and "Value" is not
        // among them. The best, the id and the stars are then assigned over whatever the row put
        // there.
        status.Set(row);
        status.MaxScore = *value;
        if (status.MaxScore > 0) status.Defeated = true;

        if (prefix == "Survival") {
            const LevelData* level = FindLevel(AppController::SurvivalDict, key);
            if (!level) continue;
            status.SurvivalId = key;
            status.Stars = level->CalcStars(status.MaxScore, true);
            // The new status replaces the stored one whole instead of being merged into it, so
            // each field must be in place by now.
            SurvivalStatusDatas[key] = status;
        } else if (prefix == "Adventure") {
            const LevelData* level = FindLevel(AppController::AdventureDict, key);
            if (!level) continue;
            status.AdventureId = key;
            status.Stars = level->CalcStars(status.MaxScore, true);
            AdventureStatusDatas[key] = status;
        } else if (prefix == "Event") {
            status.Stars = 0;
            EventStatusDatas[key] = status;
        } else {
            status.Stars = 0;
            AllStatusData = status;
        }
    }
}

engine::Routine Player::CreateAppUser(std::function<void()> onDone) {
    Exchange exchange(Send(ApiQuery("CreateAppUser").str()));
    const ExchangeResult& result = co_await exchange;
    const auto& response = result.response;
    const auto name = response ? BaseObject::MemberText(response->json, "Username") : std::nullopt;
    const auto passcode =
        response ? BaseObject::MemberText(response->json, "Passcode") : std::nullopt;
    // Name and passcode are taken only together and from a successful answer; if either is absent,
    // the user in memory and in the preferences stays as it is.
    if (response && response->isSuccess && name && passcode) {
        Username = *name;
        _passcode = *passcode;
        PlayerController::Set("username", Username);
        PlayerController::Set("passcode", _passcode);
        // The session now belongs to the new user: renewals must sign in as it.
        if (auto* api = engine::FindObjectOfType<APIController>()) {
            api->username = Username;
            api->passcode = _passcode;
        }
    } else {
        spdlog::error("create user fail: {}", result.error);
    }
    if (onDone) onDone();
}

engine::Routine Player::ChangeUsername(std::string newusername, engine::Component* usernameText) {
    // The raw pointer is wrapped in a Ref before the routine starts, so that the routine asks the
    // Ref for the component after its wait and holds no bare pointer across it.
    return ChangeUsernameFor(std::move(newusername), engine::Ref<engine::Component>(usernameText));
}

engine::Routine Player::ChangeUsernameFor(std::string newusername,
                                          engine::Ref<engine::Component> usernameText) {
    Exchange exchange(Send(ApiQuery("ChangeUsername").Add("Username", newusername).str()));
    const ExchangeResult& result = co_await exchange;
    const auto& response = result.response;
    const auto accepted =
        response ? BaseObject::MemberText(response->json, "Username") : std::nullopt;
    // No component, or one that does not implement UsernameFeedback, gives null here; the name is
    // then changed without any report to the interface.
    auto* feedback = dynamic_cast<UsernameFeedback*>(usernameText.get());
    if (response && response->isSuccess && accepted) {
        // The name the server answered with is stored, not the one asked for, since PositionOn
        // finds the player's row by an exact comparison.
        Username = *accepted;
        PlayerController::Set("username", Username);
        // A renewal signs in by name: with the old one the server would not
        // know the user any more.
        if (auto* api = engine::FindObjectOfType<APIController>()) api->username = Username;
        if (feedback) feedback->NameChangedSucessfully();
    } else {
        const std::string error = result.error;
        spdlog::error("Change Username fail: {}", error);
        if (feedback) feedback->NameChangeError(error);
    }
}

engine::Routine Player::LogStartRun(std::string levelName) {
    const Json data = RunLogData();
    Exchange exchange(
        Send(ApiQuery("AppLog").Add("Value", levelName).Add("Name", "Start").str(), data));
    const ExchangeResult& result = co_await exchange;
    if (NoAnswer(result)) {
        RecordOutbox::KeepLog("Start", levelName, data["Data"]);
        co_return;
    }
    ServerAnswered();
    if (result.expired)
        APIController::RenewAndRestart(*this, [this, levelName] { return LogStartRun(levelName); });
}

engine::Routine Player::LogLevelCompletion(std::int32_t levelId, std::int32_t score, Mode mode) {
    const std::string name = fmt::format("{}_{}_Win", LevelSettingsData::ModeName(mode), levelId);
    const Json data = RunLogData();
    Exchange exchange(Send(ApiQuery("AppLog").Add("Name", name).Add("Value", score).str(), data));
    const ExchangeResult& result = co_await exchange;
    if (NoAnswer(result)) {
        RecordOutbox::KeepLog(name, std::to_string(score), data["Data"]);
        co_return;
    }
    ServerAnswered();
    if (result.expired)
        APIController::RenewAndRestart(*this, [this, levelId, score, mode] {
            return LogLevelCompletion(levelId, score, mode);
        });
}

engine::Routine Player::LogRecord(const LevelSettingsData* data, StatusMap* levelRecordData) {
    if (!data) return Nothing();
    // The level is copied into a by-value parameter at this call, so the caller's object need not
    // live while the routine waits. The map is passed on as a pointer and has to.
    return LogLevelRecord(*data, levelRecordData);
}

void Player::AcceptLevelRecord(const LevelSettingsData& level, StatusMap* levelRecordData,
                               const Json& answer) {
    // The place is stored whether or not the score becomes the best. It comes before
    // RegisterScore, which ends in Save, so that the saved text already holds the new rank.
    if (const auto rank = BaseObject::MemberText(answer, "Rank")) {
        StatusMap& statuses =
            level.LevelMode == Mode::Survival ? SurvivalStatusDatas : AdventureStatusDatas;
        if (level.LevelMode == Mode::Survival)
            CreateSurvivalStatus(level.Id);
        else
            CreateAdventureStatus(level.Id);
        statuses[level.Id].Rank = BaseObject::IntOf(Json(*rank));
    }
    if (levelRecordData) RegisterScore(level, *levelRecordData);
}

engine::Routine Player::LogLevelRecord(LevelSettingsData level, StatusMap* levelRecordData) {
    LogRecordQueued = false;
    // This name is sent, kept in the outbox and taken apart again by LevelOfRecord and
    // ReadOwnRecords, so a change to its form has to be made in all of them.
    const std::string name =
        fmt::format("{}_{}", LevelSettingsData::ModeName(level.LevelMode), level.Id);
    std::string query;
    if (APIController::IsAppSessionInitialized)
        query = ApiQuery("AppRecord").Add("Value", level.Score).Add("Name", name).str();
    Exchange exchange(Send(query));
    const ExchangeResult& result = co_await exchange;
    const auto& response = result.response;
    if (NoAnswer(result)) {
        // The best stays as it was until the server takes the record.
        RecordOutbox::KeepRecord(name, level.Score);
        LogRecordQueued = true;
    } else {
        ServerAnswered();
        // A refusal for any reason but an expired session registers nothing: the old best remains,
        // and the score is not kept for a later attempt.
        if (response->isSuccess) {
            AcceptLevelRecord(level, levelRecordData, response->json);
        } else if (result.expired &&
                   APIController::RenewAndRestart(*this, [this, level, levelRecordData] {
                       return LogLevelRecord(level, levelRecordData);
                   })) {
            co_return;
        }
    }
    LogRecordFinished = true;
}

// Raises the stored overall best to the local total and does not lower it: with 700 stored and
// levels adding up to 620, it stays 700.
std::int32_t Player::OverallBest() {
    const std::int32_t total = LocalTotal();
    if (total > AllStatusData.MaxScore) AllStatusData.MaxScore = total;
    return AllStatusData.MaxScore;
}

engine::Routine Player::LogRecord() {
    co_await engine::WaitUntil([] { return LogRecordFinished; });
    const std::int32_t best = OverallBest();
    std::string query;
    if (APIController::IsAppSessionInitialized)
        query = ApiQuery("AppRecord").Add("Value", best).Add("Name", "All").str();
    Exchange exchange(Send(query));
    const ExchangeResult& result = co_await exchange;
    const auto& response = result.response;
    if (NoAnswer(result)) {
        RecordOutbox::KeepRecord("All", best);
        co_return;
    }
    ServerAnswered();
    if (response->isSuccess) {
        if (const auto rank = BaseObject::MemberText(response->json, "Rank")) {
            const std::int32_t value = BaseObject::IntOf(Json(*rank));
            // A place of 0 or less is ignored, so an answer without a usable rank leaves the last
            // known place standing.
            if (value > 0) AllStatusData.Rank = value;
        }
    } else if (result.expired) {
        APIController::RenewAndRestart(*this, [this] { return LogRecord(); });
    }
}

engine::Routine Player::LogEventRecord(std::int32_t id, const LevelSettingsData* data) {
    if (!data) return Nothing();
    // Only the score is needed, and it is read out before the routine starts, so data may go away
    // while the request is under way.
    return LogEventScore(id, data->Score);
}

engine::Routine Player::LogEventScore(std::int32_t id, std::int32_t score) {
    const std::string name = fmt::format("Event_{}", id);
    std::string query;
    if (APIController::IsAppSessionInitialized)
        query = ApiQuery("AppRecord").Add("Value", score).Add("Name", name).str();
    Exchange exchange(Send(query));
    const ExchangeResult& result = co_await exchange;
    if (NoAnswer(result)) {
        RecordOutbox::KeepRecord(name, score);
        co_return;
    }
    ServerAnswered();
    if (result.expired)
        APIController::RenewAndRestart(*this,
                                       [this, id, score] { return LogEventScore(id, score); });
}

engine::Routine Player::SendOutbox() {
    for (;;) {
        // The player's own records must have been read first, because the overall best and the
        // test for a better score below are worked out from the statuses in memory. The retry time
        // applies unless outboxNow_ asks for an immediate attempt.
        co_await engine::WaitUntil([this] {
            return !RecordOutbox::IsEmpty() && APIController::IsAppSessionInitialized &&
                   AppController::IsInitialized && ownRecordsRead_ &&
                   (outboxNow_ || engine::Time::realtimeSinceStartup() >= nextOutboxTry_);
        });
        outboxNow_ = false;
        // This is a copy, since the outbox can change during the wait for the answer, for instance
        // when DeleteAppUser clears it. For the same reason the entry is later removed by its id
        // and not by its place at the front.
        const engine::OutboxEntry entry = RecordOutbox::Entries().front();
        const auto value = WholeNumber(entry.value);
        const auto level = LevelOfRecord(entry.name);
        std::string query;
        std::optional<Json> requestData;
        // Holds what is really sent, which for "All" can exceed the kept value: an entry of 900
        // goes out as 1000 if the overall best has reached that by now. The comparison after the
        // answer uses this figure too.
        std::int32_t sentValue = value.value_or(0);
        if (entry.kind == RecordOutbox::kLog) {
            Json data = Json::parse(entry.data, nullptr, false);
            // Data that cannot be read is replaced by an empty object, so the log itself still
            // goes out.
            if (!data.is_object()) data = Json::object();
            query = ApiQuery("AppLog").Add("Name", entry.name).Add("Value", entry.value).str();
            requestData = Json{{"Data", std::move(data)}};
        } else if (entry.kind == RecordOutbox::kRecord && value) {
            // The overall best goes as the profile's routine would send it now:
            // the level records sent before it may have raised the total.
            if (entry.name == "All") sentValue = std::max(sentValue, OverallBest());
            query = ApiQuery("AppRecord").Add("Value", sentValue).Add("Name", entry.name).str();
        } else {
            spdlog::warn("outbox: an entry of kind \"{}\" named {} cannot be sent; dropped",
                         entry.kind, entry.name);
            // The loop works on the front entry alone, so one that can never be sent has to go or
            // it would hold up all those behind it.
            RecordOutbox::Remove(entry.id);
            continue;
        }

        Exchange exchange(Send(query, requestData));
        const ExchangeResult& result = co_await exchange;
        if (NoAnswer(result)) {
            // It stays, and so does everything behind it, in order.
            nextOutboxTry_ = engine::Time::realtimeSinceStartup() + outboxRetryDelay;
            spdlog::info("outbox: no answer from the server; {} entries wait",
                         RecordOutbox::Count());
            continue;
        }
        if (result.expired) {
            // The entry is still in the outbox, so the restarted routine takes it up again. This
            // one must end then, or two loops would send from the same outbox.
            if (APIController::RenewAndRestart(*this, [this] { return SendOutbox(); })) co_return;
            nextOutboxTry_ = engine::Time::realtimeSinceStartup() + outboxRetryDelay;
            continue;
        }
        // The server has given its verdict, so the entry goes before success is even checked; a
        // refused one left in place would be sent again and again.
        RecordOutbox::Remove(entry.id);
        const WebResponse& response = *result.response;
        if (!response.isSuccess) {
            spdlog::warn("outbox: the server refused {} {} ({}); dropped", entry.kind, entry.name,
                         response.error);
            continue;
        }
        spdlog::info("outbox: {} {} sent; {} entries wait", entry.kind, entry.name,
                     RecordOutbox::Count());
        if (entry.kind != RecordOutbox::kRecord) continue;
        if (level) {
            // Registered only when it beats what the profile holds by now.
            LevelSettingsData sent = *level;
            // The value is present here, because a record entry without a number was dropped
            // above.
            sent.Score = *value;
            StatusMap& statuses =
                sent.LevelMode == Mode::Survival ? SurvivalStatusDatas : AdventureStatusDatas;
            auto it = statuses.find(sent.Id);
            // Compared with the map as it stands after the wait: with a best of 400 by now, a sent
            // 350 passes no map and updates the place alone.
            const bool better = it == statuses.end() || sent.Score > it->second.MaxScore;
            AcceptLevelRecord(sent, better ? &statuses : nullptr, response.json);
        } else if (entry.name == "All") {
            // Tested again after the wait, in which the overall best may have risen past what was
            // sent.
            if (sentValue > AllStatusData.MaxScore) AllStatusData.MaxScore = sentValue;
            if (const auto rank = BaseObject::MemberText(response.json, "Rank")) {
                const std::int32_t place = BaseObject::IntOf(Json(*rank));
                if (place > 0) AllStatusData.Rank = place;
            }
        }
    }
}

}  // namespace Korvane::Cryptsum
