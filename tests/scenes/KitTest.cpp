// The scene kit's controls at a portrait and a landscape window: each lies inside
// its parent and answers a finger the way the engine's control does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Dropdown.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/ScrollRect.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "scenes/Kit.h"
#include "support/SceneHarness.h"
#include "support/UiHarness.h"

namespace Korvane::Cryptsum::testing {

namespace {

using kit::Box;

// A settings-like screen with one of every control and a list of rows.
struct Screen {
    // Holds every control except the popup, which hangs on the canvas; the test measures the
    // controls against this rectangle.
    engine::RectTransform* area = nullptr;
    engine::Button* button = nullptr;
    kit::SliderParts slider;
    // The label that shows the slider's formatted value; it is looked up by name in the slider's
    // row.
    engine::Text* sliderValue = nullptr;
    kit::ToggleParts toggle;
    kit::DropdownParts dropdown;
    kit::TextFieldParts field;
    kit::ScrollListParts list;
    // In the order they were added, so rows[i] is the object named "Row" plus i.
    std::vector<engine::RectTransform*> rows;
    kit::PopupParts popup;
};

// Must run while a scene is being built. The controls get separate height bands, from the list at
// 0 to 0.45 up to the slider at 0.8 to 0.88, so that none takes a tap meant for another.
Screen BuildScreen() {
    Screen s;
    engine::GameObject* canvas = kit::AddCanvas("Canvas");
    s.area = kit::AddRect(canvas->transform(), "Area", Box::Span({0.05f, 0.05f}, {0.95f, 0.95f}));
    s.button = kit::AddButton(s.area, "Go", "Go", Box::At({0.5f, 0.93f}, {400.0f, 80.0f}),
                              kit::Styles::kMenuButton);
    // The range is 0 to 10, and the label cuts the fraction off instead of rounding: 7.9 reads "7
    // dB".
    s.slider = kit::AddSliderRow(s.area, "Volume", "Volume", Box::Span({0, 0.8f}, {1, 0.88f}), 0,
                                 10, [](float v) { return std::to_string(int(v)) + " dB"; });
    s.sliderValue =
        s.slider.track->transform()->parent()->Find("Value")->GetComponent<engine::Text>();
    s.toggle = kit::AddToggle(s.area, "Music", "Music", Box::Span({0, 0.7f}, {1, 0.78f}), true);
    s.dropdown = kit::AddDropdown(s.area, "Board", Box::Span({0.1f, 0.6f}, {0.9f, 0.68f}),
                                  {"Day", "Week", "All time"});
    s.field = kit::AddTextField(s.area, "Name", Box::Span({0.1f, 0.5f}, {0.9f, 0.58f}), "Your name",
                                engine::InputField::ContentType::Standard, 12);
    s.list = kit::AddRowList(s.area, "Rows", Box::Span({0, 0}, {1, 0.45f}), 10.0f);
    // Thirty rows of 120 come to 3600 units before any gaps, which leaves the list plenty to
    // scroll.
    for (int i = 0; i < 30; ++i) {
        engine::RectTransform* row = kit::AddListRow(s.list, "Row" + std::to_string(i), 120.0f);
        kit::AddLabel(row, "Text", "Row " + std::to_string(i), {});
        s.rows.push_back(row);
    }
    s.popup = kit::AddPopup(canvas->transform(), "Popup", "Leave?");
    // Hidden at first so that the taps on the other controls reach them; the test shows it as its
    // last step.
    s.popup.root->gameObject()->SetActive(false);
    return s;
}

// Brings the canvases up to date first, so a change made since the last frame is measured too. The
// cast is unchecked: the component must sit on an object whose transform is a RectTransform.
engine::Rect ScreenRect(const engine::Component& c) {
    engine::Canvas::ForceUpdateCanvases();
    return static_cast<engine::RectTransform*>(c.transform())->screenRect();
}

// The size is checked first because a control collapsed to zero width or height could still pass
// all four edge checks. Edges get half a pixel of slack for rounding.
void ExpectInside(const engine::Rect& inner, const engine::Rect& outer, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_GT(inner.width, 0.0f);
    EXPECT_GT(inner.height, 0.0f);
    EXPECT_GE(inner.xMin(), outer.xMin() - 0.5f);
    EXPECT_LE(inner.xMax(), outer.xMax() + 0.5f);
    EXPECT_GE(inner.yMin(), outer.yMin() - 0.5f);
    EXPECT_LE(inner.yMax(), outer.yMax() + 0.5f);
}

}  // namespace

TEST(SceneKit, ControlsLayOutInsideTheirParentAndAnswerTaps) {
    // Each pass builds its own harness and screen, so the moved slider, the switched toggle and
    // the typed name of the portrait pass don't carry into the landscape one.
    for (const glm::vec2 size : {glm::vec2{450.0f, 800.0f}, glm::vec2{800.0f, 450.0f}}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        engine::testing::SceneHarness harness(1.0 / 60.0, size);
        Screen s;
        // The builder fills s through a reference while the scene loads, so s has to be declared
        // before the load and its pointers are null until then.
        harness.Load("Kit", [&s](engine::Scene&) { s = BuildScreen(); });
        harness.StepFrames(2);
        engine::testing::UiHarness ui(harness);

        const engine::Rect area = ScreenRect(*s.area);
        ExpectInside(ScreenRect(*s.button), area, "button");
        ExpectInside(ScreenRect(*s.slider.track), area, "slider");
        // The handle's centre marks the value, so it stays on the track.
        const engine::Rect track = ScreenRect(*s.slider.track);
        const glm::vec2 handle = ScreenRect(*s.slider.handle).center();
        EXPECT_TRUE(track.Contains(handle)) << handle.x << ", " << handle.y;
        ExpectInside(ScreenRect(*s.toggle.toggle), area, "toggle");
        ExpectInside(ScreenRect(*s.toggle.box), ScreenRect(*s.toggle.toggle), "toggle box");
        ExpectInside(ScreenRect(*s.dropdown.dropdown), area, "drop-down");
        ExpectInside(ScreenRect(*s.field.field), area, "text field");
        ExpectInside(ScreenRect(*s.list.viewport), area, "list");
        // Rows stack top-down inside the list, as wide as it, the first one showing.
        ExpectInside(ScreenRect(*s.rows[0]), ScreenRect(*s.list.viewport), "first row");
        // With y pointing up, the next row's top edge may be no higher than this row's bottom
        // edge. The bound i + 1 keeps the last row from being compared with one past the end.
        for (size_t i = 0; i + 1 < s.rows.size(); ++i)
            EXPECT_LE(ScreenRect(*s.rows[i + 1]).yMax(), ScreenRect(*s.rows[i]).yMin() + 0.5f);
        EXPECT_NEAR(ScreenRect(*s.rows[0]).width, ScreenRect(*s.list.viewport).width, 0.5f);

        EXPECT_TRUE(ui.ClickButton(*s.button));

        ui.DragSliderTo(*s.slider.slider, 0.8f);
        harness.StepFrames(1);
        // 0.8 of the way along 0 to 10 is 8; the drag may land up to 1 to either side of it.
        EXPECT_NEAR(s.slider.slider->value(), 8.0f, 1.0f);
        // Formats the value the slider really has with the same truncation as its label, so the
        // check holds wherever the drag landed: 7.96 must read "7 dB".
        EXPECT_EQ(s.sliderValue->text(), std::to_string(int(s.slider.slider->value())) + " dB");

        EXPECT_TRUE(s.toggle.toggle->isOn());
        // The toggle was built switched on, so one tap has to leave it off.
        ui.TapElement(*s.toggle.toggle);
        EXPECT_FALSE(s.toggle.toggle->isOn());

        EXPECT_EQ(s.dropdown.caption->text(), "Day");
        // Options count from 0, so 2 is the last of the three, "All time". The caption has to
        // follow the value.
        ASSERT_TRUE(ui.ChooseDropdownOption(*s.dropdown.dropdown, 2));
        EXPECT_EQ(s.dropdown.dropdown->value(), 2);
        EXPECT_EQ(s.dropdown.caption->text(), "All time");

        ui.TypeInto(*s.field.field, "Ada Lovelace of Kent");
        // The space counts as a character: 3 + 1 + 8 makes 12, and " of Kent" is dropped.
        EXPECT_EQ(s.field.field->text(), "Ada Lovelace");  // the 12-character limit

        // Dragging the list up shows rows further down.
        const glm::vec2 centre = engine::testing::UiHarness::ScreenCenter(*s.list.viewport);
        // Starts at the middle and moves up by 0.4 of the height, so the finger ends at 0.9 of it,
        // still inside the viewport.
        ui.Drag(centre, centre + glm::vec2(0.0f, ScreenRect(*s.list.viewport).height * 0.4f));
        harness.StepFrames(1);
        // A y that stayed near 1 would mean the list was still at its top.
        EXPECT_LT(s.list.scroll->normalizedPosition().y, 0.99f);

        // An open popup covers the screen and takes the taps meant for what is below.
        s.popup.root->gameObject()->SetActive(true);
        harness.StepFrames(1);
        ExpectInside(ScreenRect(*s.popup.card), ScreenRect(*s.popup.root), "popup card");
        // This button took a click earlier in the pass and is still active, so it is the popup
        // above it that makes the click fail.
        EXPECT_FALSE(ui.ClickButton(*s.button));
    }
}

// Runs both cases in one sitting: the first Escape must change the scene without asking to quit,
// and the second, pressed on the menu it led to, must ask to quit.
TEST(SceneKit, EscapeGoesBackFromASubScreenAndQuitsFromTheMenu) {
    engine::testing::SceneHarness harness;
    // Registered although the test loads only "Scores" itself, because Escape there goes to "Menu"
    // by name.
    harness.Register("Menu", [](engine::Scene&) { kit::AddScreen(""); });
    harness.Register("Scores", [](engine::Scene&) { kit::AddScreen("Menu"); });
    harness.Load("Scores");
    harness.PressKey(engine::KeyCode::Escape);
    // The key press and the scene change it causes need frames to take effect before the active
    // scene is read.
    harness.StepFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_FALSE(harness.engine().quitRequested());
    harness.PressKey(engine::KeyCode::Escape);
    harness.StepFrames(1);
    EXPECT_TRUE(harness.engine().quitRequested());
}

}  // namespace Korvane::Cryptsum::testing
