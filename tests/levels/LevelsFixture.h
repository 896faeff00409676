#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/BattleSetup.h"
#include "content/LevelSettingsData.h"
#include "levels/LevelManager.h"
#include "questions/RoomData.h"
#include "support/SceneHarness.h"
#include "support/UiHarness.h"

namespace Korvane::Cryptsum::testing {

// The level manager over the real "GameScene" in a headless engine, with small
// levels the test owns: Adventure "A1" of two rooms (roomA then roomB; roomB leads
// on to roomC for longer runs) followed by the locked "A2" (Index 1, one room), and
// the Survival level "S1". "RoomMenu" is a bare scene, unless a test registers the
// real menu; the manager is made as the first scene makes it, to outlive them all.
class LevelsTest : public ::testing::Test {
  protected:
    LevelsTest();
    ~LevelsTest() override;

    // Loads the menu scene now (the manager is made there once).
    void OpenMenu();
    // Waits for the loaded room's battle, lets the bot win it and waits for the win
    // panel; the room's seconds, or -1 when any step failed.
    std::int32_t WinRoom();
    // The manager's NextRoom, stepping until the won room's scene is gone.
    bool GoToNextRoom();
    // Lets the battle bot play the loaded room to its end.
    BattleOutcome PlayRoom(double maxSeconds = 120.0);
    // Steps until the battle scene's controller of a fresh load has its countdown over.
    bool WaitForBattle();
    // Steps until the scene of that name is active.
    bool WaitForScene(const std::string& name, int maxFrames = 120);
    // A profile with no server behind it (its logs end at once, unanswered).
    void AddProfile();

    LevelManager& manager() const { return *LevelManager::Instance(); }
    static std::string ActiveScene();

    engine::testing::SceneHarness harness_;
    engine::testing::UiHarness ui_{harness_};
    RoomData roomA, roomB, roomC, roomA2, roomS;
    LevelSettingsData a1, a2, s1;
};

}  // namespace Korvane::Cryptsum::testing
