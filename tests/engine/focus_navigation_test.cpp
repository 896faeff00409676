// The keyboard's focus over an interface built from the engine's own controls:
// what it can reach (not what a popup covers), how a list follows it, and the
// keys a screen claims for itself.
#include <gtest/gtest.h>

#include <string>

#include "engine/Button.h"
#include "engine/FocusNavigator.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/RectMask2D.h"
#include "engine/ScrollRect.h"
#include "support/UiHarness.h"

namespace engine {
namespace {

using testing::UiHarness;

class FocusNavigationTest : public ::testing::Test {
  protected:
    FocusNavigationTest() : harness_(1.0 / 60.0, {540.0f, 960.0f}), ui_(harness_) {}
    void SetUp() override {
        harness_.Load("Ui", [this](Scene&) { canvas_ = UiHarness::MakeCanvas(); });
    }
    void Press(KeyCode key) {
        harness_.engine().input().QueueKeyPress(key);
        harness_.StepFrames(1);
    }
    static std::string Focus() {
        Selectable* s = FocusNavigator::Focused();
        return s ? s->gameObject()->name() : std::string("(none)");
    }
    RectTransform* root() { return canvas_->rectTransform(); }

    testing::SceneHarness harness_;
    UiHarness ui_;
    Canvas* canvas_ = nullptr;
};

// A popup over the screen keeps the focus among its own controls; closed, the
// screen's controls are reachable again, and Enter clicks the focused one.
TEST_F(FocusNavigationTest, APopupKeepsTheFocusAndEnterClicks) {
    Button* left = UiHarness::MakeButton(root(), "Left", {-300, 0}, {200, 100});
    UiHarness::MakeButton(root(), "Right", {300, 0}, {200, 100});
    Canvas* popupCanvas = UiHarness::MakeCanvas("Popup", 5);
    RectTransform* veil =
        UiHarness::MakeElement(popupCanvas->rectTransform(), "Veil", {0, 0}, {1080, 1920});
    Button* ok = UiHarness::MakeButton(veil, "Ok", {0, -400}, {300, 120});
    harness_.StepFrames(1);

    Press(KeyCode::Tab);
    EXPECT_EQ(Focus(), "Ok");
    Press(KeyCode::Tab);
    EXPECT_EQ(Focus(), "Ok") << "nothing under the popup is reachable";
    int clicks = 0;
    ok->onClick().Add([&] { ++clicks; });
    Press(KeyCode::Return);
    EXPECT_EQ(clicks, 1);

    popupCanvas->gameObject()->SetActive(false);
    harness_.StepFrames(1);
    Press(KeyCode::RightArrow);
    EXPECT_EQ(Focus(), "Left") << "the focus starts again from the first control";
    Press(KeyCode::RightArrow);
    EXPECT_EQ(Focus(), "Right");
    Press(KeyCode::RightArrow);
    EXPECT_EQ(Focus(), "Right") << "nothing further right";
    int leftClicks = 0;
    left->onClick().Add([&] { ++leftClicks; });
    Press(KeyCode::LeftArrow);
    Press(KeyCode::Space);
    EXPECT_EQ(leftClicks, 1);
}

// Tabbing down a list reaches the rows scrolled out of it, and the list scrolls
// to show the focused row; the arrows then move the focus, not the list.
TEST_F(FocusNavigationTest, TheFocusReachesRowsOutOfViewAndTheListFollows) {
    RectTransform* view = UiHarness::MakeElement(root(), "List", {0, 0}, {600, 400});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    view->gameObject()->AddComponent<RectMask2D>();
    RectTransform* content = UiHarness::MakeElement(view, "Content", {0, 0}, {0, 1000});
    content->setAnchors({0, 1}, {1, 1});
    content->setPivot({0.5f, 1.0f});
    scroll->setContent(content);
    Button* last = nullptr;
    for (int i = 0; i < 5; ++i) {
        last = UiHarness::MakeButton(content, "Row" + std::to_string(i), {0, -100 - 200.0f * i},
                                     {500, 160});
        last->GetComponent<RectTransform>()->setAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    }
    harness_.StepFrames(1);
    for (int i = 0; i < 5; ++i) Press(KeyCode::Tab);
    EXPECT_EQ(Focus(), "Row4");
    const Rect shown = view->screenRect();
    const Rect row = last->GetComponent<RectTransform>()->screenRect();
    EXPECT_GE(row.yMin(), shown.yMin() - 0.5f) << "scrolled to show the focused row";
    EXPECT_LE(row.yMax(), shown.yMax() + 0.5f);
    const float offset = content->anchoredPosition().y;
    Press(KeyCode::UpArrow);
    EXPECT_EQ(Focus(), "Row3");
    EXPECT_LE(content->anchoredPosition().y, offset) << "the list only follows the focus";
}

class Claimer : public Behaviour {
  protected:
    void Awake() override { FocusNavigator::Claim(this); }
};

TEST_F(FocusNavigationTest, AScreenThatClaimsTheKeysGetsThemAlone) {
    Button* button = UiHarness::MakeButton(root(), "Only", {0, 0}, {200, 100});
    int clicks = 0;
    button->onClick().Add([&] { ++clicks; });
    GameObject* owner = GameObject::Create("Owner");
    owner->AddComponent<Claimer>();
    harness_.StepFrames(1);
    Press(KeyCode::Tab);
    Press(KeyCode::Return);
    EXPECT_EQ(Focus(), "(none)");
    EXPECT_EQ(clicks, 0);
    owner->SetActive(false);
    Press(KeyCode::Tab);
    Press(KeyCode::Return);
    EXPECT_EQ(clicks, 1) << "the claim ends with its owner";
}

}  // namespace
}  // namespace engine
