/*
 * Carries a run from room to room across scene loads. LoadLevel, NextRoom and NextLevel only set
 * the run's state and ask for a scene; OnSceneLoaded then picks or reuses the room and hands it to
 * the battle. The battle reports back through LevelManagerHost, the adapter registered with
 * BattleSetup. At a level's end ChangeLevelScore has to run before CompleteLevel, which reads the
 * summed score. Loading any scene other than the battle scene drops the run.
 */
#include "levels/LevelManager.h"

#include <numeric>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "battle/BattleSetup.h"
#include "battle/GameManager.h"
#include "battle/MonsterSpawner.h"
#include "battle/TimeManager.h"
#include "content/GameData.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "framework/core/PlayerController.h"
#include "framework/core/SceneController.h"
#include "levels/GameOverPanel.h"
#include "levels/SceneryManager.h"
#include "questions/GameRandom.h"
#include "questions/SumsTemplate.h"
#include "records/AppController.h"
#include "records/Player.h"
#include "records/Scoreboard.h"
#include "services/audio/AudioManager.h"

namespace Korvane::Cryptsum {

using Selvo::PlayerController;

engine::Ref<LevelManager> LevelManager::instance;

namespace {

const LevelData* FindLevelData(const LevelSettingsData& level);

// The battle's view of the level manager. With no run in progress (a battle
// scene loaded by other means) it answers as a one-room level that records
// nothing, so the battle still ends properly.
class LevelManagerHost : public BattleLevelHost {
  public:
    std::string ReturnLevelName() override {
        LevelManager* m = Run();
        return m ? m->ReturnLevelName() : BattleSetup::levelName();
    }
    LevelSettingsData::Mode ReturnLevelMode() override {
        LevelManager* m = Run();
        return m ? m->ReturnLevelMode() : BattleSetup::mode();
    }
    void StartRun() override {
        if (LevelManager* m = Run()) m->StartRun();
    }
    void AddRoomScore(std::int32_t score) override {
        if (LevelManager* m = Run()) m->AddRoomScore(score);
    }
    void ChangeLevelScore() override {
        if (LevelManager* m = Run()) m->ChangeLevelScore();
    }
    void CompleteLevel() override {
        if (LevelManager* m = Run()) m->CompleteLevel();
    }
    bool IsLevelOver() override {
        LevelManager* m = Run();
        return m ? m->IsLevelOver() : true;
    }
    std::int32_t ReturnLevelMaxScore() override {
        LevelManager* m = Run();
        return m ? m->ReturnLevelMaxScore() : 0;
    }
    std::int32_t ReturnPlayerRank(bool highScore) override {
        LevelManager* m = Run();
        return m ? m->ReturnPlayerRank(highScore) : 0;
    }
    // Hands the battle the flag that LoadRoomData lowers for each room.
    bool LogRecordFinished() override {
        // Without a profile no record log runs, so there is nothing to wait for.
        if (!engine::FindObjectOfType<Player>()) return true;
        return Player::LogRecordFinished;
    }
    std::int32_t ReturnRoomNumber() override {
        LevelManager* m = Run();
        // roomCount starts at 0 for the first room, while the number reported here starts at 1.
        return m ? m->roomCount + 1 : 1;
    }
    std::int32_t ReturnRoomTotal() override {
        LevelManager* m = Run();
        // TotalRooms is compared with the zero-based roomCount, so it counts the rooms after the
        // first: with TotalRooms 2 the battle sees rooms 1 to 3 of 3.
        return m ? m->currentLevelSettingsData->TotalRooms + 1 : 1;
    }
    std::int32_t ReturnLevelStars() override {
        LevelManager* m = Run();
        // Stars are worked out from the result just recorded, so this stays 0 until CompleteLevel
        // has run in the current room.
        if (!m || !m->LastResult().completed) return 0;
        const LevelData* row = FindLevelData(*m->currentLevelSettingsData);
        return row ? row->CalcStars(m->LastResult().score, true) : 0;
    }

