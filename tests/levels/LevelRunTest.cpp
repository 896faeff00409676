#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "LevelsFixture.h"
#include "battle/GameManager.h"
#include "battle/MonsterSpawner.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "framework/web/ScriptedTransport.h"
#include "framework/web/WebController.h"
#include "framework/web/WebForm.h"
#include "levels/GameOverPanel.h"
#include "levels/SceneryManager.h"
#include "questions/SumsTemplate.h"
#include "records/Player.h"
#include "records/Scoreboard.h"

namespace Korvane::Cryptsum::testing {

namespace {

engine::Button* PanelButton(engine::GameObject* panel, const std::string& name) {
    for (size_t i = 0; i < panel->childCount(); ++i)
        if (panel->child(i)->name() == name) return panel->child(i)->GetComponent<engine::Button>();
    return nullptr;
}

// The room-progress block of an end panel, or null when the panel has none.
engine::GameObject* RoomProgress(engine::GameObject* panel) {
    for (size_t i = 0; i < panel->childCount(); ++i)
        if (panel->child(i)->name() == "RoomProgress") return panel->child(i);
    return nullptr;
}

std::string ChildText(engine::GameObject* block, const std::string& name) {
    for (size_t i = 0; i < block->childCount(); ++i)
        if (block->child(i)->name() == name)
            return block->child(i)->GetComponent<engine::Text>()->text();
    return {};
}

// True once `battle` is gone. Taken before the step that replaces it and held by
// reference, not by address: the next room's controller may be made at the
// address the old one had.
std::function<bool()> Replaced(GameManager* battle) {
    engine::Ref<GameManager> old(battle);
    return [old] { return !old; };
}

}  // namespace

// Both rooms of A1 won: the rooms chain, the scores add up, the next level
// unlocks, and the last room's panel shows the level's result and leads on.
TEST_F(LevelsTest, TwoRoomAdventureChainsRoomsSumsScoresAndUnlocksTheNextLevel) {
    Selvo::PlayerController::Set("username", "tester");
    OpenMenu();
    AddProfile();
    Player* profile = engine::FindObjectOfType<Player>();
    profile->CreateAdventureStatus(a1.Id);
    profile->AdventureStatusDatas.find(a1.Id)->second.MaxScore = 1000;
    SceneryData scenery;
    scenery.name = "Red";
    scenery.FloorMaterial.Color = {0.8f, 0.1f, 0.1f, 1.0f};
    scenery.LightsColor = {0.2f, 0.3f, 1.0f, 1.0f};
    a1.sceneryData = &scenery;
    SumsTemplate::lastSolutions = {1, 2, 3};
    ASSERT_TRUE(manager().LoadLevel(&a1, 0));
    ASSERT_TRUE(WaitForBattle());
    EXPECT_TRUE(SumsTemplate::lastSolutions.empty());
    EXPECT_EQ(manager().currentRoomData, &roomA);
    EXPECT_EQ(engine::FindObjectOfType<MonsterSpawner>()->currentRoom, &roomA);
    EXPECT_EQ(Scoreboard::CurrentLevelIndex,
              Scoreboard::LevelPosition(a1.LevelMode, a1.Id, a1.Index));
    // The corridor wears the level's scenery.
    auto* dressing = engine::FindObjectOfType<SceneryManager>();
    ASSERT_NE(dressing, nullptr);
    EXPECT_EQ(dressing->sceneryData, &scenery);
    ASSERT_FALSE(dressing->floors.empty());
    EXPECT_FLOAT_EQ(dressing->floors.front()->sharedMaterial()->color().r, 0.8f);
    ASSERT_FALSE(dressing->lights.empty());
    EXPECT_FLOAT_EQ(dressing->lights.front()->color().b, 1.0f);

    const BattleOutcome first = PlayRoom();
    ASSERT_TRUE(first.won);
    GameManager* battle = GameManager::Instance();
    engine::GameObject* win = battle->gameWinPanel.get();
    ASSERT_TRUE(harness_.StepUntil([win] { return win->activeInHierarchy(); }));
    auto* panel = win->GetComponent<GameOverPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->nextRoomButton->activeSelf());
    EXPECT_FALSE(panel->nextLevelButton->activeSelf());
    EXPECT_FALSE(PanelButton(win, "Retry")->gameObject()->activeSelf());
    // The middle of the panel tells how far the level has come.
    engine::GameObject* progress = RoomProgress(win);
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->activeSelf());
    EXPECT_EQ(ChildText(progress, "Caption"), "Room 1 of 2 cleared");
    EXPECT_EQ(ChildText(progress, "Pips"), "\u25CF  \u25CB");
    EXPECT_EQ(manager().roomsScore, std::vector<std::int32_t>{first.seconds});
    EXPECT_EQ(LevelManager::LevelsUnlocked(), 0);

    {
        const auto gone = Replaced(battle);
        ASSERT_TRUE(ui_.ClickButton(*panel->nextRoomButton->GetComponent<engine::Button>()));
        ASSERT_TRUE(harness_.StepUntil(gone));
    }
    ASSERT_TRUE(WaitForBattle());
    EXPECT_EQ(manager().roomCount, 1);
    EXPECT_EQ(manager().currentRoomData, &roomB);
    EXPECT_EQ(engine::FindObjectOfType<MonsterSpawner>()->currentRoom, &roomB);

    const BattleOutcome second = PlayRoom();
    ASSERT_TRUE(second.won);
    battle = GameManager::Instance();
    win = battle->gameWinPanel.get();
    ASSERT_TRUE(harness_.StepUntil([win] { return win->activeInHierarchy(); }));
    panel = win->GetComponent<GameOverPanel>();
    EXPECT_FALSE(panel->nextRoomButton->activeSelf());
    EXPECT_TRUE(panel->nextLevelButton->activeSelf());
    // The level's last panel has its score there instead.
    EXPECT_FALSE(RoomProgress(win)->activeSelf());
    EXPECT_EQ(a1.Score, first.seconds + second.seconds);
    EXPECT_TRUE(manager().roomsScore.empty());
    EXPECT_EQ(LevelManager::LevelsUnlocked(), a2.Index);
    // The win panel shows the level's score against the stored best, not the
    // last room's seconds.
    const std::string levelScore = "Score\n" + std::to_string(a1.Score);
    ASSERT_TRUE(harness_.StepUntil([&] { return battle->levelScoreText->text() == levelScore; }));
    EXPECT_EQ(battle->levelHighScoreText->text(), "High\n1000");
    EXPECT_FALSE(battle->newHighScoreText->activeSelf());
    EXPECT_FALSE(manager().LastResult().newBest);
    EXPECT_TRUE(profile->AdventureStatusDatas.find(a1.Id)->second.Defeated);

    {
        const auto gone = Replaced(battle);
        ASSERT_TRUE(ui_.ClickButton(*panel->nextLevelButton->GetComponent<engine::Button>()));
        ASSERT_TRUE(harness_.StepUntil(gone));
    }
    ASSERT_TRUE(WaitForBattle());
    EXPECT_EQ(manager().currentLevelSettingsData, &a2);
    EXPECT_EQ(manager().roomCount, 0);
    EXPECT_EQ(manager().currentRoomData, &roomA2);
}

