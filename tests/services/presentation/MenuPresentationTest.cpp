/*
 * Checks the menu's moving parts in simulated scenes: the monster march, the button that swaps
 * menu and mummies, the flickering light and the loading bar. Each test builds its objects in a
 * load callback, sets the component's public fields before the first frame, steps the harness and
 * then reads the resulting positions, fills or active flags. The march and loading tests set the
 * time scale to zero, so they pass only if the animation runs on real time. The menu button keeps
 * a static flag between scenes, which its fixture clears around every test.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Time.h"
#include "engine/Tweens.h"
#include "framework/util/UtilityController.h"
#include "services/presentation/DanceMummyButton.h"
#include "services/presentation/LoadingAnimations.h"
#include "services/presentation/MenuMummyAnimation.h"
#include "services/presentation/RedLightFlicker.h"
#include "support/SceneHarness.h"
#include "support/UiHarness.h"

using engine::testing::UiHarness;

namespace {

// A march of two monsters: 1 s growing in from y = -5 to y = 0, 1 s walking off
// to y = 5, the second 0.5 s after the first, linear throughout.
class MenuMummyAnimationTest : public ::testing::Test {
  protected:
    MenuMummyAnimation* Build(int monsters) {
        MenuMummyAnimation* march = nullptr;
        harness.Load("Menu", [&](engine::Scene&) {
            march = engine::GameObject::Create("Mummies")->AddComponent<MenuMummyAnimation>();
            march->animationTime = 1.0f;
            march->exitScreenTime = 1.0f;
            march->delayBetweenMonsters = 0.5f;
            march->finalScale = 2.0f;
            march->startYPosition = -5.0f;
            march->endYPosition = 0.0f;
            march->exitScreenYPosition = 5.0f;
            march->scaleEaseType = engine::Ease::Linear;
            march->moveEaseType = engine::Ease::Linear;
            for (int i = 0; i < monsters; ++i) {
                engine::GameObject* mummy = engine::GameObject::Create("Mummy");
                // The height 7 lies outside the march's range of -5 to 5, and each monster has its
                // own x, so the tests can tell that the march sets y and leaves x and z alone.
                mummy->transform()->setLocalPosition({1.0f + i, 7.0f, 3.0f});
                march->monstersArray.push_back(mummy);
            }
        });
        return march;
    }

    engine::testing::SceneHarness harness;
};

TEST_F(MenuMummyAnimationTest, AnEmptyArrayStartsNothingAndEndsAtOnce) {
    MenuMummyAnimation* march = Build(0);
    harness.StepFrames(1);
    EXPECT_FALSE(march->IsLaunching());
    // The count covers the tweens of the whole engine, so nothing else in this scene may start
    // one.
    EXPECT_EQ(engine::Tweens::TotalActive(), 0);
}

TEST_F(MenuMummyAnimationTest, MonstersSetOffInTurnAndMarchOnRealTimeInEndlessCycles) {
    MenuMummyAnimation* march = Build(2);
    engine::GameObject* first = march->monstersArray[0].get();
    engine::GameObject* second = march->monstersArray[1].get();
    // Paused game time must not stop the menu.
    engine::Time::setTimeScale(0.0f);

    // One frame is 1/60 s; the first walk starts in the first frame.
    harness.StepFrames(1);
    EXPECT_TRUE(march->IsLaunching());
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf()) << "waits for its turn out of sight";
    // At most one frame has passed: y is no further than -5 + 5/60, about -4.92, and the scale no
    // more than 2/60, about 0.03.
    EXPECT_NEAR(first->transform()->localPosition().y, -5.0f, 0.1f);
    EXPECT_LT(first->transform()->localScale().x, 0.05f);
    EXPECT_FLOAT_EQ(first->transform()->localPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(first->transform()->localPosition().z, 3.0f);

    // 36 frames in all, just past the second monster's start at 0.5 s.
    harness.StepFrames(35);  // 0.6 s
    EXPECT_TRUE(second->activeSelf());
    EXPECT_FALSE(march->IsLaunching()) << "ends once the last monster has set off";

    harness.StepFrames(24);  // 1 s: grown in at the end line
    EXPECT_NEAR(first->transform()->localPosition().y, 0.0f, 0.1f);
    EXPECT_NEAR(first->transform()->localScale().x, 2.0f, 0.05f);

    harness.StepFrames(30);  // 1.5 s: halfway off screen
    // Halfway through the one-second exit from 0 to 5; the scale must hold at its final 2 during
    // this leg.
    EXPECT_NEAR(first->transform()->localPosition().y, 2.5f, 0.1f);
    EXPECT_NEAR(first->transform()->localScale().x, 2.0f, 0.05f);

    // 123 frames in all, so 0.05 s into the second cycle: y is -5 + 5 * 0.05 = -4.75 and the scale
    // 2 * 0.05 = 0.1. A frame moves y by about 0.083 and the scale by 0.033, so the tolerances
    // allow for being one frame off.
    harness.StepFrames(33);  // 2.05 s: the second cycle has begun from the start line
    EXPECT_TRUE(first->activeSelf());
    EXPECT_NEAR(first->transform()->localPosition().y, -4.75f, 0.1f);
    EXPECT_NEAR(first->transform()->localScale().x, 0.1f, 0.05f);
    EXPECT_FLOAT_EQ(first->transform()->localPosition().x, 1.0f);
}

// The menu with two buttons behind the toggle, as a scene builds it each visit.
class DanceMummyButtonTest : public ::testing::Test {
  protected:
    // The flag is static and outlives scenes, so it is cleared both before a test, to make its
    // first menu a first visit, and after it, for whatever runs next.
    DanceMummyButtonTest() { DanceMummyButton::gameStarted = false; }
    ~DanceMummyButtonTest() override { DanceMummyButton::gameStarted = false; }

    // Each call is one visit to the menu. It replaces the button pointers, which belong to the
    // scene just built, and steps one frame so that the component has started before anything is
    // checked.
    DanceMummyButton* OpenMenu() {
        DanceMummyButton* dance = nullptr;
        harness.Load("Menu", [&](engine::Scene&) {
            engine::Canvas* canvas = UiHarness::MakeCanvas();
            menuButtons = {
                UiHarness::MakeButton(canvas->transform(), "Play", {0.0f, 300.0f}, {400, 120}),
                UiHarness::MakeButton(canvas->transform(), "Scores", {0.0f, 100.0f}, {400, 120})};
            toggle = UiHarness::MakeButton(canvas->transform(), "Dance", {0.0f, -700.0f},
                                           {400, 120}, DanceMummyButton::kShowMummy);
            dance = toggle->gameObject()->AddComponent<DanceMummyButton>();
            dance->buttonText = toggle->GetComponentInChildren<engine::Text>();
            // The toggle itself is left out of the list, so it stays on screen and clickable while
            // the other buttons are hidden.
            for (engine::Button* b : menuButtons) dance->uiButtons.push_back(b->gameObject());
        });
        harness.StepFrames(1);
        return dance;
    }

    void ExpectMenuShown(bool shown) {
        for (engine::Button* b : menuButtons) EXPECT_EQ(b->gameObject()->activeSelf(), shown);
    }

    engine::testing::SceneHarness harness;
    // Built from harness, so it has to be declared after it.
    UiHarness ui{harness};
    std::vector<engine::Button*> menuButtons;
    engine::Button* toggle = nullptr;
};

TEST_F(DanceMummyButtonTest, TheFirstVisitOpensOnTheMummiesAndLaterVisitsOnTheMenu) {
    DanceMummyButton* dance = OpenMenu();
    EXPECT_TRUE(dance->showingDance);
    EXPECT_EQ(dance->buttonText->text(), "Show Menu");
    ExpectMenuShown(false);

    ASSERT_TRUE(ui.ClickButton(*toggle));
    EXPECT_FALSE(dance->showingDance);
    EXPECT_EQ(dance->buttonText->text(), "Show Mummy");
    ExpectMenuShown(true);
    // Leaves the mummies showing, so the menu found on the next visit cannot simply be the last
    // state carried over.
    ASSERT_TRUE(ui.ClickButton(*toggle));
    ExpectMenuShown(false);

    // The old pointer belonged to the previous scene and must not be used past this load.
    dance = OpenMenu();
    EXPECT_FALSE(dance->showingDance);
    EXPECT_EQ(dance->buttonText->text(), "Show Mummy");
    ExpectMenuShown(true);
}

TEST(RedLightFlickerTest, ItsTimerFlickersTheLightWithinZeroToThree) {
    engine::testing::SceneHarness harness;
    // A fixed seed makes the random intervals and intensities repeat from run to run.
    Korvane::Selvo::UtilityController::Seed(7);
    engine::Light* light = nullptr;
    harness.Load("Crypt", [&](engine::Scene&) {
        engine::GameObject* lamp = engine::GameObject::Create("Red light");
        light = lamp->AddComponent<engine::Light>();
        light->setIntensity(1.0f);
        auto* flicker = lamp->AddComponent<RedLightFlicker>();
        flicker->minFlickerInterval = 0.05f;
        flicker->maxFlickerInterval = 0.1f;
    });
    // Sorted and free of duplicates, so its size counts the distinct intensities and its two ends
    // are the lowest and highest. In 120 frames, 2 s, intervals of 0.05 to 0.1 s give roughly 20
    // to 40 changes, well above the 8 asked for.
    std::set<float> seen;
    for (int frame = 0; frame < 120; ++frame) {
        harness.StepFrames(1);
        seen.insert(light->intensity());
    }
    EXPECT_GT(seen.size(), 8u);
    EXPECT_GE(*seen.begin(), 0.0f);
    EXPECT_LE(*seen.rbegin(), RedLightFlicker::kMaxIntensity);
}

TEST(LoadingAnimationsTest, FillsToFullOverAndOverAndHidingPutsTheImageBack) {
    engine::testing::SceneHarness harness;
    engine::Image* image = nullptr;
    harness.Load("Loading", [&](engine::Scene&) {
        engine::Canvas* canvas = UiHarness::MakeCanvas();
        image = UiHarness::MakeElement(canvas->transform(), "Bar", {0, 0}, {400, 40})
                    ->GetComponent<engine::Image>();
        // This starting value is what hiding the image has to bring back later.
        image->setFillAmount(0.0f);
        image->gameObject()->AddComponent<LoadingAnimations>()->fillAnimationTime = 1.0f;
    });
    engine::Time::setTimeScale(0.0f);
    harness.StepSeconds(0.5);
    // Half a second into a one-second fill. The bounds are wide enough to hold for curves other
    // than a linear one.
    EXPECT_GT(image->fillAmount(), 0.3f);
    EXPECT_LT(image->fillAmount(), 0.95f);
    harness.StepSeconds(0.6);
    // At 1.1 s the fill is 0.1 s into its second round, so it must have dropped below the earlier
    // reading's range.
    EXPECT_LT(image->fillAmount(), 0.4f) << "started again from empty";

    image->gameObject()->SetActive(false);
    // Read with no frame stepped in between, so the reset has to happen within the SetActive call
    // itself.
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);
    image->gameObject()->SetActive(true);
    // Showing the image again must restart the fill from empty, so the same bounds apply as after
    // the first half second.
    harness.StepSeconds(0.5);
    EXPECT_GT(image->fillAmount(), 0.3f);
    EXPECT_LT(image->fillAmount(), 0.95f);
}

}  // namespace
