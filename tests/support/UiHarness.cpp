/*
 * Turns controls into screen points and plays pointer and key input at them through the scene's
 * driver. The static point helpers force a layout pass before they read a rectangle, so an element
 * created or resized just before is measured as it now stands. Tapping, dragging and typing build
 * on those points, and choosing a drop-down option chains a tap, a drag if needed and a second
 * tap. The builders are static and need no harness instance.
 */
#include "support/UiHarness.h"

#include <cmath>

#include "engine/GameObject.h"

namespace engine::testing {

glm::vec2 UiHarness::ScreenCenter(const RectTransform& element) {
    Canvas::ForceUpdateCanvases();
    return element.screenRect().center();
}

glm::vec2 UiHarness::ScreenCenter(const Component& element) {
    return ScreenPoint(element, {0.5f, 0.5f});
}

glm::vec2 UiHarness::ScreenPoint(const Component& element, glm::vec2 fraction) {
    Canvas::ForceUpdateCanvases();
    // An element without a RectTransform gives (0, 0), so a caller cannot tell this case from a
    // real point at the origin.
    auto* rt = dynamic_cast<RectTransform*>(element.transform());
    if (!rt) return {0.0f, 0.0f};
    Rect r = rt->rect();
    // The fraction is applied in local space: a rectangle with minimum (-50, -20) and size (100,
    // 40) at (0.5, 0.5) gives local (0, 0), which is then converted to the screen.
    return rt->LocalToScreenPoint(r.min() + r.size() * fraction);
}

void UiHarness::TapElement(const Component& element, int pointerId) {
    Tap(ScreenCenter(element), pointerId);
}

bool UiHarness::ClickButton(Button& button) {
    bool clicked = false;
    auto id = button.onClick().Add([&clicked] { clicked = true; });
    glm::vec2 at = ScreenCenter(button);
    // A click handler may destroy the button, so it is reached through a Ref after the tap. The
    // listener has to go before returning because it holds a reference to the local flag.
    Ref<Button> alive(&button);
    Tap(at);
    if (alive) alive->onClick().Remove(id);
    return clicked;
}

void UiHarness::Drag(glm::vec2 from, glm::vec2 to, int steps, int pointerId) {
    auto& driver = scene_.driver();
    driver.PointerDown(from, pointerId);
    driver.StepFrame();
    // At least one step keeps the division below valid and guarantees a move. With 5 steps t runs
    // 0.2, 0.4 and so on to 1.0, so the last move lands exactly on the release point.
    steps = steps < 1 ? 1 : steps;
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        driver.PointerMove(from + (to - from) * t, pointerId);
        driver.StepFrame();
    }
    driver.PointerUp(to, pointerId);
    driver.StepFrame();
}

void UiHarness::DragSliderTo(Slider& slider, float t) {
    RectTransform* area = slider.handleRect() && slider.handleRect()->parentRect()
                              ? slider.handleRect()->parentRect()
                              : dynamic_cast<RectTransform*>(slider.transform());
    bool horizontal = slider.direction() == Slider::Direction::LeftToRight ||
                      slider.direction() == Slider::Direction::RightToLeft;
    bool reversed = slider.direction() == Slider::Direction::RightToLeft ||
                    slider.direction() == Slider::Direction::TopToBottom;
    // Reversed directions count from the far end: t = 0.25 on a RightToLeft slider becomes 0.75 of
    // the area's width.
    float along = reversed ? 1.0f - t : t;
    glm::vec2 startFraction = horizontal ? glm::vec2(0.5f, 0.5f) : glm::vec2(0.5f, 0.5f);
    glm::vec2 endFraction = horizontal ? glm::vec2(along, 0.5f) : glm::vec2(0.5f, along);
    Drag(ScreenPoint(*area, startFraction), ScreenPoint(*area, endFraction));
}

void UiHarness::TypeInto(InputField& field, const std::string& text) {
    TapElement(field);
    scene_.TypeText(text);
    scene_.PressKey(KeyCode::Return);
}

bool UiHarness::ChooseDropdownOption(Dropdown& dropdown, int index) {
    TapElement(dropdown);
    GameObject* item = dropdown.item(index);
    if (!item) return false;
    // Scroll the list by dragging, as a finger would, until the item is in view.
    glm::vec2 listCentre = ScreenCenter(*dropdown.list()->transform());
    glm::vec2 itemCentre = ScreenCenter(*item->transform());
    if (!static_cast<RectTransform*>(dropdown.list()->transform())
             ->ContainsScreenPoint(itemCentre)) {
        // The drag covers the gap between the centres, the opposite way: with the list at y 300
        // and the item at y 100 the pointer goes from 300 up to 500.
        Drag(listCentre, listCentre - glm::vec2(0.0f, itemCentre.y - listCentre.y));
    }
    // The drag has stepped frames, so the item is looked up again instead of reusing the earlier
    // pointer.
    if (!dropdown.item(index)) return false;
    TapElement(*dropdown.item(index)->transform());
    return true;
}

Canvas* UiHarness::MakeCanvas(const std::string& name, int sortingOrder) {
    if (!EventSystem::current()) GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* object = RectTransform::CreateObject(name);
    Canvas* canvas = object->AddComponent<Canvas>();
    canvas->setSortingOrder(sortingOrder);
    return canvas;
}

RectTransform* UiHarness::MakeElement(Transform* parent, const std::string& name,
                                      glm::vec2 anchoredPosition, glm::vec2 size) {
    GameObject* object = RectTransform::CreateObject(name, parent);
    auto* rt = static_cast<RectTransform*>(object->transform());
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(anchoredPosition);
    object->AddComponent<Image>();
    return rt;
}

Button* UiHarness::MakeButton(Transform* parent, const std::string& name,
                              glm::vec2 anchoredPosition, glm::vec2 size,
                              const std::string& label) {
    RectTransform* rt = MakeElement(parent, name, anchoredPosition, size);
    Button* button = rt->gameObject()->AddComponent<Button>();
    button->setTargetGraphic(rt->GetComponent<Image>());
    if (!label.empty()) {
        GameObject* text = RectTransform::CreateObject(name + " Label", rt);
        static_cast<RectTransform*>(text->transform())->Stretch();
        Text* t = text->AddComponent<Text>();
        t->setText(label);
        // The label covers the button, so it must not take the pointer hits meant for the button's
        // own graphic.
        t->setRaycastTarget(false);
    }
    return button;
}

}  // namespace engine::testing
