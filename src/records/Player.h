#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "content/LevelSettingsData.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "framework/core/BaseMonoController.h"
#include "framework/util/OrderedMap.h"
#include "framework/web/WebController.h"
#include "framework/web/WebRequest.h"
#include "records/PerformanceData.h"
#include "records/PlayerRankData.h"

namespace Korvane::Cryptsum {

// What the rename form of the profile screen offers the rename routine for its
// outcome. The form is a component that also derives from this.
class UsernameFeedback {
  public:
    virtual ~UsernameFeedback() = default;
    virtual void NameChangedSucessfully() = 0;
    virtual void NameChangeError(const std::string& errorMessage) = 0;
};

// Who is playing and how well: the server-assigned name and passcode, the
// statistics per Survival and Adventure level, per event and on the overall
// board, the totals derived from them, the local save (Survival statistics only)
// and every exchange of the profile with the game server. One long-lived
// controller, made in the first scene and found by type; its routines run on
// its own object.
class Player : public Korvane::Selvo::BaseMonoController {
  public:
    using Mode = LevelSettingsData::Mode;
    using StatusMap = Korvane::Selvo::OrderedMap<std::int32_t, PerformanceData>;

    // True once this room's level-record log is over (whatever its outcome);
    // reset by the level manager on every room load, awaited by the score panel.
    static inline bool LogRecordFinished = false;
    // True when the last level-record log got no answer and its record waits in
    // the outbox (the score panel says so instead of showing a rank).
    static inline bool LogRecordQueued = false;

    // The device's push token as the notifications keep it, read when a run log
    // is sent; an empty token when unset. The notification service installs it.
    static inline std::function<std::string()> PushTokenSource;

    StatusMap SurvivalStatusDatas;
    StatusMap AdventureStatusDatas;
    PerformanceData AllStatusData;
    StatusMap EventStatusDatas;
    // Statistics are in place, fetched or read from the save; screens wait for it.
    bool IsLoaded = false;
    std::string Username;
    std::string _passcode;
    std::int32_t _rankId = 0;
    std::int32_t _countStars = 0;
    std::int32_t _score = 0;
    Korvane::Selvo::WebController* webController = nullptr;

    // Real seconds the own-records fetch waits for the server session before
    // the local save stands in, so that screens waiting for IsLoaded do not
    // wait for ever while the server cannot be reached. The fetch still runs
    // once the session comes up.
    float offlineLoadDelay = 5.0f;
    // Real seconds before the outbox is tried again after the server did not
    // answer; an answer of the server to any other exchange tries it at once.
    float outboxRetryDelay = 30.0f;

    // Statistics.
    void UpdateStats();
    std::int32_t CalcScore() const;
    std::int32_t CalcStars() const;
    std::int32_t CalcRankId() const;
    PlayerRankData CalcRank() const;
    // Rank for level id: after a new best (highScore) the one the server sent
    // back for the record, else the place on the fetched board.
    std::int32_t ReturnPlayerRank(std::int32_t id, std::int32_t levelMode, bool highScore) const;

    // Level completion, called by the level manager in this order:
    // CompleteLevel, WinLevel, then the routine LogLevelCompletion.
    void CompleteLevel(const LevelSettingsData& level, std::int32_t eventId);
    void SetLevelRecordScore(const LevelSettingsData& level, StatusMap& levelRecordData);
    void WinLevel(std::int32_t locId, Mode mode);
    // Stores a best the server has accepted, with its stars, and saves.
    void RegisterScore(const LevelSettingsData& level, StatusMap& levelRecordData);

    // Local save.
    void Save();
    void GetSurvivalStatus();

    // Reset and deletion.
    void ResetData();
    void ResetAppUser();
    void DeleteAppUser();

    // Statuses and positions used by the board fetches.
    void CreateSurvivalStatus(std::int32_t locId);
    void CreateAdventureStatus(std::int32_t locId);
    void CreateAllStatus(std::int32_t scoreFetched);
    std::int32_t CalcSurvivalRank(std::int32_t survivalId) const;
    std::int32_t CalcAdventureRank(std::int32_t adventureId) const;
    std::int32_t CalcEventRank(std::int32_t eventId) const;
    std::int32_t CalcAllRank() const;

    // Server routines; start them on this profile (StartCoroutine).
    engine::Routine WaitAPIControllerAndGetUsername();
    engine::Routine FetchRecords();
    engine::Routine CreateAppUser(std::function<void()> onDone);
    // usernameText: a component that is a UsernameFeedback, or none; it may be
    // destroyed while the request runs.
    engine::Routine ChangeUsername(std::string newusername, engine::Component* usernameText);
    engine::Routine LogStartRun(std::string levelName);
    engine::Routine LogLevelCompletion(std::int32_t levelId, std::int32_t score, Mode mode);
    // data may be none (the routine then ends). The level is copied when the
    // routine starts, so the best registered is the score that was sent.
    engine::Routine LogRecord(const LevelSettingsData* data, StatusMap* levelRecordData);
    engine::Routine LogRecord();
    engine::Routine LogEventRecord(std::int32_t id, const LevelSettingsData* data);
    // Sends what waits in the outbox, oldest first, once the session is up and
    // the own records are read, and whenever the server can be reached again.
    // Started at Start; runs as long as the profile.
    engine::Routine SendOutbox();

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Routine LogLevelRecord(LevelSettingsData level, StatusMap* levelRecordData);
    engine::Routine LogEventScore(std::int32_t id, std::int32_t score);
    engine::Routine ChangeUsernameFor(std::string newusername,
                                      engine::Ref<engine::Component> usernameText);
    void ReadOwnRecords(const nlohmann::ordered_json& rows);
    // Sends a task through the issuer with the profile's request settings; an
    // empty query completes at once with "Empty url".
    std::shared_ptr<Korvane::Selvo::WebRequest> Send(
        const std::string& query,
        const std::optional<nlohmann::ordered_json>& requestData = std::nullopt);
    // The run logs' request data: the push token and a fresh random id, by
    // which the server stores a log sent again only once.
    nlohmann::ordered_json RunLogData() const;
    std::int32_t LocalTotal() const;
    // The rank and the new best of an accepted level record.
    void AcceptLevelRecord(const LevelSettingsData& level, StatusMap* levelRecordData,
                           const nlohmann::ordered_json& answer);
    // The overall best to send: the larger of the kept one and the local total.
    std::int32_t OverallBest();
    // The server answered an exchange: what waits in the outbox may go now.
    void ServerAnswered() { outboxNow_ = true; }

    bool ownRecordsRead_ = false;
    bool outboxNow_ = false;
    float nextOutboxTry_ = 0.0f;
};

}  // namespace Korvane::Cryptsum
