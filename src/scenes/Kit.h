#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/InputField.h"
#include "scenes/Style.h"

namespace engine {
class Button;
class Dropdown;
class GameObject;
class Image;
class RectTransform;
class ScrollRect;
class Slider;
class Text;
class Toggle;
class Transform;
}  // namespace engine

// The scene-building kit: every screen is put together from these builders.
// Each makes plain engine objects (the engine's own controls, composed, never
// re-implemented) with the game's styles, placed by anchors so that a screen lays
// out at any window shape. Names given are the objects' names, which tests and
// the autoplay look up.
namespace Korvane::Cryptsum::kit {

// Where an element sits in its parent: the anchors (fractions of the parent's
// rectangle), the size added to the anchored span and the offset from the
// anchors' reference point, in canvas units.
struct Box {
    glm::vec2 anchorMin{0.0f, 0.0f};
    glm::vec2 anchorMax{1.0f, 1.0f};
    glm::vec2 size{0.0f, 0.0f};
    glm::vec2 position{0.0f, 0.0f};

    // The whole parent, grown (positive) or shrunk (negative) by `size`.
    static Box Fill(glm::vec2 size = {0.0f, 0.0f}) { return {{0, 0}, {1, 1}, size, {0, 0}}; }
    // The part of the parent between two anchor points.
    static Box Span(glm::vec2 min, glm::vec2 max, glm::vec2 size = {0.0f, 0.0f},
                    glm::vec2 position = {0.0f, 0.0f}) {
        return {min, max, size, position};
    }
    // A fixed size at one anchor point of the parent.
    static Box At(glm::vec2 anchor, glm::vec2 size, glm::vec2 position = {0.0f, 0.0f}) {
        return {anchor, anchor, size, position};
    }
};

// Makes the "Main Camera" of an interface screen: tagged, clearing to `background`.
engine::GameObject* AddScreenCamera(engine::Color background);
// Makes Escape (or the back key) leave the game, on `host`: the main menu's way out.
void EscapeQuits(engine::GameObject& host);
// Makes Escape (or the back key) load the scene `target`, on `host`: a sub-screen's way back.
void EscapeGoesBack(engine::GameObject& host, const std::string& target);

// The base of an interface screen: its camera, its root canvas and the canvas's transform.
struct ScreenParts {
    engine::GameObject* camera = nullptr;
    engine::GameObject* canvas = nullptr;
    engine::Transform* ui = nullptr;
};
// Makes an interface screen's base: the camera, Escape going back to `backTo` (quitting the
// game when it is empty: the main menu), a root "Canvas" and its full-screen "Background".
ScreenParts AddScreen(const std::string& backTo);

// Makes a root canvas (a new screen layer) drawn in `sortingOrder`; returns its object.
engine::GameObject* AddCanvas(const std::string& name, int sortingOrder = 0);
// Makes an empty interface rectangle: a container, a row, a layout area.
engine::RectTransform* AddRect(engine::Transform* parent, const std::string& name, const Box& box);
// Makes a coloured panel (an Image with an optional sprite); `raycast` lets it take taps.
engine::Image* AddPanel(engine::Transform* parent, const std::string& name, const Box& box,
                        engine::Color color, const std::string& sprite = "", bool raycast = false);
// Makes a text label that never takes taps; it fills its parent unless placed.
engine::Text* AddLabel(engine::Transform* parent, const std::string& name, const std::string& text,
                       const TextStyle& style, const Box& box = Box::Fill());
// Makes a label on one line that shrinks (down to `minSize`) to fit its box
// instead of running out of it: names and values of any length.
engine::Text* AddFittedLabel(engine::Transform* parent, const std::string& name,
                             const std::string& text, const TextStyle& style, const Box& box,
                             float minSize = 24.0f);
// Makes a push button: a tappable panel with a centred "Label" child.
engine::Button* AddButton(engine::Transform* parent, const std::string& name,
                          const std::string& text, const Box& box, const ButtonStyle& style);
// Keeps a button's label on one line, shrinking (down to `minSize`) to stay on
// its face: a narrow window, large text.
void FitButtonLabel(engine::Button& button, float minSize = 24.0f);

// The parts of a slider: the control on its tap area, the bar's fill and the handle.
struct SliderParts {
    engine::Slider* slider = nullptr;
    engine::Image* track = nullptr;  // the tap area (clear), holding bar and handle
    engine::Image* fill = nullptr;
    engine::Image* handle = nullptr;
};
// Makes a horizontal slider: a thin bar of `barHeight` across a clear tap area, a fill and a
// round handle `handleSize` (height relative to the area) that slide from min to max. The
// handle stays inside the area at both ends, so neighbours of the slider stay uncovered.
SliderParts AddSlider(engine::Transform* parent, const std::string& name, const Box& box, float min,
                      float max, bool wholeNumbers = true, const ControlStyle& style = {},
                      float barHeight = 22.0f, glm::vec2 handleSize = {60.0f, -52.0f});
// Makes a settings row: a title on the left, a slider in the middle and its value,
// shown through `format`, on the right. Returns the slider's parts.
SliderParts AddSliderRow(engine::Transform* parent, const std::string& name,
                         const std::string& title, const Box& box, float min, float max,
                         std::function<std::string(float)> format, const ControlStyle& style = {});

// The parts of a toggle: the control, its box and check mark, its label.
struct ToggleParts {
    engine::Toggle* toggle = nullptr;
    engine::Image* box = nullptr;
    engine::Image* check = nullptr;
    engine::Text* label = nullptr;
};
// Makes an on/off toggle: a square box at the left (the check shows when on) and a label;
// the whole row takes the tap.
ToggleParts AddToggle(engine::Transform* parent, const std::string& name, const std::string& text,
                      const Box& box, bool on, const ControlStyle& style = {});

// The parts of a drop-down: the control and the caption showing the chosen option.
struct DropdownParts {
    engine::Dropdown* dropdown = nullptr;
    engine::Text* caption = nullptr;
};
// Makes a drop-down with `options`, showing the first; its open list uses items of the
// box's canvas height and the style's text size.
DropdownParts AddDropdown(engine::Transform* parent, const std::string& name, const Box& box,
                          const std::vector<std::string>& options, const ControlStyle& style = {},
                          float itemHeight = 100.0f);

// The parts of a text field: the control, the typed text and the placeholder.
struct TextFieldParts {
    engine::InputField* field = nullptr;
    engine::Text* text = nullptr;
    engine::Text* placeholder = nullptr;
};
// Makes a one-line text field with a muted `placeholder` shown while it is empty.
TextFieldParts AddTextField(
    engine::Transform* parent, const std::string& name, const Box& box,
    const std::string& placeholder,
    engine::InputField::ContentType type = engine::InputField::ContentType::Standard,
    int characterLimit = 0, const ControlStyle& style = {});

// The parts of a scrolling list: the clipped viewport, the content that moves and
// the scroll control.
struct ScrollListParts {
    engine::RectTransform* viewport = nullptr;
    engine::RectTransform* content = nullptr;
    engine::ScrollRect* scroll = nullptr;
};
// Makes a vertical list that scrolls by dragging when its content is taller than the
// viewport; the content hangs from the top, `contentHeight` tall, and children placed in it
// outside the viewport are clipped and cannot be tapped. A drag that starts between items
// scrolls too.
ScrollListParts AddScrollList(engine::Transform* parent, const std::string& name, const Box& box,
                              float contentHeight);
// Makes a scrolling list whose content stacks its children top-down `spacing` apart and
// grows to fit them: add rows with AddListRow.
ScrollListParts AddRowList(engine::Transform* parent, const std::string& name, const Box& box,
                           float spacing = 0.0f);
// Makes one row of a row list, `height` tall and as wide as the list.
engine::RectTransform* AddListRow(const ScrollListParts& list, const std::string& name,
                                  float height);

// The parts of a modal popup: the dimming layer that blocks taps on what is below,
// the card and its title.
struct PopupParts {
    engine::Image* root = nullptr;  // full screen; hide it to close the popup
    engine::Image* card = nullptr;
    engine::Text* title = nullptr;
};
// Makes a modal popup over the whole of `parent`: a dimmed, tap-blocking layer holding a
// rounded card with a bold title under a rule; the caller adds its content and buttons.
PopupParts AddPopup(engine::Transform* parent, const std::string& name, const std::string& title);

}  // namespace Korvane::Cryptsum::kit