// TotalRooms counts the rooms after the first: 0 completes the level with its
// first room, 2 with its third. Earlier rooms offer the next room; the last
// offers the next level, and the level's score is the sum of its rooms.
TEST_F(LevelsTest, TotalRoomsDecidesWhichRoomCompletesTheLevel) {
    for (const std::int32_t totalRooms : {0, 2}) {
        SCOPED_TRACE(totalRooms);
        Selvo::PlayerController::Set(LevelManager::kLevelsUnlockedKey, std::int32_t{0});
        OpenMenu();
        a1.TotalRooms = totalRooms;
        a1.Score = 0;
        ASSERT_TRUE(manager().LoadLevel(&a1, 0));
        std::int32_t sum = 0;
        for (std::int32_t room = 0; room <= totalRooms; ++room) {
            const std::int32_t seconds = WinRoom();
            ASSERT_GE(seconds, 0) << "room " << room;
            sum += seconds;
            auto* panel = GameManager::Instance()->gameWinPanel->GetComponent<GameOverPanel>();
            const bool last = room == totalRooms;
            EXPECT_EQ(manager().LastResult().completed, last) << "room " << room;
            EXPECT_EQ(panel->nextLevelButton->activeSelf(), last) << "room " << room;
            EXPECT_EQ(panel->nextRoomButton->activeSelf(), !last) << "room " << room;
            if (!last) {
                ASSERT_TRUE(GoToNextRoom());
            }
        }
        EXPECT_EQ(a1.Score, sum);
        EXPECT_EQ(manager().currentRoomData, totalRooms == 0 ? &roomA : &roomC);
        EXPECT_EQ(LevelManager::LevelsUnlocked(), a2.Index);
    }
}

