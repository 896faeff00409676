// The how-to-play card: when the game offers it on its own, the ways to it and
// back, and its layout in a tall and a wide window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "framework/core/PlayerController.h"
#include "scenes/HowToPlayScene.h"
#include "scenes/RoomMenuScene.h"
#include "services/presentation/DanceMummyButton.h"
#include "support/SceneHarness.h"
#include "support/UiHarness.h"

namespace Korvane::Cryptsum::testing {

namespace {

using Selvo::PlayerController;

// Returns the first active object of that name, or null, so callers assert before using it. A name
// that recurs, such as the "Heading" in each rule's card, can't be told apart here; the layout
// test searches a card's own children for those.
engine::GameObject* Find(const std::string& name) {
    for (engine::RectTransform* rect : engine::FindObjectsOfType<engine::RectTransform>())
        if (rect->gameObject()->name() == name && rect->gameObject()->activeInHierarchy())
            return rect->gameObject();
    return nullptr;
}

// Reads the rectangle as it stands without forcing a layout, so step frames after loading a scene
// before measuring.
engine::Rect ScreenRect(engine::GameObject* object) {
    return engine::AsRectTransform(object->transform())->screenRect();
}

// Each edge may stick out by half a pixel to allow for rounding: a left edge at -0.4 passes
// against a window starting at 0, one at -0.6 fails.
bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    constexpr float e = 0.5f;
    return inner.xMin() >= outer.xMin() - e && inner.yMin() >= outer.yMin() - e &&
           inner.xMax() <= outer.xMax() + e && inner.yMax() <= outer.yMax() + e;
}

// The comparisons are strict, so boxes that merely touch are clear of each other: one ending at x
// = 100 and one starting there give 100 < 100, which is false. There is no slack for boxes that
// really cross.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

class HowToPlayTest : public ::testing::TestWithParam<glm::vec2> {
  protected:
    // The window size is the test's parameter. harness_ has to stay declared before ui_, because
    // members are built in declaration order and ui_ is constructed from harness_.
    HowToPlayTest() : harness_(1.0 / 60.0, GetParam()), ui_(harness_) {
        PlayerController::UseMemoryStores();
        DanceMummyButton::gameStarted = true;  // the menu on its buttons
        // The shared data is loaded when no earlier test in the process has done so; later cases
        // reuse it.
        if (!GameData::Shared()) GameData::LoadShared(AssetPaths::AssetsDirectory());
        // The card and the menu lead to each other, so both are registered whichever one a test
        // opens first.
        harness_.Register(HowToPlayScene::kName, HowToPlayScene::Build);
        harness_.Register(RoomMenuScene::kName, RoomMenuScene::Build);
    }
    // Gives the requested scene three frames to start and lay out before a test looks up or
    // measures its objects.
    void Load(const char* scene) {
        engine::SceneManager::LoadScene(scene);
        harness_.StepFrames(3);
    }
    std::string Active() { return engine::SceneManager::GetActiveScene().name(); }

    engine::testing::SceneHarness harness_;
    engine::testing::UiHarness ui_;
};

// Only a player who has neither seen the card nor played a room is shown it
// at launch; showing it once is remembered.
TEST_P(HowToPlayTest, TheCardIsOfferedOnlyAtAFirstLaunch) {
    // This has to run before anything is stored: it expects neither a play count nor the seen
    // mark.
    EXPECT_TRUE(HowToPlayScene::ShowAtLaunch());
    PlayerController::Set("GamesPlayed", std::int32_t{2});
    EXPECT_FALSE(HowToPlayScene::ShowAtLaunch()) << "a player who has played knows the game";
    // Clears the play count, so the refusal after the card is loaded can come only from the seen
    // mark.
    PlayerController::DeleteAll();
    Load(HowToPlayScene::kName);
    EXPECT_FALSE(HowToPlayScene::ShowAtLaunch()) << "seen once";
    EXPECT_EQ(PlayerController::GetInt(HowToPlayScene::kSeenKey), 1);
}

// The menu's button opens the card; its Play button and Escape lead back.
TEST_P(HowToPlayTest, TheMenuOpensTheCardAndItsButtonAndEscapeLeadBack) {
    Load(RoomMenuScene::kName);
    engine::GameObject* open = Find("HowToPlayButton");
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(ui_.ClickButton(*open->GetComponent<engine::Button>()));
    harness_.StepFrames(3);
    EXPECT_EQ(Active(), HowToPlayScene::kName);
    // Searched for only after the scene has changed, since Find sees active objects and the card
    // was not open before the click.
    engine::GameObject* play = Find("PlayButton");
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(ui_.ClickButton(*play->GetComponent<engine::Button>()));
    harness_.StepFrames(3);
    EXPECT_EQ(Active(), RoomMenuScene::kName);

    // Opens the card directly, so Escape is checked apart from the Play button's path.
    Load(HowToPlayScene::kName);
    harness_.engine().input().QueueKeyPress(engine::KeyCode::Escape);
    harness_.StepFrames(3);
    EXPECT_EQ(Active(), RoomMenuScene::kName);
}

// Every rule's card lies inside the window and clear of the others and of the
// button; its picture, heading and text stay inside it, clear of each other.
TEST_P(HowToPlayTest, TheRulesLayOutInsideTheWindowWithoutOverlap) {
    Load(HowToPlayScene::kName);
    const glm::vec2 size = GetParam();
    const engine::Rect window{0.0f, 0.0f, size.x, size.y};
    std::vector<engine::Rect> blocks;
    for (const char* rule :
         {"RuleTap", "RuleType", "RuleCheck", "RuleClear", "RuleSuddenDeath", "RuleKeyboard"}) {
        // Names the card in each failure below, where the messages give only a part's name or two
        // indices.
        SCOPED_TRACE(rule);
        engine::GameObject* card = Find(rule);
        ASSERT_NE(card, nullptr);
        const engine::Rect r = ScreenRect(card);
        EXPECT_TRUE(Inside(r, window));
        std::vector<engine::Rect> parts;
        for (const char* part : {"Picture", "Heading", "Text"}) {
            engine::GameObject* child = nullptr;
            // Only direct children are compared, which ties each part to this card and not to
            // another with the same part names.
            for (size_t i = 0; i < card->childCount(); ++i)
                if (card->child(i)->name() == part) child = card->child(i);
            ASSERT_NE(child, nullptr) << part;
            parts.push_back(ScreenRect(child));
            EXPECT_TRUE(Inside(parts.back(), r)) << part;
        }
        // Starting j after i compares each pair once and never a box with itself: three parts make
        // the pairs 0-1, 0-2 and 1-2.
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(Overlap(parts[i], parts[j])) << i << " and " << j;
        blocks.push_back(r);
    }
    engine::GameObject* title = Find("Title");
    engine::GameObject* play = Find("PlayButton");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(play, nullptr);
    blocks.push_back(ScreenRect(title));
    // The button goes in last because the next check reads it back through blocks.back(). With the
    // six cards and the title that makes eight boxes, or 28 pairs.
    blocks.push_back(ScreenRect(play));
    EXPECT_TRUE(Inside(blocks.back(), window));
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t j = i + 1; j < blocks.size(); ++j)
            EXPECT_FALSE(Overlap(blocks[i], blocks[j])) << i << " and " << j;
}

// Two tall and two wide windows; each of the three tests runs at all four, giving twelve cases.
INSTANTIATE_TEST_SUITE_P(Windows, HowToPlayTest,
                         ::testing::Values(glm::vec2(450.0f, 800.0f), glm::vec2(1000.0f, 560.0f),
                                           glm::vec2(360.0f, 640.0f), glm::vec2(1920.0f, 1080.0f)));

}  // namespace

}  // namespace Korvane::Cryptsum::testing
