// The mouse wheel and the scrolling keys through the window's real event path:
// events pushed into SDL's queue, read back with SDL_PollEvent and queued on the
// engine by the window's own translation, then scrolling the main menu's list.
#include <SDL.h>

#include <gtest/gtest.h>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "framework/core/PlayerController.h"
#include "platform/sdl/InputEvents.h"
#include "scenes/RoomMenuScene.h"
#include "services/presentation/DanceMummyButton.h"
#include "support/SceneHarness.h"
#include "support/SdlEventFeed.h"

namespace Korvane::Cryptsum::testing {

namespace {

class ScrollInputTest : public ::testing::Test {
  protected:
    ScrollInputTest() {
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        Selvo::PlayerController::UseMemoryStores();
        DanceMummyButton::gameStarted = true;  // the menu on its buttons
        if (!GameData::Shared()) GameData::LoadShared(AssetPaths::AssetsDirectory());
    }
    ~ScrollInputTest() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // The visible level list (the Adventure tab's).
    engine::ScrollRect* List() {
        for (engine::ScrollRect* list : engine::FindObjectsOfType<engine::ScrollRect>())
            if (list->isActiveAndEnabled()) return list;
        return nullptr;
    }

    // Hands the queued SDL events to the engine as the window's loop does, and
    // steps the frame that reads them.
    void Deliver() { engine::testing::DeliverSdlEvents(harness); }
    // One wheel notch (y > 0 away from the player) with the pointer at `point`,
    // in engine screen pixels.
    void Wheel(float notches, glm::vec2 point) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = static_cast<Sint32>(notches);
        e.wheel.preciseY = notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = static_cast<Sint32>(point.x);
        e.wheel.mouseY = static_cast<Sint32>(harness.engine().screenSize().y - point.y);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        Deliver();
    }
    void Key(SDL_Keycode key) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = key;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        Deliver();
    }
    float Offset() { return List()->content()->anchoredPosition().y; }

    engine::testing::SceneHarness harness{1.0 / 60.0, {450.0f, 800.0f}};
};

TEST_F(ScrollInputTest, TheWheelOverAListAndThePageAndArrowKeysScrollIt) {
    harness.Load(RoomMenuScene::kName, RoomMenuScene::Build);
    harness.StepFrames(2);
    ASSERT_NE(List(), nullptr);
    const engine::Rect view = List()->viewport()->screenRect();
    const glm::vec2 over = view.center();
    const float top = Offset();

    // Turned towards the player over the list: the list moves on by a line a notch.
    Wheel(-2.0f, over);
    EXPECT_NEAR(Offset() - top, 2.0f * engine::ScrollRect::kLineStep, 0.5f);
    // Over the title, outside the list, the wheel leaves it.
    const float afterWheel = Offset();
    Wheel(-1.0f, {view.center().x, view.yMax() + 20.0f});
    EXPECT_NEAR(Offset(), afterWheel, 0.5f);
    // Back up past the top: it stops at the top.
    Wheel(5.0f, over);
    EXPECT_NEAR(Offset(), top, 0.5f);

    Key(SDLK_PAGEDOWN);
    const float page = Offset() - top;
    EXPECT_GT(page, 2.0f * engine::ScrollRect::kLineStep);
    Key(SDLK_DOWN);
    EXPECT_NEAR(Offset() - top, page + engine::ScrollRect::kLineStep, 0.5f);
    Key(SDLK_UP);
    Key(SDLK_PAGEUP);
    EXPECT_NEAR(Offset(), top, 0.5f);
    Key(SDLK_UP);
    EXPECT_NEAR(Offset(), top, 0.5f);
}

}  // namespace

}  // namespace Korvane::Cryptsum::testing
