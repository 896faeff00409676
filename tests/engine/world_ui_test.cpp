/*
 * Checks the user interface from layout to input: rectangles, raycasts, buttons, sliders, toggles,
 * dropdowns, text fields, scrolling and links. The shared fixture loads a scene with one canvas at
 * scale 0.5, so sizes given in canvas units come out halved in screen pixels. Tests build elements
 * under that canvas, send taps, drags or keys through the harness, and read back widget state and
 * recorded events. Pointer and key input is handled while frames are stepped, whereas layout can
 * be forced without a frame. One test runs outside the fixture because it loads its own scenes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BoxCollider.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/CanvasGroup.h"
#include "engine/CircleCollider2D.h"
#include "engine/ContentSizeFitter.h"
#include "engine/GameObject.h"
#include "engine/GridLayoutGroup.h"
#include "engine/LayoutElement.h"
#include "engine/Physics.h"
#include "engine/Physics2D.h"
#include "engine/RectMask2D.h"
#include "engine/ScrollRect.h"
#include "engine/VerticalLayoutGroup.h"
#include "support/UiHarness.h"

namespace engine {
namespace {

using testing::UiHarness;

// A portrait screen at half the reference resolution: the canvas scale is 0.5.
class WorldUiTest : public ::testing::Test {
  protected:
    // 540 x 960 pixels against a reference of 1080 x 1920 gives the 0.5 scale. Frames are stepped
    // at 1/60 s.
    WorldUiTest() : harness_(1.0 / 60.0, {540.0f, 960.0f}), ui_(harness_) {}

    void SetUp() override {
        harness_.Load("Ui", [this](Scene&) { canvas_ = UiHarness::MakeCanvas(); });
    }

    RectTransform* root() { return canvas_->rectTransform(); }

    // Declared before ui_, which is constructed from it.
    testing::SceneHarness harness_;
    UiHarness ui_;
    Canvas* canvas_ = nullptr;
};

TEST_F(WorldUiTest, AnchorsPivotAndCanvasScalePlaceRectanglesOnScreen) {
    EXPECT_FLOAT_EQ(canvas_->scaleFactor(), 0.5f);
    // The root rectangle is in canvas units: 540 / 0.5 by 960 / 0.5.
    EXPECT_EQ(root()->rect().size(), glm::vec2(1080.0f, 1920.0f));

    // A header stretched along the top, 200 units tall, 20 in from each side.
    RectTransform* header = UiHarness::MakeElement(root(), "Header", {0, 0}, {-40, 200});
    header->setAnchors({0, 1}, {1, 1});
    header->setPivot({0.5f, 1.0f});
    // With stretched anchors the size delta is added to the parent's width: 1080 - 40 = 1040
    // units, or 520 pixels from 10 to 530. The top pivot at offset zero puts the upper edge at
    // 960, and 200 units of height reach down to 860.
    Rect r = header->screenRect();
    EXPECT_NEAR(r.xMin(), 10.0f, 1e-3f);
    EXPECT_NEAR(r.xMax(), 530.0f, 1e-3f);
    EXPECT_NEAR(r.yMax(), 960.0f, 1e-3f);
    EXPECT_NEAR(r.yMin(), 860.0f, 1e-3f);

    // A child in the header's bottom-left corner, scaled about its pivot.
    RectTransform* icon = UiHarness::MakeElement(header, "Icon", {50, 50}, {100, 100});
    icon->setAnchors({0, 0}, {0, 0});
    icon->setLocalScale({2, 2, 1});
    Rect ir = icon->screenRect();
    // The header's corner is at (10, 860) and the 50-unit offset adds 25 pixels. Scaling about the
    // centred pivot leaves this point in place.
    EXPECT_NEAR(ir.center().x, 10.0f + 25.0f, 1e-3f);
    EXPECT_NEAR(ir.center().y, 860.0f + 25.0f, 1e-3f);
    // 100 units * local scale 2 * canvas scale 0.5 = 100 pixels, so the edge lies 50 pixels from
    // the centre, between the two points probed below.
    EXPECT_NEAR(ir.width, 100.0f, 1e-3f);
    EXPECT_TRUE(icon->ContainsScreenPoint({35.0f + 49.0f, 885.0f}));
    EXPECT_FALSE(icon->ContainsScreenPoint({35.0f + 51.0f, 885.0f}));

    // The local scale goes back to 1 first, since scaling about the pivot would move the left edge
    // measured below.
    icon->setLocalScale({1, 1, 1});
    icon->setOffsetMin({0, 0});
    icon->setOffsetMax({300, 40});
    // Both anchors are at one point, so the size delta is simply offsetMax minus offsetMin.
    EXPECT_EQ(icon->sizeDelta(), glm::vec2(300, 40));
    EXPECT_NEAR(icon->screenRect().xMin(), 10.0f, 1e-3f);
}

TEST_F(WorldUiTest, ATapOnAButtonOverAMonsterClicksTheButtonAndBlocksTheWorldRay) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->setTag("MainCamera");
    cam->AddComponent<Camera>();
    GameObject* monster = GameObject::Create("Monster");
    monster->transform()->setPosition({0, 0, 10});
    // Wide enough for the world ray to hit it both behind the button and 80 pixels beside it.
    monster->AddComponent<BoxCollider>()->setSize({6, 6, 1});

    Button* button = UiHarness::MakeButton(root(), "Key", {0, 0}, {200, 120}, "7");
    int clicks = 0;
    button->onClick().Add([&] { ++clicks; });

    // What a target picker does on a press: skip the world when the interface has it.
    std::vector<bool> blocked;
    std::vector<bool> worldHit;
    // Records two answers for each press: whether the interface had the pointer, and whether the
    // world ray hit.
    struct Picker : Behaviour {
        std::vector<bool>* blocked;
        std::vector<bool>* worldHit;
        void Update() override {
            for (const PointerEvent& e : Engine::Get().pointerEvents()) {
                if (e.kind != PointerEvent::Kind::Down) continue;
                // This runs in the frame of the press itself, so the event system must have taken
                // the pointer in before Update is called.
                bool ui = EventSystem::IsPointerOverGameObject(e.pointerId);
                blocked->push_back(ui);
                RaycastHit hit;
                // The cast is skipped when the interface has the pointer, so a blocked press is
                // recorded as no world hit.
                worldHit->push_back(
                    !ui && Physics::Raycast(Camera::main()->ScreenPointToRay(e.position), hit));
            }
        }
    };
    auto* picker = GameObject::Create("Picker")->AddComponent<Picker>();
    // Update writes through these pointers, so they are filled in before the first frame is
    // stepped. The vectors are locals that outlast the taps below.
    picker->blocked = &blocked;
    picker->worldHit = &worldHit;

    glm::vec2 centre = UiHarness::ScreenCenter(*button);
    EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
    ui_.Tap(centre);
    EXPECT_EQ(clicks, 1);
    // The button reaches 50 pixels to either side of its centre, so 80 is clear of it.
    ui_.Tap(centre + glm::vec2(80.0f, 0.0f));  // beside the 100-pixel-wide button
    EXPECT_EQ(clicks, 1);
    // The first tap was held by the button; the second reached the monster.
    EXPECT_EQ(blocked, (std::vector<bool>{true, false}));
    EXPECT_EQ(worldHit, (std::vector<bool>{false, true}));

    // A non-interactable button still keeps the press from the world.
    button->setInteractable(false);
    // The helper reports whether a click was raised. None was, though the press still landed on
    // the button.
    EXPECT_FALSE(ui_.ClickButton(*button));
    EXPECT_TRUE(blocked.back());
    EXPECT_EQ(button->currentState(), Selectable::State::Disabled);
}

TEST(WorldUiSetupTest, ACanvasBringsAnEventSystemThatOutlivesSceneLoads) {
    testing::SceneHarness harness;
    testing::UiHarness ui(harness);
    Button* button = nullptr;
    // Used for both loads. It builds a new canvas and button, so the pointer is refreshed with the
    // scene it belongs to.
    auto menu = [&](Scene&) {
        GameObject* canvas = RectTransform::CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        button = UiHarness::MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120});
    };
    harness.Load("RoomMenu", menu);
    ASSERT_NE(EventSystem::current(), nullptr);
    EXPECT_TRUE(ui.ClickButton(*button));
    EventSystem* first = EventSystem::current();
    harness.Load("Profile", menu);
    // The same instance survives the load, and the second canvas reuses it instead of adding
    // another.
    EXPECT_EQ(EventSystem::current(), first);
    EXPECT_EQ(FindObjectsOfType<EventSystem>().size(), 1u);
    EXPECT_TRUE(ui.ClickButton(*button));
}

TEST_F(WorldUiTest, TopMostGraphicWinsAcrossSiblingsAndCanvases) {
    Button* under = UiHarness::MakeButton(root(), "Under", {0, 0}, {300, 300});
    // Both buttons cover the same area, so sibling order decides: the later one is on top.
    Button* over = UiHarness::MakeButton(root(), "Over", {0, 0}, {300, 300});
    EXPECT_TRUE(ui_.ClickButton(*over));
    under->transform()->SetAsLastSibling();
    EXPECT_TRUE(ui_.ClickButton(*under));

    Canvas* popup = UiHarness::MakeCanvas("Popup", 10);
    Button* popupButton = UiHarness::MakeButton(popup->rectTransform(), "Ok", {0, 0}, {100, 100});
    // Sorting order 10 puts the popup over the root canvas, whatever the sibling order there. Its
    // button shares the centre of the larger ones.
    EXPECT_EQ(EventSystem::Raycast(UiHarness::ScreenCenter(*under))->gameObject(),
              popupButton->gameObject());
    // A negative order drops the whole popup behind the root canvas.
    popup->setSortingOrder(-1);
    EXPECT_EQ(EventSystem::Raycast(UiHarness::ScreenCenter(*under))->gameObject(),
              under->gameObject());
    // A child graphic without a handler of its own passes the click to its parent.
    UiHarness::MakeElement(under->transform(), "Icon", {0, 0}, {50, 50});
    EXPECT_TRUE(ui_.ClickButton(*under));
}

TEST_F(WorldUiTest, CanvasGroupsGateRaycastsAndInteractionAndFade) {
    RectTransform* panel = UiHarness::MakeElement(root(), "Panel", {0, 0}, {800, 800});
    // The panel's own image stops taking rays, which leaves the button as what can be hit here.
    panel->GetComponent<Image>()->setRaycastTarget(false);
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    Button* button = UiHarness::MakeButton(panel, "Play", {0, 0}, {200, 100});
    glm::vec2 at = UiHarness::ScreenCenter(*button);

    group->setAlpha(0.25f);
    // The group's alpha is multiplied into the colour of graphics beneath it, without changing the
    // button's own colours.
    EXPECT_FLOAT_EQ(button->targetGraphic()->effectiveColor().a, 0.25f);

    group->setInteractable(false);
    EXPECT_FALSE(ui_.ClickButton(*button));
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(0));  // still blocks

    // Interaction is restored first, so the failed click below is down to raycast blocking alone.
    group->setInteractable(true);
    group->setBlocksRaycasts(false);
    EXPECT_FALSE(ui_.ClickButton(*button));
    // With the group transparent to rays and nothing behind it, the raycast finds nothing.
    EXPECT_EQ(EventSystem::Raycast(at), nullptr);

    group->setBlocksRaycasts(true);
    EXPECT_TRUE(ui_.ClickButton(*button));
    panel->gameObject()->SetActive(false);
    EXPECT_EQ(EventSystem::Raycast(at), nullptr);
}

TEST_F(WorldUiTest, PressedStateLastsWhileThePointerIsDownOnTheButton) {
    Button* button = UiHarness::MakeButton(root(), "Key", {0, 0}, {200, 200});
    glm::vec2 at = UiHarness::ScreenCenter(*button);
    // The driver queues the event; it is handled in the frame stepped next.
    harness_.driver().PointerDown(at);
    harness_.StepFrames();
    EXPECT_EQ(button->currentState(), Selectable::State::Pressed);
    EXPECT_EQ(button->targetGraphic()->tint(), button->colors().pressedColor);
    // Sliding off and releasing elsewhere does not click.
    int clicks = 0;
    // Added while the button is already held, which is early enough because clicks are raised on
    // release.
    button->onClick().Add([&] { ++clicks; });
    // The button reaches 50 pixels from its centre, so 300 is well outside it.
    harness_.driver().PointerMove(at + glm::vec2(300, 0));
    harness_.StepFrames();
    harness_.driver().PointerUp(at + glm::vec2(300, 0));
    harness_.StepFrames();
    EXPECT_EQ(clicks, 0);
    // It keeps the selection the press gave it until something else is pressed.
    EXPECT_EQ(button->currentState(), Selectable::State::Selected);
    // An empty corner of the screen: pressing there takes the selection away and the tint returns
    // to normal.
    ui_.Tap({20.0f, 20.0f});
    EXPECT_EQ(button->currentState(), Selectable::State::Normal);
    EXPECT_EQ(button->targetGraphic()->tint(), button->colors().normalColor);
}

TEST_F(WorldUiTest, EveryHandlerOnTheHitObjectHearsThePress) {
    // A key of the on-screen keyboard: a button and its own press animation.
    struct KeyAnimation : Behaviour, IPointerDownHandler, IPointerUpHandler {
        std::vector<std::string> log;
        void OnPointerDown(PointerEventData&) override { log.push_back("down"); }
        void OnPointerUp(PointerEventData&) override { log.push_back("up"); }
    };
    Button* key = UiHarness::MakeButton(root(), "Key 4", {0, 0}, {150, 150}, "4");
    auto* animation = key->gameObject()->AddComponent<KeyAnimation>();
    int clicks = 0;
    key->onClick().Add([&] { ++clicks; });
    EXPECT_TRUE(ui_.ClickButton(*key));
    EXPECT_EQ(animation->log, (std::vector<std::string>{"down", "up"}));
    // A disabled component hears nothing more, so the log stays at two entries while the button
    // still counts its second click.
    animation->setEnabled(false);
    ui_.TapElement(*key);
    EXPECT_EQ(animation->log.size(), 2u);
    EXPECT_EQ(clicks, 2);
}

TEST_F(WorldUiTest, CollidersFittedToRectanglesAnswerScreenPoints) {
    RectTransform* card = UiHarness::MakeElement(root(), "Card", {100, 0}, {400, 200});
    // Moving the pivot to the left edge shifts the rectangle right of its position, so the
    // collider needs an offset to stay centred on it.
    card->setPivot({0.0f, 0.5f});
    auto* box = card->gameObject()->AddComponent<BoxCollider2D>();
    // Fitted as the framework's collider fitter does: centred on the rectangle.
    box->setSize({400, 200});
    // (0.5 - 0) * 400 = 200 units to the right, and nothing vertically because the pivot is at
    // mid-height.
    box->setOffset({(0.5f - card->pivot().x) * 400, (0.5f - card->pivot().y) * 200});
    glm::vec2 centre = UiHarness::ScreenCenter(*card);
    EXPECT_EQ(Physics2D::OverlapPoint(centre), box);
    // 400 units are 200 pixels, so the edge lies 100 pixels from the centre, between 99 and 101.
    EXPECT_EQ(Physics2D::OverlapPoint(centre + glm::vec2(99, 0)), box);  // 198 units right
    EXPECT_EQ(Physics2D::OverlapPoint(centre + glm::vec2(101, 0)), nullptr);
    auto* circle = UiHarness::MakeElement(root(), "Dot", {-300, 0}, {100, 100})
                       ->gameObject()
                       ->AddComponent<CircleCollider2D>();
    // 50 units are 25 pixels. The offset (17, 17) is about 24 away and inside; (20, 20) is about
    // 28 away and outside, though a square of that size would contain it.
    circle->setRadius(50);
    glm::vec2 dot = UiHarness::ScreenCenter(*circle);
    EXPECT_EQ(Physics2D::OverlapPoint(dot + glm::vec2(17, 17)), circle);  // 48 units off
    EXPECT_EQ(Physics2D::OverlapPoint(dot + glm::vec2(20, 20)), nullptr);
    circle->setEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint(dot), nullptr);
}

TEST_F(WorldUiTest, SliderFollowsThePointerAndRaisesWholeValues) {
    RectTransform* area = UiHarness::MakeElement(root(), "Volume", {0, 0}, {800, 60});
    auto* slider = area->gameObject()->AddComponent<Slider>();
    RectTransform* fill = UiHarness::MakeElement(area, "Fill", {0, 0}, {0, 0});
    // Stretched to its parent, the fill is sized by its anchors, which the slider moves along with
    // the value.
    fill->Stretch();
    slider->setFillRect(fill);
    slider->setMinValue(-80.0f);
    slider->setMaxValue(20.0f);
    // Set before the listener is added and without raising an event, so the recorded values come
    // from the drags alone.
    slider->SetValueWithoutNotify(0.0f);
    slider->setWholeNumbers(true);
    std::vector<float> values;
    slider->onValueChanged().Add([&](float v) { values.push_back(v); });

    ui_.DragSliderTo(*slider, 0.25f);
    ASSERT_FALSE(values.empty());
    // A quarter of the way along a range of 100 that starts at -80: -80 + 25 = -55.
    EXPECT_FLOAT_EQ(slider->value(), -55.0f);
    EXPECT_FLOAT_EQ(values.back(), -55.0f);
    // The fill's right anchor is the value as a fraction of the range.
    EXPECT_NEAR(fill->anchorMax().x, 0.25f, 1e-5f);
    // Values raised on the way are rounded too, not just the final one; the round trip through int
    // would expose a fraction.
    for (float v : values) EXPECT_EQ(v, static_cast<float>(static_cast<int>(v)));

    ui_.DragSliderTo(*slider, 2.0f);  // past the end: clamped
    EXPECT_FLOAT_EQ(slider->value(), 20.0f);
    size_t before = values.size();
    slider->setValue(20.0f);  // unchanged: no event
    EXPECT_EQ(values.size(), before);
}

TEST_F(WorldUiTest, TogglesFlipAndGroupsKeepOneOn) {
    // Builds a toggle with a check mark as its graphic. It is left in its starting state, which is
    // on, as the first tap below shows by turning it off.
    auto makeToggle = [&](const char* name, float x) {
        RectTransform* rt = UiHarness::MakeElement(root(), name, {x, 0}, {100, 100});
        auto* t = rt->gameObject()->AddComponent<Toggle>();
        RectTransform* check = UiHarness::MakeElement(rt, "Check", {0, 0}, {60, 60});
        t->setGraphic(check->GetComponent<Image>());
        return t;
    };
    Toggle* a = makeToggle("A", -200);
    std::vector<bool> changes;
    a->onValueChanged().Add([&](bool on) { changes.push_back(on); });
    ui_.TapElement(*a);
    EXPECT_FALSE(a->isOn());
    // The check mark is hidden by disabling the graphic, not by deactivating its object.
    EXPECT_FALSE(a->graphic()->enabled());
    ui_.TapElement(*a);
    EXPECT_TRUE(a->isOn());
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    a->SetIsOnWithoutNotify(false);
    EXPECT_EQ(changes.size(), 2u);

    Toggle* b = makeToggle("B", 200);
    auto* group = root()->gameObject()->AddComponent<ToggleGroup>();
    // Both toggles are on when they join the group, so adding b forces a choice, and the newcomer
    // wins.
    a->setIsOn(true);
    a->setGroup(group);
    b->setGroup(group);  // b is on: a goes off
    EXPECT_FALSE(a->isOn());
    // Tapping the toggle that is off switches it on and the other one off in the same step.
    ui_.TapElement(*a);
    EXPECT_TRUE(a->isOn());
    EXPECT_FALSE(b->isOn());
    ui_.TapElement(*a);  // the one that is on stays on
    EXPECT_TRUE(a->isOn());
}

TEST_F(WorldUiTest, DropdownOpensOverEverythingAndPicksAnItem) {
    RectTransform* rt = UiHarness::MakeElement(root(), "Location", {0, 300}, {600, 100});
    auto* dropdown = rt->gameObject()->AddComponent<Dropdown>();
    GameObject* captionObject = RectTransform::CreateObject("Caption", rt);
    Text* caption = captionObject->AddComponent<Text>();
    // The caption lies over the control and is kept from taking its taps.
    caption->setRaycastTarget(false);
    dropdown->setCaptionText(caption);
    dropdown->AddOptions({"All", "Survival 1", "Adventure 3"});
    // The first option becomes the caption as soon as options exist, without a selection being
    // made.
    EXPECT_EQ(caption->text(), "All");
    // Something drawn later on another canvas must not steal the list's taps.
    Canvas* top = UiHarness::MakeCanvas("Top", 5);
    // Covers the whole screen in canvas units, so any tap that got past the list would be counted
    // here.
    Button* cover = UiHarness::MakeButton(top->rectTransform(), "Cover", {0, 0}, {1080, 1920});
    int coverClicks = 0;
    cover->onClick().Add([&] { ++coverClicks; });
    // Hidden for now, or it would take the tap meant to open the dropdown.
    cover->gameObject()->SetActive(false);

    std::vector<int> picked;
    dropdown->onValueChanged().Add([&](int v) { picked.push_back(v); });
    ui_.TapElement(*dropdown);
    ASSERT_TRUE(dropdown->IsExpanded());
    // Shown while the list is open: the list must be drawn and hit above a canvas of order 5.
    cover->gameObject()->SetActive(true);
    ui_.TapElement(*dropdown->item(2)->transform());
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(caption->text(), "Adventure 3");
    // One pick raises one event, holding the index of the option.
    EXPECT_EQ(picked, (std::vector<int>{2}));
    EXPECT_EQ(coverClicks, 0);

    // A tap outside the open list closes it without a change or a click below.
    cover->gameObject()->SetActive(false);
    ui_.TapElement(*dropdown);
    ASSERT_TRUE(dropdown->IsExpanded());
    cover->gameObject()->SetActive(true);
    // The corner lies outside the list but inside the cover. The tap closes the list and is used
    // up by that, so the cover sees no click.
    ui_.Tap({20.0f, 20.0f});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(picked.size(), 1u);
    EXPECT_EQ(coverClicks, 0);
    dropdown->setValue(7);  // clamped to the last option
    EXPECT_EQ(dropdown->value(), 2);
}

TEST_F(WorldUiTest, ALongDropdownListScrollsAndOpensUpwardNearTheBottom) {
    // The control's lower edge is 960 - 800 - 50 = 110 units above the bottom of the screen, too
    // little room for a 400-unit list below it.
    RectTransform* rt = UiHarness::MakeElement(root(), "Boards", {0, -800}, {600, 100});
    auto* dropdown = rt->gameObject()->AddComponent<Dropdown>();
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("Level " + std::to_string(i + 1));
    dropdown->AddOptions(names);
    // Chosen silently before opening, so the list has to open already scrolled to item 30.
    dropdown->SetValueWithoutNotify(30);
    dropdown->setMaxListHeight(400);

    ui_.TapElement(*dropdown);
    ASSERT_TRUE(dropdown->IsExpanded());
    auto* list = static_cast<RectTransform*>(dropdown->list()->transform());
    Rect listRect = list->screenRect();
    EXPECT_NEAR(listRect.height, 200.0f, 1e-3f);                   // 400 units
    EXPECT_NEAR(listRect.yMin(), rt->screenRect().yMax(), 1e-3f);  // above the control
    // The chosen item is in view and can be picked; one far off is masked.
    glm::vec2 hidden = UiHarness::ScreenCenter(*dropdown->item(0)->transform());
    Graphic* atHidden = EventSystem::Raycast(hidden);
    // Item 0 is scrolled out of view. Its position may hit nothing or some other graphic, so
    // either is accepted as long as it is not the item.
    EXPECT_TRUE(atHidden == nullptr || atHidden->gameObject() != dropdown->item(0));
    // Close to the chosen item 30, so it is within the visible part without scrolling.
    ui_.TapElement(*dropdown->item(32)->transform());
    EXPECT_EQ(dropdown->value(), 32);
    EXPECT_FALSE(dropdown->IsExpanded());
    // The list closed after the last pick, so this has to open it again before choosing.
    EXPECT_TRUE(ui_.ChooseDropdownOption(*dropdown, 31));
    EXPECT_EQ(dropdown->value(), 31);
}

TEST_F(WorldUiTest, InputFieldTakesTypedTextWithinItsContentRules) {
    RectTransform* rt = UiHarness::MakeElement(root(), "Code", {0, 0}, {600, 100});
    auto* field = rt->gameObject()->AddComponent<InputField>();
    GameObject* textObject = RectTransform::CreateObject("Text", rt);
    Text* shown = textObject->AddComponent<Text>();
    shown->setRaycastTarget(false);
    field->setTextComponent(shown);
    std::vector<std::string> changes;
    std::vector<std::string> ends;
    field->onValueChanged().Add([&](const std::string& s) { changes.push_back(s); });
    field->onEndEdit().Add([&](const std::string& s) { ends.push_back(s); });

    // The limit counts characters: "Ab<b>9" is six, so the é and the digits after it are refused.
    field->setCharacterLimit(6);
    ui_.TypeInto(*field, "Ab<b>9é123");
    EXPECT_EQ(field->text(), "Ab<b>9");
    EXPECT_EQ(shown->shownText(), "Ab<b>9");  // typed markup is shown as typed
    // The helper also ends the edit, which raises one event with the final text and drops the
    // focus.
    EXPECT_EQ(ends, (std::vector<std::string>{"Ab<b>9"}));
    EXPECT_FALSE(field->isFocused());
    // Changes are raised character by character, so the first holds a single letter.
    EXPECT_EQ(changes.front(), "A");

    struct Case {
        InputField::ContentType type;
        const char* typed;
        const char* expected;
    };
    // A minus is kept just at the start of an integer, and a decimal keeps its first point.
    // Alphanumeric drops spaces and symbols. Name drops the leading space, joins the double one
    // and fixes capitals, leaving the letter after the apostrophe small.
    const Case cases[] = {
        {InputField::ContentType::IntegerNumber, "-12-a3.4", "-1234"},
        {InputField::ContentType::DecimalNumber, "1.2.5x", "1.25"},
        {InputField::ContentType::Alphanumeric, "ab c_9!", "abc9"},
        {InputField::ContentType::Name, " jOHN  o'neil", "John O'neil"},
        {InputField::ContentType::Standard, "héllo wörld", "héllo wörld"},
    };
    // Zero lifts the limit; several expected texts are longer than six characters.
    field->setCharacterLimit(0);
    for (const auto& c : cases) {
        // Cleared so that text from the previous case does not mix with the new content type.
        field->setText("");
        field->setContentType(c.type);
        ui_.TypeInto(*field, c.typed);
        EXPECT_EQ(field->text(), c.expected) << c.typed;
    }

    // Backspace removes a whole character; a tap elsewhere ends the edit; Escape
    // restores what the field held when it was focused.
    field->setText("añ");
    ui_.TapElement(*field);
    EXPECT_TRUE(field->isFocused());
    // In UTF-8 ñ takes two bytes, and both must go in one key press.
    harness_.PressKey(KeyCode::Backspace);
    EXPECT_EQ(field->text(), "a");
    ui_.Tap({20.0f, 20.0f});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends.back(), "a");
    // Focusing again stores the current text, "a", as what Escape will bring back in place of
    // "abc".
    ui_.TapElement(*field);
    harness_.TypeText("bc");
    harness_.PressKey(KeyCode::Escape);
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(ends.back(), "a");
}

TEST_F(WorldUiTest, VerticalLayoutAndFitterStackRowsAndGridWraps) {
    RectTransform* list = UiHarness::MakeElement(root(), "List", {0, 0}, {400, 0});
    list->GetComponent<Image>()->setRaycastTarget(false);
    // With the pivot on the top edge, the fitted height grows downward and the top stays put.
    list->setPivot({0.5f, 1.0f});
    auto* layout = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    layout->padding = {10, 10, 20, 20};
    layout->spacing = 5;
    layout->childControlWidth = true;
    layout->childControlHeight = true;
    // Without forced expansion the rows keep their preferred heights of 50, 60 and 70.
    layout->childForceExpandHeight = false;
    auto* fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
    // The list starts with height zero; the fitter sets it from the layout group's preferred
    // height.
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    std::vector<RectTransform*> rows;
    for (int i = 0; i < 3; ++i) {
        RectTransform* row = UiHarness::MakeElement(list, "Row", {0, 0}, {10, 10});
        auto* le = row->gameObject()->AddComponent<LayoutElement>();
        le->preferredHeight = 50.0f + 10.0f * i;
        rows.push_back(row);
    }
    // Runs the layout now, so results can be read without stepping a frame.
    Canvas::ForceUpdateCanvases();
    // Top padding, three rows with two gaps, and bottom padding: 230 units.
    EXPECT_FLOAT_EQ(list->rect().height, 20 + 50 + 5 + 60 + 5 + 70 + 20);
    // Local (0, 0) is the pivot, so this is the list's top edge on screen.
    glm::vec2 top = list->LocalToScreenPoint({0, 0});
    float k = canvas_->scaleFactor();
    for (int i = 0; i < 3; ++i) {
        Rect r = rows[i]->screenRect();
        // Dividing by the canvas scale turns pixels back into units: 400 less 10 of padding on
        // either side is 380.
        EXPECT_NEAR(r.width / k, 380.0f, 1e-3f);
        EXPECT_NEAR(r.height / k, 50.0f + 10.0f * i, 1e-3f);
    }
    EXPECT_NEAR((top.y - rows[0]->screenRect().yMax()) / k, 20.0f, 1e-3f);
    EXPECT_NEAR((rows[0]->screenRect().yMin() - rows[1]->screenRect().yMax()) / k, 5.0f, 1e-3f);
    rows[1]->gameObject()->SetActive(false);  // inactive rows take no place
    Canvas::ForceUpdateCanvases();
    // The hidden row takes its 60 units and one gap of 5 with it: 230 - 65 = 165.
    EXPECT_FLOAT_EQ(list->rect().height, 20 + 50 + 5 + 70 + 20);

    RectTransform* grid = UiHarness::MakeElement(root(), "Grid", {0, 0}, {330, 400});
    auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 100};
    g->spacing = {10, 10};
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(UiHarness::MakeElement(grid, "Cell", {0, 0}, {1, 1}));
    Canvas::ForceUpdateCanvases();
    // Three columns need 3 * 100 + 2 * 10 = 320 of the 330 units and a fourth would need 430, so
    // five cells make two rows.
    EXPECT_EQ(g->GridShape(5), glm::ivec2(3, 2));
    // The pivot is central, so half of 330 to the left and half of 400 up is the top-left corner.
    glm::vec2 gridTopLeft = grid->LocalToScreenPoint({-165, 200});
    Rect c3 = cells[3]->screenRect();  // first cell of the second row
    EXPECT_NEAR((c3.xMin() - gridTopLeft.x) / k, 0.0f, 1e-3f);
    // One cell and one gap below the top: 100 + 10.
    EXPECT_NEAR((gridTopLeft.y - c3.yMax()) / k, 110.0f, 1e-3f);
}

TEST_F(WorldUiTest, AFittedWrappingTextGrowsDownwardAtItsWidth) {
    GameObject* object = RectTransform::CreateObject("Rules", root());
    auto* rt = static_cast<RectTransform*>(object->transform());
    rt->setSizeDelta({220, 10});
    Text* text = object->AddComponent<Text>();
    text->setFontSize(20);
    auto* fitter = object->AddComponent<ContentSizeFitter>();
    // The vertical axis alone is fitted, so the width of 220 stays and decides where the text
    // wraps.
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    text->setText(std::string(20, 'a'));  // 220 units at the estimate: one line
    Canvas::ForceUpdateCanvases();
    // One line at font size 20 is 24 units high. Twenty letters fill the width exactly, at an
    // estimated 11 units apiece, and must not wrap.
    EXPECT_NEAR(rt->rect().height, 24.0f, 1e-3f);
    // Forty letters without a space are broken within the word into two lines; the line break adds
    // a third, so 3 * 24 = 72.
    text->setText(std::string(40, 'a') + "\n<b>b</b>");  // two wrapped lines and one more
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(rt->rect().height, 72.0f, 1e-3f);
    EXPECT_NEAR(rt->rect().width, 220.0f, 1e-3f);
}

TEST_F(WorldUiTest, ScrollRectDragsContentWithinItsLimitsAndCancelsTheClick) {
    RectTransform* view = UiHarness::MakeElement(root(), "Scores", {0, 0}, {600, 400});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    view->gameObject()->AddComponent<RectMask2D>();
    RectTransform* content = UiHarness::MakeElement(view, "Content", {0, 0}, {0, 1000});
    // The content hangs from the top edge of the view and takes its width. At 1000 units high in a
    // view of 400, it can travel 600.
    content->setAnchors({0, 1}, {1, 1});
    content->setPivot({0.5f, 1.0f});
    scroll->setContent(content);
    Button* row = UiHarness::MakeButton(content, "Row", {0, -50}, {600, 100});
    // Anchored to the top centre, a 100-unit row offset by -50 sits flush with the top of the
    // content.
    row->GetComponent<RectTransform>()->setAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    int clicks = 0;
    row->onClick().Add([&] { ++clicks; });

    glm::vec2 start = UiHarness::ScreenCenter(*row);
    ui_.Drag(start, start + glm::vec2(0, 150));  // 150 px = 300 canvas units up
    // The press began on the button, but once it turned into a drag the release no longer counts
    // as a click.
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(content->anchoredPosition().y, 300.0f, 1e-3f);
    // Starts at the same screen point, though the content under it has moved. 900 pixels would be
    // 1800 units more, so the position stops at the 600 limit.
    ui_.Drag(start, start + glm::vec2(0, 900));  // clamped at the bottom of the content
    EXPECT_NEAR(content->anchoredPosition().y, 600.0f, 1e-3f);
    // The vertical position runs from 0 at the bottom to 1 at the top, so 1 below scrolls back to
    // the start.
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.0f, 1e-4f);
    // The first row is scrolled out of the mask: a tap where it is does not reach it.
    EXPECT_FALSE(ui_.ClickButton(*row));
    scroll->setNormalizedPosition({0.0f, 1.0f});
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 1e-3f);
    EXPECT_TRUE(ui_.ClickButton(*row));
}

TEST_F(WorldUiTest, LinksAreFoundUnderThePointerFromTheRendererRegions) {
    GameObject* object = RectTransform::CreateObject("Links", root());
    Text* text = object->AddComponent<Text>();
    static_cast<RectTransform*>(object->transform())->setSizeDelta({800, 200});
    text->setText("Read the <link=\"https://example.test/rules\">rules</link> first");
    // Links are parsed as soon as the text is set; their places on screen are known later, when
    // regions are supplied.
    ASSERT_EQ(text->parsed().links().size(), 1u);
    glm::vec2 inside =
        static_cast<RectTransform*>(object->transform())->LocalToScreenPoint({10, 0});
    EXPECT_EQ(text->FindIntersectingLink(inside), -1);  // nothing laid out yet
    // One list of rectangles per link, in the text's local space. This one spans x from 0 to 120
    // and y from -20 to 20, so it holds (10, 0) but not (-10, 0).
    text->setLinkRegions({{Rect(0, -20, 120, 40)}});
    EXPECT_EQ(text->FindIntersectingLink(inside), 0);
    EXPECT_EQ(text->LinkId(0), "https://example.test/rules");
    glm::vec2 outside =
        static_cast<RectTransform*>(object->transform())->LocalToScreenPoint({-10, 0});
    EXPECT_EQ(text->FindIntersectingLink(outside), -1);
    text->setText("no links");
    // The new text has no links, so a region left from the old one must not answer.
    EXPECT_EQ(text->FindIntersectingLink(inside), -1);
}

}  // namespace
}  // namespace engine
