#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/LevelSettingsData.h"
#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "questions/RoomData.h"

namespace engine {
class Scene;
}

namespace Korvane::Cryptsum {

class MonsterSpawner;
class Player;

// Holds the run in progress: the level, the current room, the count of rooms
// played and each won room's score. It loads "GameScene" for every room, hands
// the room to the scene's spawner once the scene has loaded, sums the room
// scores into the level's score at the end, and completes the level (the
// profile's statistics and server logs, the unlock counter). It is the battle's
// level host (BattleSetup), so the battle reports to it.
//
// One per process: the first one becomes Instance() and survives every scene
// load; a later copy destroys its own object when it wakes. Main thread only.
class LevelManager : public engine::Behaviour {
  public:
    using Mode = LevelSettingsData::Mode;

    // Preference holding the highest level Index unlocked so far (0 when absent).
    static constexpr const char* kLevelsUnlockedKey = "LevelsUnlocked";
    static constexpr const char* kBattleScene = "GameScene";
    static constexpr const char* kMenuScene = "RoomMenu";
    static constexpr const char* kScoreboardScene = "Scoreboard";

    // How the last completed level ended, as the last room's win panel shows it.
    struct LevelResult {
        bool completed = false;  // a level was completed in the current room
        std::int32_t score = 0;
        std::int32_t previousBest = 0;  // the stored best before this run
        bool newBest = false;           // score above the previous best
    };

    static LevelManager* Instance();

    LevelSettingsData* currentLevelSettingsData = nullptr;
    RoomData* currentRoomData = nullptr;
    engine::Ref<MonsterSpawner> monsterSpawner;
    engine::Ref<Player> player;
    std::int32_t roomCount = 0;
    std::vector<std::int32_t> roomsScore;
    std::int32_t EventId = 0;

    // Starts a fresh run of the level (a non-event run with eventId 0), dropping
    // the rooms and scores of any run in progress, and loads the battle scene. A level that cannot
    // be played (none, or no first room) starts nothing, leaves the current scene and run as they
    // are, and returns false.
    bool LoadLevel(LevelSettingsData* level, std::int32_t eventId);
    void NextRoom();
    void NextLevel();
    void RestartLevel();
    void StartRun();
    void AddRoomScore(std::int32_t score);
    void ChangeLevelScore();
    void CompleteLevel();
    bool IsLevelOver() const;
    Mode ReturnLevelMode() const;
    std::int32_t ReturnLevelMaxScore() const;
    std::int32_t ReturnPlayerRank(bool highScore) const;
    std::string ReturnLevelName() const;

    // The run's result once CompleteLevel ran in this room; cleared at each scene load.
    const LevelResult& LastResult() const { return lastResult_; }

    // The stored unlock counter, and whether a level may be started now.
    static std::int32_t LevelsUnlocked();
    static bool IsUnlocked(const LevelSettingsData& level);
    // A level that a run can start: it has at least one first room.
    static bool IsPlayable(const LevelSettingsData* level);

    // The name shown for a level: the Name of its row in its own mode's level
    // table, else the asset name.
    static std::string DisplayName(const LevelSettingsData& level);

    // The player's statistics on the level's board (best, stars); none without a
    // profile or before the level was played.
    static std::int32_t StoredBest(const LevelSettingsData& level);
    static std::int32_t StoredStars(const LevelSettingsData& level);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void OnSceneLoaded(engine::Scene& scene);
    void SetupRoom();
    void FirstSetup();
    void LoadRoomData();
    void UnlockLevels();
    void ClearRun();
    Player* FindPlayer() const;

    static engine::Ref<LevelManager> instance;
    engine::Event<engine::Scene&>::Id sceneLoadedId_ = 0;
    bool isInstance_ = false;
    LevelResult lastResult_;
};

}  // namespace Korvane::Cryptsum