// A run left after a won room (to the menu, or by starting the level again from
// the battle) leaves nothing behind: the next run of the level starts at its
// first room and scores only its own rooms.
TEST_F(LevelsTest, AnAbandonedRunLeavesNoRoomsOrScoreToTheNextRun) {
    struct Case {
        const char* name;
        bool viaMenu;
    };
    for (const Case c : {Case{"menu", true}, Case{"restart from the battle", false}}) {
        SCOPED_TRACE(c.name);
        OpenMenu();
        a1.Score = 0;
        ASSERT_TRUE(manager().LoadLevel(&a1, 0));
        ASSERT_GE(WinRoom(), 0);
        ASSERT_EQ(manager().roomsScore.size(), 1u);
        if (c.viaMenu) {
            engine::GameObject* win = GameManager::Instance()->gameWinPanel.get();
            ASSERT_TRUE(ui_.ClickButton(*PanelButton(win, "Menu")));
            ASSERT_TRUE(WaitForScene(LevelManager::kMenuScene));
        }
        engine::Ref<GameManager> abandoned = GameManager::Instance();
        ASSERT_TRUE(manager().LoadLevel(&a1, 0));
        EXPECT_EQ(manager().roomCount, 0);
        EXPECT_TRUE(manager().roomsScore.empty());
        ASSERT_TRUE(harness_.StepUntil([&abandoned] { return !abandoned; }));
        const std::int32_t first = WinRoom();
        ASSERT_GE(first, 0);
        EXPECT_EQ(manager().currentRoomData, &roomA);
        EXPECT_FALSE(manager().LastResult().completed);
        ASSERT_TRUE(GoToNextRoom());
        const std::int32_t second = WinRoom();
        ASSERT_GE(second, 0);
        EXPECT_TRUE(manager().LastResult().completed);
        EXPECT_EQ(a1.Score, first + second);
    }
}

// The unlock counter only goes up, and only when the level has a next one.
TEST_F(LevelsTest, CompletingALevelRaisesTheUnlockCounterOnlyWhenLarger) {
    OpenMenu();
    struct Case {
        std::int32_t stored;
        bool hasNext;
        std::int32_t expected;
    };
    const Case cases[] = {{0, true, 1}, {1, true, 1}, {5, true, 5}, {0, false, 0}};
    for (const Case& c : cases) {
        Selvo::PlayerController::Set(LevelManager::kLevelsUnlockedKey, c.stored);
        a1.NextLevel = c.hasNext ? &a2 : nullptr;
        manager().currentLevelSettingsData = &a1;
        manager().AddRoomScore(4);
        manager().AddRoomScore(6);
        manager().ChangeLevelScore();
        manager().CompleteLevel();
        EXPECT_EQ(a1.Score, 10);
        EXPECT_EQ(LevelManager::LevelsUnlocked(), c.expected)
            << "stored " << c.stored << (c.hasNext ? " with" : " without") << " a next level";
    }
}

