#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "LevelsFixture.h"
#include "battle/GameManager.h"
#include "battle/MonsterSpawner.h"
#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "framework/core/PlayerController.h"
#include "levels/Autoplay.h"
#include "levels/LevelButton.h"
#include "levels/TrainingSettings.h"
#include "scenes/RoomMenuScene.h"
#include "services/presentation/DanceMummyButton.h"

namespace Korvane::Cryptsum::testing {

namespace {

engine::Button* FindButton(const std::string& name) {
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
        if (button->gameObject()->name() == name) return button;
    return nullptr;
}

void UseShippedData() {
    if (!GameData::Shared()) {
        ASSERT_TRUE(GameData::LoadShared(AssetPaths::AssetsDirectory()));
    }
}

}  // namespace

// A locked level's button cannot start it until the counter reaches its Index.
TEST_F(LevelsTest, LockedLevelButtonIsUsableOnlyOnceUnlocked) {
    harness_.Register(LevelManager::kMenuScene, [this](engine::Scene&) {
        engine::Canvas* canvas = engine::testing::UiHarness::MakeCanvas();
        engine::Button* button = engine::testing::UiHarness::MakeButton(
            canvas->transform(), "A2", {0.0f, 0.0f}, {600.0f, 200.0f}, "A2");
        button->gameObject()->AddComponent<LevelButton>()->level = &a2;
    });
    Selvo::PlayerController::Set(LevelManager::kLevelsUnlockedKey, a2.Index - 1);
    OpenMenu();
    auto* levelButton = engine::FindObjectOfType<LevelButton>();
    EXPECT_FALSE(levelButton->IsUsable());
    ui_.ClickButton(*levelButton->button);
    harness_.StepFrames(3);
    EXPECT_EQ(ActiveScene(), LevelManager::kMenuScene);
    EXPECT_EQ(manager().currentLevelSettingsData, nullptr);

    Selvo::PlayerController::Set(LevelManager::kLevelsUnlockedKey, a2.Index);
    OpenMenu();
    levelButton = engine::FindObjectOfType<LevelButton>();
    EXPECT_TRUE(levelButton->IsUsable());
    EXPECT_TRUE(ui_.ClickButton(*levelButton->button));
    ASSERT_TRUE(WaitForBattle());
    EXPECT_EQ(manager().currentLevelSettingsData, &a2);
    EXPECT_EQ(manager().EventId, 0);
}

// The program's first menu opens on the marching mummies with only "Show Menu"
// to tap; that tap brings the levels, and the next visit opens on them.
TEST_F(LevelsTest, TheFirstMenuOpensOnTheMummiesAndShowMenuBringsTheLevels) {
    UseShippedData();
    harness_.Register(LevelManager::kMenuScene, RoomMenuScene::Build);
    DanceMummyButton::gameStarted = false;
    harness_.Load(LevelManager::kMenuScene);
    harness_.StepFrames(2);
    EXPECT_EQ(FindButton("Level_Adventure_1"), nullptr) << "the levels show over the mummies";
    engine::Button* dance = FindButton("DanceButton");
    ASSERT_NE(dance, nullptr);
    ASSERT_TRUE(ui_.ClickButton(*dance));
    EXPECT_NE(FindButton("Level_Adventure_1"), nullptr);

    harness_.Load(LevelManager::kMenuScene);
    harness_.StepFrames(2);
    EXPECT_NE(FindButton("Level_Adventure_1"), nullptr);
    EXPECT_FALSE(engine::FindObjectOfType<DanceMummyButton>()->showingDance);
}

// The training sliders, moved as a finger would, make the room they show, and
// the confirm control starts it.
// A level list longer than the screen scrolls by dragging, so every level can be
// reached.
TEST_F(LevelsTest, LongLevelListScrollsIntoView) {
    UseShippedData();
    harness_.Register(LevelManager::kMenuScene, RoomMenuScene::Build);
    OpenMenu();
    engine::Button* last = nullptr;
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
        if (button->gameObject()->name().rfind("Level_Adventure_", 0) == 0) last = button;
    ASSERT_NE(last, nullptr);
    auto* list = last->transform()->parent()->parent()->GetComponent<engine::RectTransform>();
    ASSERT_NE(list, nullptr);
    auto* card = last->GetComponent<engine::RectTransform>();
    const engine::Rect view = list->screenRect();
    ASSERT_LT(card->screenRect().yMax(), view.yMin()) << "the last card starts below the list";

    // Drag upward until the last card is inside the list.
    for (int i = 0; i < 20 && card->screenRect().yMin() < view.yMin(); ++i)
        ui_.Drag({view.center().x, view.yMin() + 20.0f}, {view.center().x, view.yMax() - 20.0f});
    EXPECT_GE(card->screenRect().yMin(), view.yMin() - 1.0f);
    EXPECT_LE(card->screenRect().yMax(), view.yMax() + 1.0f);
}

TEST_F(LevelsTest, TrainingSlidersComposeTheRoomTheyShow) {
    UseShippedData();
    harness_.Register(LevelManager::kMenuScene, RoomMenuScene::Build);
    OpenMenu();
    ASSERT_TRUE(ui_.ClickButton(*FindButton(RoomMenuScene::kTrainingTab)));
    auto* training = engine::FindObjectOfType<TrainingSettings>();
    ASSERT_NE(training, nullptr);
    ASSERT_NE(training->roomData, nullptr);

    auto drag = [this](engine::Ref<engine::Slider>& slider, float value) {
        ui_.DragSliderTo(*slider,
                         (value - slider->minValue()) / (slider->maxValue() - slider->minValue()));
        EXPECT_FLOAT_EQ(slider->value(), value);
    };
    // First a mix, then only Level4 divisions: confirming again rebuilds the list.
    drag(training->sumSlider, 3);
    drag(training->exponentialSlider, 5);
    training->SetSettings();
    {
        const auto& kinds = training->roomData->MonsterWaves.front().MonsterTypes;
        ASSERT_EQ(kinds.size(), 2u);
        EXPECT_EQ(kinds[0].SumType, std::vector{MonstersData::SumsType::Sum});
        EXPECT_EQ(kinds[0].SumDifficulty, std::vector{MonstersData::SumsLevel::Level3});
        EXPECT_EQ(kinds[1].SumType, std::vector{MonstersData::SumsType::Exponential});
        EXPECT_EQ(kinds[1].SumDifficulty, std::vector{MonstersData::SumsLevel::Level5});
    }

    // Every type off, mixed speeds, zig-zag allowed: level-1 sums only, and the
    // speed and the movement are left to the difficulty picker's draws.
    drag(training->sumSlider, 0);
    drag(training->exponentialSlider, 0);
    drag(training->monsterSpeedSlider, 0);
    drag(training->movePatternSlider, 1);
    training->SetSettings();
    {
        const auto& kinds = training->roomData->MonsterWaves.front().MonsterTypes;
        ASSERT_EQ(kinds.size(), 1u);
        EXPECT_EQ(kinds[0].SumType, std::vector{MonstersData::SumsType::Sum});
        EXPECT_EQ(kinds[0].SumDifficulty, std::vector{MonstersData::SumsLevel::Level1});
        EXPECT_TRUE(kinds[0].MoveSpeedMultiplier.empty());
        EXPECT_TRUE(kinds[0].MonsterAbility.empty());
    }

    drag(training->divisionSlider, 4);
    drag(training->waveTimeSlider, 30);
    drag(training->monsterSpawnSlider, 3);
    drag(training->monsterSpeedSlider, 2);
    drag(training->monsterSpawnIncreaseSlider, 20);
    drag(training->monsterSpeedIncreaseSlider, 10);
    drag(training->movePatternSlider, 0);
    // Each slider's value is written beside it.
    harness_.StepFrames(1);
    engine::GameObject* divisionRow = training->divisionSlider->transform()->parent()->gameObject();
    EXPECT_EQ(divisionRow->child(1)->GetComponent<engine::Text>()->text(), "Level 4");

    ASSERT_TRUE(ui_.ClickButton(*FindButton("StartTraining")));
    ASSERT_TRUE(WaitForBattle());
    RoomData* room = manager().currentRoomData;
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(engine::FindObjectOfType<MonsterSpawner>()->currentRoom, room);
    EXPECT_TRUE(room->IsTraining);
    EXPECT_FLOAT_EQ(room->DelayBetweenMonsterWaves, 30.0f);
    EXPECT_FLOAT_EQ(room->MonsterWaves.front().DelayBetweenMonsters, 3.0f);
    EXPECT_EQ(room->SpawnTimeIncreasePercentage, 20);
    EXPECT_EQ(room->MonsterSpeedIncreasePercentage, 10);
    const auto& kinds = room->MonsterWaves.front().MonsterTypes;
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(kinds[0].SumType, std::vector{MonstersData::SumsType::Division});
    EXPECT_EQ(kinds[0].SumDifficulty, std::vector{MonstersData::SumsLevel::Level4});
    EXPECT_EQ(kinds[0].MonsterLife, std::vector<std::int32_t>{1});
    EXPECT_EQ(kinds[0].MoveSpeedMultiplier, std::vector<float>{2.0f});
    EXPECT_EQ(kinds[0].MonsterAbility, std::vector{MonstersData::Abilities::None});
}

// The whole game loop from the menu: the autoplay taps the level, the bot plays
// both rooms of the shipped first Adventure level, the panels lead back to the
// menu, and the line reports what the game showed.
TEST_F(LevelsTest, AutoplayPlaysALevelFromTheMenuToTheEnd) {
    UseShippedData();
    Selvo::PlayerController::Set("username", "tester");
    harness_.Register(LevelManager::kMenuScene, RoomMenuScene::Build);
    OpenMenu();
    std::ostringstream out;
    Autoplay::AutoplayOptions options;
    options.level = "Adventure_1";
    options.digitDelay = 0.1;
    ASSERT_EQ(Autoplay::Run(harness_.engine(), options, out), 0) << out.str();
    const auto line = nlohmann::json::parse(out.str());
    const LevelSettingsData* level = GameData::Shared()->FindLevel("Adventure_1");
    EXPECT_EQ(line["level"], "Adventure_1");
    EXPECT_EQ(line["completed"], true);
    EXPECT_EQ(line["rooms"], level->TotalRooms + 1);
    EXPECT_GT(line["score"].get<int>(), 0);
    EXPECT_EQ(line["score"].get<int>(), level->Score);
    EXPECT_EQ(line["newBest"], true);
    EXPECT_EQ(ActiveScene(), LevelManager::kMenuScene);

    // A Survival level at the end of its list (scrolled into view first): the bot
    // stops answering after its play time and the run ends as a loss.
    std::ostringstream survival;
    options.level = "Survival_7";
    options.survivalSeconds = 20.0;
    ASSERT_EQ(Autoplay::Run(harness_.engine(), options, survival), 0) << survival.str();
    const auto lost = nlohmann::json::parse(survival.str());
    EXPECT_EQ(lost["completed"], true);
    EXPECT_EQ(lost["rooms"], 1);
    EXPECT_GT(lost["score"].get<int>(), 0);
    EXPECT_EQ(lost["score"].get<int>(), GameData::Shared()->FindLevel("Survival_7")->Score);
    EXPECT_EQ(ActiveScene(), LevelManager::kMenuScene);

    std::ostringstream missing;
    options.level = "NoSuchLevel";
    EXPECT_EQ(Autoplay::Run(harness_.engine(), options, missing), 1);
    EXPECT_NE(missing.str().find("no such level"), std::string::npos);
}

}  // namespace Korvane::Cryptsum::testing
