#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "content/LevelSettingsData.h"
#include "questions/RoomData.h"

namespace Korvane::Cryptsum {

// What the battle asks of the level that runs it: the level's name and mode, the
// run and room bookkeeping, the stored best and the rank. The level manager
// implements it; until one is installed the battle uses a single-room host that
// plays the room given to BattleSetup and keeps its result there.
class BattleLevelHost {
  public:
    virtual ~BattleLevelHost() = default;
    virtual std::string ReturnLevelName() = 0;
    virtual LevelSettingsData::Mode ReturnLevelMode() = 0;
    virtual void StartRun() = 0;
    virtual void AddRoomScore(std::int32_t score) = 0;
    virtual void ChangeLevelScore() = 0;
    virtual void CompleteLevel() = 0;
    virtual bool IsLevelOver() = 0;
    virtual std::int32_t ReturnLevelMaxScore() = 0;
    virtual std::int32_t ReturnPlayerRank(bool highScore) = 0;
    // True once the last level-record log has ended (the score panel waits for it).
    virtual bool LogRecordFinished() = 0;
    // The room being played, counted from 1, and how many rooms the run has; a
    // host with no chain of rooms answers 1 of 1.
    virtual std::int32_t ReturnRoomNumber() { return 1; }
    virtual std::int32_t ReturnRoomTotal() { return 1; }
    // Stars the level's score earned, once the level is complete (0 before, or
    // when the level has no star table).
    virtual std::int32_t ReturnLevelStars() { return 0; }
};

// How one room of play ended, and what happened in it. Written by the battle while
// the room plays; read by tests, the designer's bot and whoever loaded the room.
struct BattleOutcome {
    bool finished = false;  // won or lost
    bool won = false;
    std::int32_t seconds = 0;  // the room's score: whole seconds of the level timer
    int spawned = 0;
    int killed = 0;   // death sequences completed
    int shields = 0;  // shields broken
    int wrong = 0;    // complete wrong answers (clear key on no attempt included)
    int right = 0;    // questions answered right
    int beaten = 0;   // monsters whose last shield broke
    int suddenDeaths = 0;
};

// The room the next "GameScene" plays. Whoever loads the scene (the level manager,
// a test, the designer's bot) calls Configure first; the scene's build hands the
// room and mode to the spawner. The room must outlive the scene (rooms belong to
// the shared data set). Process-wide, main thread only.
class BattleSetup {
  public:
    static void Configure(RoomData* room, LevelSettingsData::Mode mode, std::string levelName);

    static RoomData* room();
    static LevelSettingsData::Mode mode();
    static const std::string& levelName();

    // The level's side of the battle; nullptr restores the single-room host.
    static void SetHost(std::shared_ptr<BattleLevelHost> host);
    static BattleLevelHost& Host();

    // Reset when a battle controller wakes; filled in as the room plays.
    static BattleOutcome& Outcome();
};

}  // namespace Korvane::Cryptsum
