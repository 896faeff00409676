/*
 * Keeps the process-wide state behind BattleSetup in one function-local static, created on first
 * use. Configure fills in the room, mode and name, which the accessors hand out; the host and the
 * outcome live beside them and are changed separately. Host() falls back to a SingleRoomHost,
 * which answers from that same state.
 */
#include "battle/BattleSetup.h"

#include <utility>

namespace Korvane::Cryptsum {

namespace {

struct SetupState {
    RoomData* room = nullptr;
    LevelSettingsData::Mode mode = LevelSettingsData::Mode::Adventure;
    std::string levelName;
    std::shared_ptr<BattleLevelHost> host;
    BattleOutcome outcome;
};

SetupState& State() {
    static SetupState state;
    return state;
}

// One room, one level: the room is the whole level, nothing is stored and the
// record log is never waited for.
class SingleRoomHost : public BattleLevelHost {
  public:
    // Read from the state at each call, so a later Configure shows at once.
    std::string ReturnLevelName() override { return State().levelName; }
    LevelSettingsData::Mode ReturnLevelMode() override { return State().mode; }
    void StartRun() override {}
    void AddRoomScore(std::int32_t score) override { levelScore_ += score; }
    void ChangeLevelScore() override {}
    void CompleteLevel() override {}
    // Makes a won room go straight on to the level's completion and score.
    bool IsLevelOver() override { return true; }
    std::int32_t ReturnLevelMaxScore() override { return 0; }
    std::int32_t ReturnPlayerRank(bool) override { return 0; }
    bool LogRecordFinished() override { return true; }

  private:
    std::int32_t levelScore_ = 0;
};

}  // namespace

void BattleSetup::Configure(RoomData* room, LevelSettingsData::Mode mode, std::string levelName) {
    State().room = room;
    State().mode = mode;
    State().levelName = std::move(levelName);
}

RoomData* BattleSetup::room() {
    return State().room;
}
LevelSettingsData::Mode BattleSetup::mode() {
    return State().mode;
}
const std::string& BattleSetup::levelName() {
    return State().levelName;
}

// Storing null only empties the slot; the next Host() call builds a fresh SingleRoomHost.
void BattleSetup::SetHost(std::shared_ptr<BattleLevelHost> host) {
    State().host = std::move(host);
}

BattleLevelHost& BattleSetup::Host() {
    if (!State().host) State().host = std::make_shared<SingleRoomHost>();
    return *State().host;
}

BattleOutcome& BattleSetup::Outcome() {
    return State().outcome;
}

}  // namespace Korvane::Cryptsum
