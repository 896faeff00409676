// What the player sees of a new best that waits for the server: the end panel
// says so in the rank's place, and the menu's offline mark shows while the
// outbox holds anything.
#include <gtest/gtest.h>

#include "LevelsFixture.h"
#include "battle/GameManager.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "framework/web/ScriptedTransport.h"
#include "framework/web/WebController.h"
#include "levels/GameOverPanel.h"
#include "records/OutboxIndicator.h"
#include "records/Player.h"
#include "records/RecordOutbox.h"

namespace Korvane::Cryptsum::testing {
namespace {

// Plays a real Survival run against a transport that refuses each request, then follows the unsent
// record from the end panel to the menu's mark. The outbox is emptied by hand at the end, so no
// delivery is needed to see the mark go.
TEST_F(LevelsTest, ANewBestWithNoAnswerSaysItWaitsAndTheMenuMarksTheOutbox) {
    Selvo::PlayerController::Set("username", "tester");
    OpenMenu();
    // The menu scene is a bare one in this test, so the canvas and its indicator are built by
    // hand.
    engine::GameObject* menu = engine::RectTransform::CreateObject("MenuCanvas");
    OutboxIndicator* indicator = OutboxIndicator::AddTo(*menu);
    ASSERT_TRUE(indicator->mark);
    harness_.StepFrames(1);
    EXPECT_FALSE(indicator->mark->activeSelf()) << "nothing waits yet";

    auto transport = std::make_shared<Selvo::ScriptedTransport>();
    // Each request fails at once with a connection error, which gives the record a definite
    // outcome without any network.
    transport->responder = [](const Selvo::HttpRequestSpec&) {
        return Selvo::ScriptedTransport::ConnectionError("Connection refused");
    };
    // Set by hand because this test does not go through the start of an app session.
    Selvo::APIController::IsAppSessionInitialized = true;
    engine::GameObject* controllers = engine::GameObject::Create("Controllers");
    auto* web = controllers->AddComponent<Selvo::WebController>();
    web->transport = transport;
    web->baseAPIUrl = "http://api.test/api?v=1";
    controllers->AddComponent<Player>();
    harness_.StepFrames(1);
    ASSERT_TRUE(manager().LoadLevel(&s1, 0));
    ASSERT_TRUE(WaitForBattle());
    harness_.StepSeconds(3.5);
    GameManager* battle = GameManager::Instance();
    // Ends the run directly instead of waiting for the monsters to win; the seconds stepped before
    // it give the run some playing time.
    battle->GameOver();
    // Both conditions are needed: the first says the attempt to log the record is over, the second
    // that the panel has written its line, which the checks below read.
    ASSERT_TRUE(harness_.StepUntil(
        [battle] { return Player::LogRecordFinished && battle->levelRankText->text() != ""; }));
    harness_.StepFrames(2);
    // The best is recognised although the server never answered; the queued flag then tells that
    // the record was kept for later.
    EXPECT_TRUE(manager().LastResult().newBest);
    EXPECT_TRUE(Player::LogRecordQueued);
    EXPECT_EQ(battle->levelRankText->text(), GameOverPanel::kRecordWaitingText);
    EXPECT_FALSE(RecordOutbox::IsEmpty());

    // Back in the menu.
    OpenMenu();
    // Loading the menu again replaces the scene, so the canvas and indicator are made anew and the
    // earlier pointers are not used again.
    menu = engine::RectTransform::CreateObject("MenuCanvas");
    indicator = OutboxIndicator::AddTo(*menu);
    harness_.StepFrames(1);
    EXPECT_TRUE(indicator->mark->activeSelf());

    // Sent (here: dropped): the mark goes.
    RecordOutbox::Clear();
    // The mark is read a frame after the outbox changes, which gives the indicator its chance to
    // notice.
    harness_.StepFrames(1);
    EXPECT_FALSE(indicator->mark->activeSelf());
    // Removed by hand so that the web controller and its refusing transport do not stay behind
    // after this test.
    engine::DestroyImmediate(controllers);
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing
