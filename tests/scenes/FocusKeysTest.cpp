// The keyboard's focus on the real screens, through the window's event path:
// key events pushed into SDL's queue, read back and queued on the engine by the
// window's own translation.
#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/EventSystem.h"
#include "engine/FocusNavigator.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/ScrollRect.h"
#include "engine/Selectable.h"
#include "framework/core/PlayerController.h"
#include "levels/MenuTabs.h"
#include "platform/sdl/InputEvents.h"
#include "scenes/RoomMenuScene.h"
#include "services/presentation/DanceMummyButton.h"
#include "support/SceneHarness.h"
#include "support/SdlEventFeed.h"

namespace Korvane::Cryptsum::testing {

namespace {

class FocusKeysTest : public ::testing::Test {
  protected:
    FocusKeysTest() {
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        Selvo::PlayerController::UseMemoryStores();
        DanceMummyButton::gameStarted = true;  // the menu on its buttons
        if (!GameData::Shared()) GameData::LoadShared(AssetPaths::AssetsDirectory());
    }
    ~FocusKeysTest() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    void Deliver() { engine::testing::DeliverSdlEvents(harness); }
    void Push(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void Key(SDL_Keycode key) {
        Push(SDL_KEYDOWN, key);
        Push(SDL_KEYUP, key);
        Deliver();
    }
    void ShiftTab() {
        Push(SDL_KEYDOWN, SDLK_LSHIFT);
        Deliver();
        Key(SDLK_TAB);
        Push(SDL_KEYUP, SDLK_LSHIFT);
        Deliver();
    }
    static std::string FocusName() {
        engine::Selectable* s = engine::FocusNavigator::Focused();
        return s ? s->gameObject()->name() : std::string("(none)");
    }

    engine::testing::SceneHarness harness{1.0 / 60.0, {450.0f, 800.0f}};
};

// Tab steps through the menu in reading order and Shift+Tab back; the arrows go
// to the nearest control their way (into the list below the tabs); Enter presses
// the focused tab; the ring sits on the focused control and a tap takes it away.
TEST_F(FocusKeysTest, TheMenusFocusMovesByTabAndArrowsAndEnterPresses) {
    harness.Load(RoomMenuScene::kName, RoomMenuScene::Build);
    harness.StepFrames(2);
    MenuTabs::selected = 0;
    EXPECT_EQ(FocusName(), "(none)");
    EXPECT_FALSE(engine::FocusNavigator::ShowsFocus());

    Key(SDLK_TAB);
    EXPECT_EQ(FocusName(), "SettingsButton") << "the top row comes first";
    Key(SDLK_TAB);
    EXPECT_EQ(FocusName(), RoomMenuScene::kAdventureTab);
    engine::GameObject* ring = engine::FocusNavigator::Ring();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->activeInHierarchy());
    EXPECT_EQ(ring->parent(), engine::FocusNavigator::Focused()->gameObject());

    Key(SDLK_RIGHT);
    Key(SDLK_RIGHT);
    EXPECT_EQ(FocusName(), RoomMenuScene::kTrainingTab);
    EXPECT_EQ(ring->parent(), engine::FocusNavigator::Focused()->gameObject())
        << "the ring follows the focus";
    Key(SDLK_RETURN);
    EXPECT_EQ(MenuTabs::selected, 2) << "Enter pressed the Training tab";

    ShiftTab();
    EXPECT_EQ(FocusName(), RoomMenuScene::kSurvivalTab);
    Key(SDLK_LEFT);
    Key(SDLK_SPACE);
    EXPECT_EQ(MenuTabs::selected, 0) << "Space pressed the Adventure tab";
    Key(SDLK_DOWN);
    EXPECT_EQ(FocusName(), "Level_Adventure_1") << "Down reaches the level list";
    Key(SDLK_UP);
    EXPECT_EQ(FocusName(), RoomMenuScene::kSurvivalTab) << "the tab nearest above the card";

    // A tap (here on the empty background) hides the ring; the keys bring it back.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 5;
    e.button.y = 795;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e.type = SDL_MOUSEBUTTONUP;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    Deliver();
    EXPECT_FALSE(ring->activeInHierarchy());
    Key(SDLK_TAB);
    EXPECT_TRUE(engine::FocusNavigator::Ring()->activeInHierarchy());
}

}  // namespace

}  // namespace Korvane::Cryptsum::testing