// A Survival run ends with its game over: the seconds lasted become the level's
// score and the profile gets the completion. When the server never takes the new
// best (no session yet, or no answer), the best stays as it was and the score
// panel still shows once the record log has given up.
TEST_F(LevelsTest, SurvivalGameOverRecordsTheSecondsSurvived) {
    Selvo::PlayerController::Set("username", "tester");
    auto transport = std::make_shared<Selvo::ScriptedTransport>();
    transport->responder = [](const Selvo::HttpRequestSpec&) {
        return Selvo::ScriptedTransport::ConnectionError("Connection refused");
    };
    struct Case {
        const char* name;
        bool session;
    };
    for (const Case c : {Case{"no session", false}, Case{"server unreachable", true}}) {
        SCOPED_TRACE(c.name);
        OpenMenu();
        Selvo::APIController::IsAppSessionInitialized = c.session;
        transport->sent.clear();
        engine::GameObject* controllers = engine::GameObject::Create("Controllers");
        auto* web = controllers->AddComponent<Selvo::WebController>();
        web->transport = transport;
        web->baseAPIUrl = "http://api.test/api?v=1";
        controllers->AddComponent<Player>();
        harness_.StepFrames(1);
        ASSERT_TRUE(manager().LoadLevel(&s1, 0));
        ASSERT_TRUE(WaitForBattle());
        harness_.StepSeconds(4.5);
        GameManager* battle = GameManager::Instance();
        const auto seconds = static_cast<std::int32_t>(battle->levelTimer);
        ASSERT_GE(seconds, 3);
        battle->GameOver();
        engine::GameObject* lost = battle->gameOverPanel.get();
        ASSERT_TRUE(harness_.StepUntil([lost] { return lost->activeInHierarchy(); }));
        EXPECT_EQ(s1.Score, seconds);
        EXPECT_TRUE(manager().roomsScore.empty());
        EXPECT_TRUE(manager().LastResult().completed);
        EXPECT_TRUE(manager().LastResult().newBest);
        const Player* profile = engine::FindObjectOfType<Player>();
        ASSERT_TRUE(profile->SurvivalStatusDatas.contains(s1.Id));
        EXPECT_TRUE(profile->SurvivalStatusDatas.find(s1.Id)->second.Defeated);
        ASSERT_TRUE(harness_.StepUntil([battle] { return battle->levelScoreText->text() != ""; }));
        EXPECT_EQ(battle->levelScoreText->text(), "Score\n" + std::to_string(seconds));
        EXPECT_TRUE(Player::LogRecordFinished);
        EXPECT_EQ(profile->SurvivalStatusDatas.find(s1.Id)->second.MaxScore, 0);
        size_t records = 0;
        for (const auto& spec : transport->sent)
            records += spec.url.find("task=AppRecord") != std::string::npos;
        EXPECT_EQ(records, c.session ? 2u : 0u);
        engine::DestroyImmediate(controllers);
    }
}

// A lost room is played again with the earlier rooms' scores kept; the main menu
// leaves no run, and a level started afterwards begins at its first room.
TEST_F(LevelsTest, LostRoomPlaysAgainAndTheMenuEndsTheRun) {
    OpenMenu();
    ASSERT_TRUE(manager().LoadLevel(&a1, 0));
    ASSERT_TRUE(WaitForBattle());
    const BattleOutcome first = PlayRoom();
    ASSERT_TRUE(first.won);
    GameManager* battle = GameManager::Instance();
    engine::GameObject* win = battle->gameWinPanel.get();
    ASSERT_TRUE(harness_.StepUntil([win] { return win->activeInHierarchy(); }));
    {
        const auto gone = Replaced(battle);
        manager().NextRoom();
        ASSERT_TRUE(harness_.StepUntil(gone));
    }
    ASSERT_TRUE(WaitForBattle());

    battle = GameManager::Instance();
    battle->GameOver();
    engine::GameObject* lost = battle->gameOverPanel.get();
    ASSERT_TRUE(harness_.StepUntil([lost] { return lost->activeInHierarchy(); }));
    EXPECT_EQ(manager().roomsScore.size(), 1u);  // a lost Adventure room adds nothing
    // Lost in the second room: the first stays cleared.
    ASSERT_NE(RoomProgress(lost), nullptr);
    EXPECT_TRUE(RoomProgress(lost)->activeSelf());
    EXPECT_EQ(ChildText(RoomProgress(lost), "Caption"), "Lost in room 2 of 2");
    EXPECT_EQ(ChildText(RoomProgress(lost), "Pips"), "\u25CF  \u25CB");
    {
        const auto gone = Replaced(battle);
        ASSERT_TRUE(ui_.ClickButton(*PanelButton(lost, "Retry")));
        ASSERT_TRUE(harness_.StepUntil(gone));
    }
    ASSERT_TRUE(WaitForBattle());
    EXPECT_FALSE(GameManager::IsGameOver);
    EXPECT_EQ(manager().currentRoomData, &roomB);
    EXPECT_EQ(manager().roomCount, 1);
    EXPECT_EQ(manager().roomsScore, std::vector<std::int32_t>{first.seconds});

    battle = GameManager::Instance();
    battle->GameOver();
    lost = battle->gameOverPanel.get();
    ASSERT_TRUE(harness_.StepUntil([lost] { return lost->activeInHierarchy(); }));
    ASSERT_TRUE(ui_.ClickButton(*PanelButton(lost, "Menu")));
    ASSERT_TRUE(WaitForScene(LevelManager::kMenuScene));
    EXPECT_EQ(manager().currentLevelSettingsData, nullptr);
    EXPECT_EQ(manager().currentRoomData, nullptr);
    EXPECT_EQ(manager().roomCount, 0);
    EXPECT_TRUE(manager().roomsScore.empty());

    ASSERT_TRUE(manager().LoadLevel(&a1, 0));
    ASSERT_TRUE(WaitForBattle());
    EXPECT_EQ(manager().currentRoomData, &roomA);
}

