/*
 * Assembles interface elements from engine objects in layers. AddRect creates and places an
 * object, AddPanel and AddLabel put an image or a text on it, and the larger controls combine
 * these and then attach the engine control that drives them. The composite builders make the
 * visual children first, because the control is wired to them afterwards, and return plain
 * pointers to the parts for the caller to adjust. Text sizes in a style are unscaled; the player's
 * text scale is applied here when a text is made.
 */
#include "scenes/Kit.h"

#include <utility>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/ContentSizeFitter.h"
#include "engine/Dropdown.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/LayoutElement.h"
#include "engine/RectMask2D.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/VerticalLayoutGroup.h"
#include "services/BackOnEscape.h"
#include "services/QuitOnEscape.h"
#include "services/SliderValueLabel.h"

namespace Korvane::Cryptsum::kit {

using engine::Color;
using glm::vec2;

// Width of a toggle's box, canvas units.
constexpr float kToggleBox = 80.0f;

// The object is a root with no canvas; AddScreen also uses it as the host of the Escape behaviour.
engine::GameObject* AddScreenCamera(Color background) {
    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->setTag("MainCamera");
    cameraObject->AddComponent<engine::Camera>()->setBackgroundColor(background);
    return cameraObject;
}

void EscapeQuits(engine::GameObject& host) {
    host.AddComponent<QuitOnEscape>();
}

void EscapeGoesBack(engine::GameObject& host, const std::string& target) {
    host.AddComponent<BackOnEscape>()->targetScene = target;
}

// Created without a parent, which makes the canvas a root of its own.
engine::GameObject* AddCanvas(const std::string& name, int sortingOrder) {
    engine::GameObject* object = engine::RectTransform::CreateObject(name);
    object->AddComponent<engine::Canvas>()->setSortingOrder(sortingOrder);
    return object;
}

ScreenParts AddScreen(const std::string& backTo) {
    ScreenParts parts;
    parts.camera = AddScreenCamera(Palette::kBackground);
    // Exactly one of the two Escape behaviours is attached, so a screen either quits or goes back,
    // never both.
    if (backTo.empty())
        EscapeQuits(*parts.camera);
    else
        EscapeGoesBack(*parts.camera, backTo);
    parts.canvas = AddCanvas("Canvas");
    parts.ui = parts.canvas->transform();
    // Added before anything the caller puts under `ui`, so it stays behind the screen's content.
    // It does not take taps.
    AddPanel(parts.ui, "Background", Box::Fill(), Palette::kBackground);
    return parts;
}

// The size counts on top of the span between the anchors. With both anchors at one point, as from
// Box::At, the span is zero and a size of 560 by 130 is the full size; with stretched anchors a
// width of -30 makes the element 30 units narrower than its span.
engine::RectTransform* AddRect(engine::Transform* parent, const std::string& name, const Box& box) {
    engine::GameObject* object = engine::RectTransform::CreateObject(name, parent);
    auto* rect = object->GetComponent<engine::RectTransform>();
    rect->setAnchors(box.anchorMin, box.anchorMax);
    rect->setSizeDelta(box.size);
    rect->setAnchoredPosition(box.position);
    return rect;
}

engine::Image* AddPanel(engine::Transform* parent, const std::string& name, const Box& box,
                        Color color, const std::string& sprite, bool raycast) {
    engine::RectTransform* rect = AddRect(parent, name, box);
    auto* image = rect->gameObject()->AddComponent<engine::Image>();
    image->setColor(color);
    image->setSprite(sprite);
    // Set explicitly either way: a decorative panel must not catch taps meant for a control
    // beneath it, so only callers that need taps pass true.
    image->setRaycastTarget(raycast);
    return image;
}

// Expects an unscaled size in `style`; a size that has already been through TextScale would be
// scaled twice.
engine::Text* AddLabel(engine::Transform* parent, const std::string& name, const std::string& text,
                       const TextStyle& style, const Box& box) {
    engine::RectTransform* rect = AddRect(parent, name, box);
    auto* label = rect->gameObject()->AddComponent<engine::Text>();
    label->setText(text);
    label->setFontSize(TextScale::Apply(style.size));
    label->setColor(style.color);
    label->setAlignment(style.alignment);
    // Labels lie over buttons and other controls, and would take their taps if they were targets.
    label->setRaycastTarget(false);
    return label;
}

engine::Text* AddFittedLabel(engine::Transform* parent, const std::string& name,
                             const std::string& text, const TextStyle& style, const Box& box,
                             float minSize) {
    engine::Text* label = AddLabel(parent, name, text, style, box);
    label->setWordWrapping(false);
    label->setAutoSize(true);
    label->setFontSizeMin(minSize);
    // AddLabel has already scaled the font size, so reading it back gives the scaled upper limit.
    // The lower limit `minSize` is used as given, without scaling.
    label->setFontSizeMax(label->fontSize());  // the player's text size, when there is room
    return label;
}

engine::Button* AddButton(engine::Transform* parent, const std::string& name,
                          const std::string& text, const Box& box, const ButtonStyle& style) {
    // The panel must take taps, as it is the surface that the button reacts through.
    engine::Image* image = AddPanel(parent, name, box, style.color, style.sprite, true);
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    button->setTargetGraphic(image);
    // The label is the button's first child, and FitButtonLabel finds it by that position. Add
    // icons or other children after it.
    AddLabel(image->transform(), "Label", text, style.label);
    return button;
}

// Works on a button made by AddButton: the first child must carry a Text, and this is not checked.
// The present font size becomes the upper limit, so change the label's size before calling this,
// not after.
void FitButtonLabel(engine::Button& button, float minSize) {
    auto* label = button.gameObject()->child(0)->GetComponent<engine::Text>();
    label->setWordWrapping(false);
    label->setFontSizeMax(label->fontSize());
    label->setFontSizeMin(minSize);
    label->setAutoSize(true);
}

// Only the track takes taps; bar, fill and handle are visuals inside it. With the default 60-unit
// handle, the slide area starts 30 units in from each end of the track, so a handle centred on the
// slide area's left end reaches exactly to the track's left edge.
SliderParts AddSlider(engine::Transform* parent, const std::string& name, const Box& box, float min,
                      float max, bool wholeNumbers, const ControlStyle& style, float barHeight,
                      vec2 handleSize) {
    SliderParts parts;
    // The area takes taps over its whole height; the bar inside is thin. The
    // handle's centre slides over the area less half a handle at each end, so
    // at the lowest and highest values the handle stays inside the area and
    // never covers what sits beside the slider (its value, its title).
    parts.track = AddPanel(parent, name, box, Palette::kClear, "", true);
    // A handle width of zero or less gives no inset, so the bar then spans the whole track.
    const float inset = handleSize.x > 0.0f ? handleSize.x : 0.0f;
    // The vertical anchors meet at the middle, which makes `barHeight` the full height; across,
    // the bar is shortened by the same inset as the slide area so that the two line up.
    engine::Image* bar =
        AddPanel(parts.track->transform(), "Bar",
                 Box::Span({0, 0.5f}, {1, 0.5f}, {-inset, barHeight}), style.track, "ui/pill");
    parts.fill = AddPanel(bar->transform(), "Fill", Box::Fill(), style.accent, "ui/pill");
    engine::RectTransform* slideArea =
        AddRect(parts.track->transform(), "SlideArea", Box::Fill({-inset, 0.0f}));
    // The horizontal anchors coincide, so the width is the handle's own, but the vertical ones
    // stretch, so the height is added to the track's. A track 112 units tall with -52 gives 60,
    // which makes the default handle a true circle.
    parts.handle = AddPanel(slideArea, "Handle", Box::Span({0, 0}, {0, 1}, handleSize),
                            style.handle, "ui/circle");
    parts.slider = parts.track->gameObject()->AddComponent<engine::Slider>();
    parts.slider->setTargetGraphic(parts.handle);
    parts.slider->setFillRect(parts.fill->GetComponent<engine::RectTransform>());
    parts.slider->setHandleRect(parts.handle->GetComponent<engine::RectTransform>());
    parts.slider->setMinValue(min);
    parts.slider->setMaxValue(max);
    parts.slider->setWholeNumbers(wholeNumbers);
    return parts;
}

// The row is shared by width: title up to 0.34, slider from 0.37 to 0.79, value from 0.8. The
// slider made here moves in whole numbers.
SliderParts AddSliderRow(engine::Transform* parent, const std::string& name,
                         const std::string& title, const Box& box, float min, float max,
                         std::function<std::string(float)> format, const ControlStyle& style) {
    engine::RectTransform* row = AddRect(parent, name, box);
    // Title and value stay on their line, shrinking where the row is narrow.
    AddFittedLabel(row, "Title", title, style.text, Box::Span({0, 0}, {0.34f, 1}));
    engine::Text* value = AddFittedLabel(
        row, "Value", "", {style.text.size, style.accent, engine::TextAnchor::MiddleRight},
        Box::Span({0.8f, 0}, {1, 1}));
    SliderParts parts =
        AddSlider(row, "Track", Box::Span({0.37f, 0}, {0.79f, 1}), min, max, true, style);
    // The value label starts empty; this component is given the slider, the label and the format
    // that turns the number into text.
    auto* show = row->gameObject()->AddComponent<SliderValueLabel>();
    show->slider = parts.slider;
    show->text = value;
    show->format = std::move(format);
    return parts;
}

// The control sits on the clear outer area and not on the box, which is why a tap on the label
// counts too.
ToggleParts AddToggle(engine::Transform* parent, const std::string& name, const std::string& text,
                      const Box& box, bool on, const ControlStyle& style) {
    ToggleParts parts;
    engine::Image* area = AddPanel(parent, name, box, Palette::kClear, "", true);
    // The box sits at the row's left edge, kToggleBox wide; the label takes the rest.
    parts.box = AddPanel(area->transform(), "Box", Box::Span({0, 0.1f}, {0, 0.9f}, {kToggleBox, 0}),
                         style.track, style.sprite);
    // The box is anchored to the row's left edge by its pivot. With a centred pivot, half of its
    // 80 units would stick out to the left of the row.
    parts.box->GetComponent<engine::RectTransform>()->setPivot({0.0f, 0.5f});
    parts.check = AddPanel(parts.box->transform(), "Check", Box::Fill({-20.0f, -20.0f}),
                           style.accent, "ui/check");
    // The label starts at a quarter of the row, while the box has a fixed width of 80, so the row
    // needs at least 320 units of width to keep them apart.
    parts.label =
        AddLabel(area->transform(), "Label", text, style.text, Box::Span({0.25f, 0}, {1, 1}));
    parts.toggle = area->gameObject()->AddComponent<engine::Toggle>();
    parts.toggle->setTargetGraphic(parts.box);
    parts.toggle->setGraphic(parts.check);
    // Sets the starting state without calling listeners, so building a screen is not taken for a
    // change by the player.
    parts.toggle->SetIsOnWithoutNotify(on);
    return parts;
}

DropdownParts AddDropdown(engine::Transform* parent, const std::string& name, const Box& box,
                          const std::vector<std::string>& options, const ControlStyle& style,
                          float itemHeight) {
    DropdownParts parts;
    engine::Image* face = AddPanel(parent, name, box, style.face, style.sprite, true);
    parts.caption =
        AddLabel(face->transform(), "Label", "", style.text, Box::Span({0.05f, 0}, {0.85f, 1}));
    AddLabel(face->transform(), "Arrow", "\xE2\x96\xBE", {style.text.size, style.accent},
             Box::Span({0.85f, 0}, {1, 1}));
    parts.dropdown = face->gameObject()->AddComponent<engine::Dropdown>();
    parts.dropdown->setTargetGraphic(face);
    parts.dropdown->setCaptionText(parts.caption);
    parts.dropdown->setItemHeight(itemHeight);
    // The open list's text is scaled like the caption, while `itemHeight` is passed on unscaled.
    parts.dropdown->setItemFontSize(TextScale::Apply(style.text.size));
    // The order matters: the caption is wired above and the options are added before the first is
    // selected, since the refresh writes the selected option into the caption. The silent setter
    // keeps this from counting as a choice.
    parts.dropdown->AddOptions(options);
    parts.dropdown->SetValueWithoutNotify(0);
    parts.dropdown->RefreshShownValue();
    return parts;
}

TextFieldParts AddTextField(engine::Transform* parent, const std::string& name, const Box& box,
                            const std::string& placeholder, engine::InputField::ContentType type,
                            int characterLimit, const ControlStyle& style) {
    TextFieldParts parts;
    engine::Image* face = AddPanel(parent, name, box, style.face, style.sprite, true);
    // Placeholder and typed text share one box and alignment, so typed text appears just where the
    // placeholder stood.
    const Box inner = Box::Span({0.04f, 0}, {0.96f, 1});
    parts.placeholder = AddLabel(face->transform(), "Placeholder", placeholder,
                                 {style.text.size, style.placeholder, style.text.alignment}, inner);
    parts.text = AddLabel(face->transform(), "Text", "", style.text, inner);
    parts.field = face->gameObject()->AddComponent<engine::InputField>();
    parts.field->setTargetGraphic(face);
    parts.field->setTextComponent(parts.text);
    parts.field->setPlaceholder(parts.placeholder);
    parts.field->setContentType(type);
    parts.field->setCharacterLimit(characterLimit);
    return parts;
}

// The viewport holds the mask and the scroll control and keeps still, while the content inside it
// moves. Items belong under `content`; placed under the viewport they would not scroll.
ScrollListParts AddScrollList(engine::Transform* parent, const std::string& name, const Box& box,
                              float contentHeight) {
    ScrollListParts parts;
    parts.viewport = AddRect(parent, name, box);
    // A clear surface, so a drag that starts between items scrolls too.
    auto* surface = parts.viewport->gameObject()->AddComponent<engine::Image>();
    // This image is added directly, because AddPanel would by default switch off the taps and
    // drags that the surface is there to catch.
    surface->setColor(Palette::kClear);
    parts.viewport->gameObject()->AddComponent<engine::RectMask2D>();
    parts.content =
        AddRect(parts.viewport, "Content", Box::Span({0, 1}, {1, 1}, {0.0f, contentHeight}));
    // The content hangs from its top edge. With a centred pivot, content 1000 units tall would
    // stand 500 units above the viewport. The position is set again afterwards because it is
    // measured from the pivot.
    parts.content->setPivot({0.5f, 1.0f});
    parts.content->setAnchoredPosition({0.0f, 0.0f});
    parts.scroll = parts.viewport->gameObject()->AddComponent<engine::ScrollRect>();
    parts.scroll->setContent(parts.content);
    parts.scroll->setViewport(parts.viewport);
    parts.scroll->setHorizontal(false);
    parts.scroll->setVertical(true);
    return parts;
}

ScrollListParts AddRowList(engine::Transform* parent, const std::string& name, const Box& box,
                           float spacing) {
    // The height starts at zero because the fitter added below sets it from the rows: three rows
    // of 100 with a spacing of 10 come to 320.
    ScrollListParts parts = AddScrollList(parent, name, box, 0.0f);
    auto* rows = parts.content->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    rows->spacing = spacing;
    rows->childAlignment = engine::TextAnchor::UpperCenter;
    rows->childControlWidth = true;
    rows->childControlHeight = true;
    rows->childForceExpandWidth = true;
    // Spare height is not shared out among the rows, so each keeps the height given to AddListRow.
    rows->childForceExpandHeight = false;
    auto* fit = parts.content->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fit->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    return parts;
}

// Needs a list from AddRowList, whose layout group places the row and overrides the Fill box. In a
// plain AddScrollList nothing does so, and each row would cover the whole content.
engine::RectTransform* AddListRow(const ScrollListParts& list, const std::string& name,
                                  float height) {
    engine::RectTransform* row = AddRect(list.content, name, Box::Fill());
    auto* element = row->gameObject()->AddComponent<engine::LayoutElement>();
    element->preferredHeight = height;
    // Minimum and preferred height are equal, so the layout has no room to squeeze the row.
    element->minHeight = height;
    return row;
}

// Card, rule and title are siblings under the root, so their fractions refer to the whole popup
// and not to the card. Hiding the root hides them all; hiding only the card would leave the title
// and rule standing.
PopupParts AddPopup(engine::Transform* parent, const std::string& name, const std::string& title) {
    PopupParts parts;
    parts.root = AddPanel(parent, name, Box::Fill(), Palette::kHudPanel, "", true);
    engine::Transform* popup = parts.root->transform();
    parts.card = AddPanel(popup, "Card", Box::Span({0.06f, 0.1f}, {0.94f, 0.88f}),
                          Palette::kHudCard, "ui/rounded:56");
    AddPanel(popup, "TitleRule", Box::Span({0.3f, 0.728f}, {0.7f, 0.732f}), Palette::kHudAccent,
             "ui/pill");
    parts.title =
        AddLabel(popup, "Title", "<b>" + title + "</b>", {Type::kPopupTitle, Palette::kHudAccent},
                 Box::Span({0, 0.74f}, {1, 0.84f}, {-200.0f, 0.0f}));
    parts.title->setWordWrapping(false);
    parts.title->setAutoSize(true);
    parts.title->setFontSizeMin(64.0f);
    // The upper limit is the unscaled title size, so a larger text setting does not make the title
    // grow beyond it.
    parts.title->setFontSizeMax(Type::kPopupTitle);
    return parts;
}

}  // namespace Korvane::Cryptsum::kit