  private:
    // Gives the manager only while a level is set, which is why the methods above may dereference
    // currentLevelSettingsData without a check of their own.
    static LevelManager* Run() {
        LevelManager* m = LevelManager::Instance();
        return m && m->currentLevelSettingsData ? m : nullptr;
    }
};

// Looks the Id up in the table of the level's own mode, since Adventure and Survival rows are kept
// apart and an Id alone does not tell which is meant. Null when neither the table nor the data set
// has a row.
const LevelData* FindLevelData(const LevelSettingsData& level) {
    const bool adventure = level.LevelMode == LevelSettingsData::Mode::Adventure;
    const AppController::LevelTable& table =
        adventure ? AppController::AdventureDict : AppController::SurvivalDict;
    if (auto it = table.find(level.Id); it != table.end()) return &it->second;
    // Before the table keeper has loaded its tables, the data set's rows serve.
    if (const GameData* data = GameData::Shared()) {
        const auto& rows = adventure ? data->AdventureLevels() : data->SurvivalLevels();
        for (const LevelData& row : rows)
            if (row.Id == level.Id) return &row;
    }
    return nullptr;
}

// The pointer returned points into the profile's own map, so read it at once, as the callers here
// do, and do not keep it. Null means no profile or no entry for the level.
const PerformanceData* FindStatus(const LevelSettingsData& level) {
    const Player* player = engine::FindObjectOfType<Player>();
    if (!player) return nullptr;
    const Player::StatusMap& statuses = level.LevelMode == LevelSettingsData::Mode::Adventure
                                            ? player->AdventureStatusDatas
                                            : player->SurvivalStatusDatas;
    auto it = statuses.find(level.Id);
    return it == statuses.end() ? nullptr : &it->second;
}

}  // namespace

LevelManager* LevelManager::Instance() {
    return instance.get();
}

void LevelManager::Awake() {
    // A later copy returns before isInstance_ is set, so its OnDestroy leaves the host and the
    // scene handler of the first one alone.
    if (instance && instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    isInstance_ = true;
    engine::DontDestroyOnLoad(gameObject());
    sceneLoadedId_ = engine::SceneManager::sceneLoaded().Add(
        this, [this](engine::Scene& scene) { OnSceneLoaded(scene); });
    BattleSetup::SetHost(std::make_shared<LevelManagerHost>());
}

void LevelManager::OnDestroy() {
    if (!isInstance_) return;
    engine::SceneManager::sceneLoaded().Remove(sceneLoadedId_);
    BattleSetup::SetHost(nullptr);
    if (instance.get() == this) instance.reset();
}

// One empty entry makes the whole level unplayable, because FirstSetup may draw any entry of
// FirstRoom at random.
bool LevelManager::IsPlayable(const LevelSettingsData* level) {
    if (!level || level->FirstRoom.empty()) return false;
    for (const RoomData* room : level->FirstRoom)
        if (!room) return false;
    return true;
}

bool LevelManager::LoadLevel(LevelSettingsData* level, std::int32_t eventId) {
    if (!IsPlayable(level)) {
        spdlog::error("level {} cannot be played: it has no first room",
                      level ? level->name : std::string("(none)"));
        return false;
    }
    // A new run starts from nothing, also when it replaces a run still in
    // progress (started from a battle): the old run's rooms must not count.
    ClearRun();
    currentLevelSettingsData = level;
    // Let the battle scene's build see the level (its scenery and name) before
    // the room is drawn when the scene has loaded.
    BattleSetup::Configure(level->FirstRoom.front(), level->LevelMode, level->name);
    Selvo::SceneController::GoToScene(kBattleScene);
    EventId = eventId;
    return true;
}

void LevelManager::NextRoom() {
    if (!currentLevelSettingsData || !currentRoomData) return;
    if (currentRoomData->NextRoom.empty() || !currentRoomData->NextRoom.front()) {
        // The data checker refuses such chains; should one slip through, leave
        // the run rather than replay a room as if it were the next one.
        spdlog::error("room {} of level {} has no next room", currentRoomData->name,
                      currentLevelSettingsData->name);
        // Loading the menu also ends the run, as OnSceneLoaded clears it for scenes other than the
        // battle.
        Selvo::SceneController::GoToScene(kMenuScene);
        return;
    }
    // The room and the count have to move on before the reload: SetupRoom finds a room already set
    // and loads that one instead of drawing a first room.
    currentRoomData = currentRoomData->NextRoom.front();
    ++roomCount;
    Selvo::SceneController::Reload();
}

void LevelManager::NextLevel() {
    if (currentLevelSettingsData && IsPlayable(currentLevelSettingsData->NextLevel)) {
        roomCount = 0;
        currentLevelSettingsData = currentLevelSettingsData->NextLevel;
        // With no room set, SetupRoom draws a first room of the new level once the scene has
        // loaded.
        currentRoomData = nullptr;
        // The front room is provisional, as in LoadLevel. LoadRoomData configures the battle again
        // with the room actually drawn.
        BattleSetup::Configure(currentLevelSettingsData->FirstRoom.front(),
                               currentLevelSettingsData->LevelMode, currentLevelSettingsData->name);
        Selvo::SceneController::Reload();
        return;
    }
    ClearRun();
    Selvo::SceneController::GoToScene(kMenuScene);
}

void LevelManager::RestartLevel() {
    roomCount = 0;
    currentLevelSettingsData = nullptr;
    currentRoomData = nullptr;
}

// EventId is left as it is; LoadLevel sets it for each new run.
void LevelManager::ClearRun() {
    roomCount = 0;
    currentLevelSettingsData = nullptr;
    currentRoomData = nullptr;
    roomsScore.clear();
}

void LevelManager::OnSceneLoaded(engine::Scene& scene) {
    engine::Time::setTimeScale(1.0f);
    // A result belongs to the room it was earned in. Without this reset the next room would still
    // report the stars and score of a finished level.
    lastResult_ = LevelResult{};
    if (scene.name() == kBattleScene) {
        // Has to come first, as it settles which room is played and configures the battle with it.
        SetupRoom();
        if (currentLevelSettingsData) {
            // The scoreboard opens on this level's board.
            Scoreboard::CurrentLevelIndex = Scoreboard::LevelPosition(
                currentLevelSettingsData->LevelMode, currentLevelSettingsData->Id,
                currentLevelSettingsData->Index);
            // An event run's end panel opens the event's board.
            Scoreboard::CurrentEventID = EventId > 0 ? EventId : -1;
            if (SceneryManager* scenery = SceneryManager::AttachToBattleScene())
                scenery->Setup(currentLevelSettingsData->sceneryData);
        }
        if (GameManager* manager = GameManager::Instance()) GameOverPanel::AttachTo(*manager);
    } else {
        ClearRun();
        if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayMusic(0, true);
        // The scoreboard scene keeps the level and event chosen by the battle before it, so it can
        // open on their boards; other scenes forget them.
        if (scene.name() != kScoreboardScene) {
            Scoreboard::CurrentLevelIndex = -1;
            Scoreboard::CurrentEventID = -1;
        }
    }
    // The flag is static and outlives the scene, so a finished battle would otherwise leave the
    // next one already over.
    if (GameManager::Instance()) GameManager::IsGameOver = false;
    if (TimeManager* time = TimeManager::Instance()) time->SuddenDeathReset();
    SumsTemplate::lastSolutions.clear();
    player = FindPlayer();
}

void LevelManager::SetupRoom() {
    // A battle scene loaded without a run plays what its loader configured.
    if (!currentLevelSettingsData) return;
    if (!currentRoomData)
        FirstSetup();
    else
        LoadRoomData();
}

void LevelManager::FirstSetup() {
    const auto& rooms = currentLevelSettingsData->FirstRoom;
    if (rooms.empty()) return;
    // The draw relies on Range leaving out its upper bound: for three rooms it has to give 0, 1 or
    // 2. A single room is taken without using a random number.
    if (rooms.size() == 1)
        currentRoomData = rooms.front();
    else
        currentRoomData = rooms[static_cast<std::size_t>(
            GameRandom::Range(0, static_cast<std::int32_t>(rooms.size())))];
    LoadRoomData();
}

void LevelManager::LoadRoomData() {
    const Mode mode = currentLevelSettingsData->LevelMode;
    // Replaces the provisional room given to BattleSetup before the scene was loaded; later rooms
    // of the level reach the battle only through this call.
    BattleSetup::Configure(currentRoomData, mode, currentLevelSettingsData->name);
    monsterSpawner = engine::FindObjectOfType<MonsterSpawner>();
    if (monsterSpawner) monsterSpawner->Setup(currentRoomData, mode);
    // Lowered before the fetches start, so that a finish left over from the room before is not
    // taken for this room's.
    Player::LogRecordFinished = false;
    if (AppController* app = engine::FindObjectOfType<AppController>()) {
        const std::int32_t id = currentLevelSettingsData->Id;
        if (mode == Mode::Adventure)
            StartCoroutine(app->FetchAdventureRecords(id));
        else
            StartCoroutine(app->FetchSurvivalRecords(id));
        StartCoroutine(app->FetchAllRecords());
    }
}

void LevelManager::StartRun() {
    if (!currentLevelSettingsData) return;
    Player* profile = FindPlayer();
    if (!profile) return;
    const std::string name =
        fmt::format("{0}_{1}", LevelSettingsData::ModeName(currentLevelSettingsData->LevelMode),
                    currentLevelSettingsData->Id);
    // The log runs as a coroutine of the profile rather than of this manager. An event run is
    // logged twice, once under its level and once under a name such as "Event_7" for EventId 7.
    profile->StartCoroutine(profile->LogStartRun(name));
    if (EventId > 0)
        profile->StartCoroutine(profile->LogStartRun(fmt::format("Event_{0}", EventId)));
}

void LevelManager::AddRoomScore(std::int32_t score) {
    roomsScore.push_back(score);
}

// Room scores of 120, 80 and 100 give the level a Score of 300, overwriting the one from an
// earlier run. The list is emptied afterwards, so call this once per level: a second call would
// set the Score to 0.
void LevelManager::ChangeLevelScore() {
    if (!currentLevelSettingsData) return;
    currentLevelSettingsData->Score = std::accumulate(roomsScore.begin(), roomsScore.end(), 0);
    roomsScore.clear();
}

void LevelManager::CompleteLevel() {
    if (!currentLevelSettingsData) return;
    LevelSettingsData& level = *currentLevelSettingsData;
    lastResult_.completed = true;
    lastResult_.score = level.Score;
    // Read before the profile is given the result below, so it is the best from before this run
    // whatever the profile then stores.
    lastResult_.previousBest = ReturnLevelMaxScore();
    // Equalling the best does not count: 300 against a stored 300 is no new best. A level without
    // an entry has a best of 0, so any score above 0 is one.
    lastResult_.newBest = level.Score > lastResult_.previousBest;
    if (Player* profile = FindPlayer()) {
        profile->CompleteLevel(level, EventId);
        profile->WinLevel(level.Id, level.LevelMode);
        profile->StartCoroutine(
            profile->LogLevelCompletion(level.Id, level.Score, level.LevelMode));
    }
    // Stands outside the profile check, so the next level opens even when there is no profile.
    UnlockLevels();
}

void LevelManager::UnlockLevels() {
    const LevelSettingsData* next = currentLevelSettingsData->NextLevel;
    if (!next) return;
    // The counter is only ever raised here. Finishing a level whose next has Index 3 lifts a
    // counter of 2 to 3 but leaves a counter of 5 alone, so replaying an early level locks nothing
    // again.
    if (LevelsUnlocked() < next->Index) PlayerController::Set(kLevelsUnlockedKey, next->Index);
}

bool LevelManager::IsLevelOver() const {
    // With TotalRooms 2 the level is over at roomCount 2, which is its third room. No run counts
    // as over.
    return !currentLevelSettingsData || roomCount >= currentLevelSettingsData->TotalRooms;
}

LevelManager::Mode LevelManager::ReturnLevelMode() const {
    return currentLevelSettingsData ? currentLevelSettingsData->LevelMode : BattleSetup::mode();
}

std::int32_t LevelManager::ReturnLevelMaxScore() const {
    return currentLevelSettingsData ? StoredBest(*currentLevelSettingsData) : 0;
}

std::int32_t LevelManager::ReturnPlayerRank(bool highScore) const {
    const Player* profile = FindPlayer();
    if (!profile || !currentLevelSettingsData) return 0;
    return profile->ReturnPlayerRank(currentLevelSettingsData->Id,
                                     static_cast<std::int32_t>(currentLevelSettingsData->LevelMode),
                                     highScore);
}

std::string LevelManager::ReturnLevelName() const {
    return currentLevelSettingsData ? DisplayName(*currentLevelSettingsData)
                                    : BattleSetup::levelName();
}

std::int32_t LevelManager::LevelsUnlocked() {
    return PlayerController::GetInt(kLevelsUnlockedKey);
}

bool LevelManager::IsUnlocked(const LevelSettingsData& level) {
    // A Locked level with Index 4 opens once the counter reaches 4; one not marked Locked ignores
    // the counter.
    return !level.Locked || LevelsUnlocked() >= level.Index;
}

std::string LevelManager::DisplayName(const LevelSettingsData& level) {
    if (const LevelData* row = FindLevelData(level); row && !row->Name.empty()) return row->Name;
    return level.name;
}

std::int32_t LevelManager::StoredBest(const LevelSettingsData& level) {
    const PerformanceData* status = FindStatus(level);
    return status ? status->MaxScore : 0;
}

std::int32_t LevelManager::StoredStars(const LevelSettingsData& level) {
    const PerformanceData* status = FindStatus(level);
    return status ? status->Stars : 0;
}

Player* LevelManager::FindPlayer() const {
    // The reference kept from the last scene load is tried first; the scene is searched only when
    // it is empty.
    if (player) return player.get();
    return engine::FindObjectOfType<Player>();
}

}  // namespace Korvane::Cryptsum