// The last level of a chain leads back to the menu; a level that cannot be
// played starts nothing.
TEST_F(LevelsTest, NextLevelOnTheLastLevelReturnsToTheMenuAndBrokenLevelsNeverStart) {
    OpenMenu();
    ASSERT_TRUE(manager().LoadLevel(&a2, 7));
    ASSERT_TRUE(WaitForBattle());
    EXPECT_EQ(manager().EventId, 7);
    manager().NextLevel();
    ASSERT_TRUE(WaitForScene(LevelManager::kMenuScene));
    EXPECT_EQ(manager().currentLevelSettingsData, nullptr);

    LevelSettingsData empty;
    empty.name = "Empty";
    EXPECT_FALSE(manager().LoadLevel(&empty, 0));
    EXPECT_FALSE(manager().LoadLevel(nullptr, 3));
    harness_.StepFrames(3);
    EXPECT_EQ(ActiveScene(), LevelManager::kMenuScene);
    EXPECT_EQ(manager().currentLevelSettingsData, nullptr);
}

// Several first rooms: each run starts in a drawn one, and every one turns up.
TEST_F(LevelsTest, SeveralFirstRoomsAreDrawnAtRandom) {
    OpenMenu();
    a1.FirstRoom = {&roomA, &roomB, &roomA2};
    std::set<RoomData*> seen;
    for (int run = 0; run < 12; ++run) {
        ASSERT_TRUE(manager().LoadLevel(&a1, 0));
        ASSERT_TRUE(WaitForScene(LevelManager::kBattleScene));
        harness_.StepFrames(1);
        seen.insert(manager().currentRoomData);
        EXPECT_EQ(engine::FindObjectOfType<MonsterSpawner>()->currentRoom,
                  manager().currentRoomData);
        OpenMenu();
    }
    EXPECT_EQ(seen.size(), 3u);
}

}  // namespace Korvane::Cryptsum::testing

namespace Korvane::Cryptsum::testing {

// An event run logs the level's run start, then the event's, when the countdown
// ends; winning it logs the level's completion.
TEST_F(LevelsTest, EventRunLogsTheLevelThenTheEventStart) {
    Selvo::PlayerController::Set("username", "tester");
    OpenMenu();
    auto transport = std::make_shared<Selvo::ScriptedTransport>();
    transport->responder = [](const Selvo::HttpRequestSpec&) {
        return Selvo::ScriptedTransport::ConnectionError("Connection refused");
    };
    engine::GameObject* controllers = engine::GameObject::Create("Controllers");
    auto* web = controllers->AddComponent<Selvo::WebController>();
    web->transport = transport;
    web->baseAPIUrl = "http://api.test/api?v=1";
    controllers->AddComponent<Player>();
    harness_.StepFrames(1);

    a1.Id = 3;
    a1.TotalRooms = 0;
    ASSERT_TRUE(manager().LoadLevel(&a1, 12));
    ASSERT_TRUE(WaitForBattle());
    ASSERT_TRUE(PlayRoom().won);
    harness_.StepSeconds(2.0);
    std::vector<std::string> logs;
    for (const auto& spec : transport->sent) {
        const auto query = Selvo::WebForm::Parse(spec.url.substr(spec.url.find('?') + 1));
        if (query.Get("task") == "AppLog")
            logs.push_back(query.Get("Name") + " " + query.Get("Value"));
    }
    ASSERT_GE(logs.size(), 3u);
    EXPECT_EQ(logs[0], "Start Adventure_3");
    EXPECT_EQ(logs[1], "Start Event_12");
    EXPECT_EQ(logs[2].rfind("Adventure_3_Win", 0), 0u) << logs[2];
}

}  // namespace Korvane::Cryptsum::testing
