// The battle scene's end panels with adverts on: a lost run leaves through the
// house advert, a won room goes straight on.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BattleSceneFixture.h"
#include "ScriptedAdvertising.h"
#include "engine/Browser.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/RecordingDeviceServices.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "services/ads/house/HouseAdOverlay.h"
#include "services/ads/house/HouseAdvertising.h"
#include "support/UiHarness.h"

namespace Korvane::Cryptsum::testing {
namespace {

// Runs the real battle scene and presses its panels' buttons through the UI harness, so a tap can
// be stopped by whatever lies on top.
class BattleAdvertTest : public BattleSceneTest {
  protected:
    BattleAdvertTest() {
        harness_.Register("Scoreboard", [](engine::Scene&) {});
    }
    ~BattleAdvertTest() override { Advertising::SetCurrent(nullptr); }

    // Gives null when the panel, the child or its button is missing, so a test can assert on the
    // result before it clicks.
    engine::Button* PanelButton(engine::GameObject* panel, const char* name) {
        engine::Transform* button = panel ? panel->transform()->Find(name) : nullptr;
        return button ? button->GetComponent<engine::Button>() : nullptr;
    }
    std::string Scene() { return engine::SceneManager::GetActiveScene().name(); }

    engine::testing::UiHarness ui{harness_};
};

TEST_F(BattleAdvertTest, AfterAGameOverTheScoresButtonWaitsForTheAdvertToClose) {
    // The provider is set before the battle starts, so the scene's advert manager finds it. With a
    // single card in the deck, the link opened below is known beforehand.
    Advertising::SetCurrent(std::make_shared<HouseAdvertising>(std::vector<HouseAdCard>{
        {"tip", "Tip", "!", "A tip", "Some words", "More", "https://example.org/tip"}}));
    room_.MonsterWaves = {Wave(Kind(1), 1)};
    StartBattle();
    WaitForMonsters(1);
    manager().GameOver();
    StepSeconds(1.5);
    engine::Button* scores = PanelButton(manager().gameOverPanel.get(), "Scores");
    ASSERT_TRUE(scores);
    ASSERT_TRUE(ui.ClickButton(*scores));

    HouseAdOverlay* overlay = engine::FindObjectOfType<HouseAdOverlay>();
    ASSERT_TRUE(overlay);
    // The card covers the panel: a tap on the button lands on the card instead.
    auto browser = std::make_shared<engine::RecordingBrowser>();
    engine::Browser::SetCurrent(browser);
    // The click reports false because the button did not get the tap, yet the tap still has an
    // effect: the card opens its link.
    EXPECT_FALSE(ui.ClickButton(*scores));
    EXPECT_EQ(browser->opened, std::vector<std::string>{"https://example.org/tip"});
    engine::Browser::SetCurrent(nullptr);
    // The card may be closed after three seconds. At about 2.5 the close button still refuses, and
    // 0.6 more makes 3.1. The scene stays even then, because the end of the count does not close
    // the card by itself.
    StepSeconds(2.5);
    EXPECT_EQ(Scene(), "GameScene");
    EXPECT_FALSE(ui.ClickButton(*overlay->closeButton));
    StepSeconds(0.6);
    EXPECT_EQ(Scene(), "GameScene");
    EXPECT_TRUE(ui.ClickButton(*overlay->closeButton));
    harness_.StepFrames(2);
    EXPECT_EQ(Scene(), "Scoreboard");
}

TEST_F(BattleAdvertTest, AWonRoomsScoresButtonLoadsTheBoardAtOnce) {
    auto sdk = std::make_shared<ScriptedAdvertising>();
    // The scripted provider logs its calls, which lets the test prove that no advert was asked to
    // show.
    Advertising::SetCurrent(sdk);
    room_.MonsterWaves = {Wave(Kind(1), 1)};
    StartBattle();
    BaseMonster* m = WaitForMonsters(1).front();
    TapMonster(*m);
    // The room has one wave with one monster, so answering it wins the room.
    Answer(*m);
    ASSERT_TRUE(StepUntil([this] { return manager().gameWinPanel->activeSelf(); }, 600));
    engine::Button* scores = PanelButton(manager().gameWinPanel.get(), "Scores");
    ASSERT_TRUE(scores);
    ASSERT_TRUE(ui.ClickButton(*scores));
    harness_.StepFrames(1);
    EXPECT_EQ(Scene(), "Scoreboard");
    EXPECT_EQ(std::count(sdk->calls.begin(), sdk->calls.end(), "show"), 0);
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing
