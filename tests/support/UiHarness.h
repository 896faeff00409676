#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Dropdown.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "support/SceneHarness.h"

namespace engine::testing {

// Drives interface controls through real pointer and key input, for scene
// tests: every helper finds where the element is on screen, feeds the taps,
// drags or keys to the headless driver and steps the frames they need. Also
// builds small interface trees for tests that have no scene of their own.
class UiHarness {
  public:
    explicit UiHarness(SceneHarness& scene) : scene_(scene) {}

    // Centre of an element's rectangle on screen, after a layout pass.
    static glm::vec2 ScreenCenter(const RectTransform& element);
    static glm::vec2 ScreenCenter(const Component& element);
    // A point of an element at fractions of its rectangle (0,0 = bottom-left).
    static glm::vec2 ScreenPoint(const Component& element, glm::vec2 fraction);

    void Tap(glm::vec2 screenPoint, int pointerId = 0) { scene_.Tap(screenPoint, pointerId); }
    void TapElement(const Component& element, int pointerId = 0);
    // Taps the button's centre; true when its onClick ran.
    bool ClickButton(Button& button);
    // Presses at from, moves in steps to to (one frame each), releases there.
    void Drag(glm::vec2 from, glm::vec2 to, int steps = 5, int pointerId = 0);
    // Presses the slider's slide area at the fraction t of its length and drags
    // a little along it, as a finger would.
    void DragSliderTo(Slider& slider, float t);
    // Taps the field, types the text, and ends the edit with Return.
    void TypeInto(InputField& field, const std::string& text);
    // Opens the drop-down, drags its list until the item shows, and taps the
    // item; false when the list did not open or has no such item.
    bool ChooseDropdownOption(Dropdown& dropdown, int index);

    // Builders: an event system and a canvas, an element with an Image, a
    // button (Image + Button) with a label.
    static Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0);
    static RectTransform* MakeElement(Transform* parent, const std::string& name,
                                      glm::vec2 anchoredPosition, glm::vec2 size);
    static Button* MakeButton(Transform* parent, const std::string& name,
                              glm::vec2 anchoredPosition, glm::vec2 size,
                              const std::string& label = "");

  private:
    SceneHarness& scene_;
};

}  // namespace engine::testing
