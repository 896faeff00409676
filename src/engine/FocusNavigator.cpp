/*
 * Moves the keyboard focus, which is the event system's selected object, and draws a ring round
 * it. ProcessKeys reads the frame's keys and returns early while a claim holds or a text field is
 * being edited; otherwise it presses the focused control, moves a slider, or calls Navigate, which
 * picks from a freshly built list of reachable controls and hands its choice to Focus. Focus sets
 * the selection, scrolls a list if needed and refreshes the ring. The claims, the ring and the
 * flag saying the keyboard was used last live in one static State shared by the whole program.
 */
#include "engine/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/LayoutElement.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"
#include "engine/SceneManager.h"
#include "engine/ScrollRect.h"
#include "engine/Selectable.h"
#include "engine/Slider.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"

namespace engine {

namespace {

struct ClaimEntry {
    Ref<Behaviour> owner;
    std::function<bool()> active;
};

struct State {
    std::vector<ClaimEntry> claims;
    // The ring is a child of the focused control and can be destroyed with it; UpdateRing then
    // finds null here and builds another.
    Ref<GameObject> ring;
    // Decides whether the ring shows, not where the focus is: a pointer press clears it, and the
    // selection remains the starting point for the next key.
    bool keyboardDriven = false;
};

State& state() {
    static State s;
    return s;
}

bool IsUnder(GameObject* object, const GameObject* ancestor) {
    for (GameObject* o = object; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

ScrollRect* EnclosingScroll(GameObject* object) {
    // Starts at the parent, so a control on the ScrollRect's own object is not treated as an item
    // of that list.
    for (GameObject* o = object ? object->parent() : nullptr; o; o = o->parent())
        if (auto* scroll = o->GetComponent<ScrollRect>(); scroll && scroll->isActiveAndEnabled())
            return scroll;
    return nullptr;
}

Rect ScreenRectOf(const Selectable& selectable) {
    auto* rect = AsRectTransform(selectable.transform());
    return rect ? rect->screenRect() : Rect{};
}

// A tap at `point` would land on `object` (or something inside it).
bool TapReaches(const glm::vec2& point, const GameObject* object) {
    Graphic* hit = EventSystem::Raycast(point);
    // The hit may be a child such as a button's label, so anything under the object counts; a
    // popup graphic on top makes this false.
    return hit && IsUnder(hit->gameObject(), object);
}

bool IsReachable(Selectable& selectable) {
    if (!selectable.IsInteractable()) return false;
    const Rect rect = ScreenRectOf(selectable);
    if (rect.width <= 0.0f || rect.height <= 0.0f) return false;
    if (ScrollRect* scroll = EnclosingScroll(selectable.gameObject())) {
        // In a list, the list must be reachable; the control may be scrolled away.
        const Rect view = scroll->viewport()->screenRect();
        return TapReaches(view.center(), scroll->gameObject()) ||
               TapReaches(rect.center(), selectable.gameObject());
    }
    const glm::vec2 screen = Engine::Get().screenSize();
    const glm::vec2 c = rect.center();
    if (c.x < 0.0f || c.y < 0.0f || c.x > screen.x || c.y > screen.y) return false;
    return TapReaches(c, selectable.gameObject());
}

// Top row first, each row left to right; controls whose centres are within half
// the lower one's height share a row.
void SortReadingOrder(std::vector<Selectable*>& controls) {
    std::vector<std::pair<Rect, Selectable*>> items;
    for (Selectable* s : controls) items.emplace_back(ScreenRectOf(*s), s);
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a.first.center().y > b.first.center().y; });
    controls.clear();
    size_t rowStart = 0;
    // Runs one past the end so the last row is closed too. Rows are cut after the sort because
    // "within half a height" is not transitive and would be no valid order for std::sort.
    for (size_t i = 1; i <= items.size(); ++i) {
        // Compared with the row's first control, not the previous one, so a staircase does not
        // merge: with heights of 40 and centres at 300, 285 and 270, the first two share a row (15
        // < 20) and the third, 30 away, starts another.
        const bool sameRow =
            i < items.size() &&
            std::abs(items[i].first.center().y - items[rowStart].first.center().y) <
                0.5f * std::min(items[i].first.height, items[rowStart].first.height);
        if (sameRow) continue;
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(rowStart),
                  items.begin() + static_cast<std::ptrdiff_t>(i), [](const auto& a, const auto& b) {
                      return a.first.center().x < b.first.center().x;
                  });
        for (size_t k = rowStart; k < i; ++k) controls.push_back(items[k].second);
        rowStart = i;
    }
}

// Brings a control in a list into the list's view.
void RevealInList(Selectable& selectable) {
    ScrollRect* scroll = EnclosingScroll(selectable.gameObject());
    if (!scroll || !scroll->content()) return;
    const Rect view = scroll->viewport()->screenRect();
    const Rect item = ScreenRectOf(selectable);
    const Rect content = scroll->content()->screenRect();
    if (content.height <= 0.0f) return;
    // Screen pixels to the content's canvas units.
    const float scale = scroll->content()->rect().height / content.height;
    float pixels = 0.0f;  // positive: the content moves up, showing what is below
    if (item.yMin() < view.yMin())
        pixels = view.yMin() - item.yMin();
    else if (item.yMax() > view.yMax())
        pixels = -(item.yMax() - view.yMax());
    if (pixels == 0.0f) return;
    RectTransform* c = scroll->content();
    c->setAnchoredPosition(c->anchoredPosition() + glm::vec2(0.0f, pixels * scale));
    scroll->Clamp();
}

void AddBar(Transform* ring, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax,
            glm::vec2 size, glm::vec2 position) {
    GameObject* bar = RectTransform::CreateObject(name, ring);
    auto* rect = bar->GetComponent<RectTransform>();
    rect->setAnchors(anchorMin, anchorMax);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(position);
    auto* image = bar->AddComponent<Image>();
    image->setColor(Color(1.0f, 1.0f, 1.0f, 0.95f));
    image->setSprite("ui/pill");
    // The bars lie outside the control but are its children: taking raycasts, they would let a tap
    // on the ring press the control and could cover a neighbour's centre.
    image->setRaycastTarget(false);
}

// A frame of four bars just outside the control: white, so it reads on the dark
// panels and on the accent-coloured buttons alike.
GameObject* MakeRing(Transform* parent) {
    constexpr float g = FocusNavigator::kRingGap;
    constexpr float t = FocusNavigator::kRingWidth;
    GameObject* ring = RectTransform::CreateObject("FocusRing", parent);
    auto* rect = ring->GetComponent<RectTransform>();
    rect->setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect->setSizeDelta({0.0f, 0.0f});
    ring->AddComponent<LayoutElement>()->ignoreLayout = true;
    Transform* r = ring->transform();
    // With a gap of 10 and a width of 7, the top bar is 34 units wider than the control and sits
    // 13.5 above its edge. The side bars are only 20 longer, so they end where the top and bottom
    // bars begin and the corners do not overlap.
    AddBar(r, "Top", {0, 1}, {1, 1}, {2 * (g + t), t}, {0, g + t / 2});
    AddBar(r, "Bottom", {0, 0}, {1, 0}, {2 * (g + t), t}, {0, -g - t / 2});
    AddBar(r, "Left", {0, 0}, {0, 1}, {t, 2 * g}, {-g - t / 2, 0});
    AddBar(r, "Right", {1, 0}, {1, 1}, {t, 2 * g}, {g + t / 2, 0});
    return ring;
}

bool AnyFieldEditing() {
    for (InputField* field : FindObjectsOfType<InputField>())
        if (field->isFocused()) return true;
    return false;
}

}  // namespace

// Adds an entry on each call and replaces none; entries go only once their owner is gone, so
// claiming again on every enable would pile them up.
void FocusNavigator::Claim(Behaviour* owner, std::function<bool()> active) {
    state().claims.push_back({Ref<Behaviour>(owner), std::move(active)});
}

bool FocusNavigator::IsClaimed() {
    auto& claims = state().claims;
    // Dead owners go first, as the test below dereferences them. The callbacks run while the list
    // is walked, so one must not call Claim, which could move the entries.
    std::erase_if(claims, [](const ClaimEntry& c) { return !c.owner; });
    return std::any_of(claims.begin(), claims.end(), [](const ClaimEntry& c) {
        return c.owner->isActiveAndEnabled() && (!c.active || c.active());
    });
}

std::vector<Selectable*> FocusNavigator::Reachable() {
    std::vector<Selectable*> controls;
    for (Selectable* s : FindObjectsOfType<Selectable>())
        if (IsReachable(*s)) controls.push_back(s);
    SortReadingOrder(controls);
    return controls;
}

Selectable* FocusNavigator::Focused() {
    EventSystem* events = EventSystem::current();
    GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    if (!selected || !selected->activeInHierarchy()) return nullptr;
    // Null here does not mean nothing is selected: a control covered by a popup keeps the
    // selection and can be focused again once the popup closes.
    for (const auto& c : selected->components())
        if (auto* s = dynamic_cast<Selectable*>(c.get()); s && IsReachable(*s)) return s;
    return nullptr;
}

void FocusNavigator::Focus(Selectable* selectable) {
    if (EventSystem* events = EventSystem::current())
        events->SetSelectedGameObject(selectable ? selectable->gameObject() : nullptr);
    if (selectable) RevealInList(*selectable);
    state().keyboardDriven = true;
    UpdateRing();
}

bool FocusNavigator::Navigate(Move move) {
    std::vector<Selectable*> controls = Reachable();
    if (controls.empty()) return false;
    Selectable* current = Focused();
    if (!current) {
        // The focus starts on what can be seen: a list's controls scrolled out
        // of view come last.
        std::vector<Selectable*> shown;
        for (Selectable* s : controls)
            if (TapReaches(ScreenRectOf(*s).center(), s->gameObject())) shown.push_back(s);
        const std::vector<Selectable*>& from = shown.empty() ? controls : shown;
        Focus(move == Move::Previous ? from.back() : from.front());
        return true;
    }
    if (move == Move::Next || move == Move::Previous) {
        auto it = std::find(controls.begin(), controls.end(), current);
        const auto n = static_cast<std::ptrdiff_t>(controls.size());
        std::ptrdiff_t i = it == controls.end() ? 0 : it - controls.begin();
        // Adding n - 1 steps back without a negative remainder: among 5 controls, Previous from 0
        // gives 4, and Next from 4 gives 0.
        i = (i + (move == Move::Next ? 1 : n - 1)) % n;
        Focus(controls[static_cast<size_t>(i)]);
        return true;
    }
    // The nearest control ahead, sideways distance counting double.
    const glm::vec2 dir = move == Move::Up     ? glm::vec2(0, 1)
                          : move == Move::Down ? glm::vec2(0, -1)
                          : move == Move::Left ? glm::vec2(-1, 0)
                                               : glm::vec2(1, 0);
    const glm::vec2 from = ScreenRectOf(*current).center();
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Selectable* s : controls) {
        if (s == current) continue;
        const glm::vec2 v = ScreenRectOf(*s).center() - from;
        // The part of the offset along dir; side is the part across it. Moving right from (100,
        // 100), a control at (200, 100) scores 100 and one at (140, 140) scores 40 + 2 * 40 = 120,
        // so the straight one wins though it is farther.
        const float ahead = v.x * dir.x + v.y * dir.y;
        if (ahead < 1.0f) continue;
        const float side = std::abs(v.x * dir.y - v.y * dir.x);
        const float score = ahead + 2.0f * side;
        if (score < bestScore) {
            bestScore = score;
            best = s;
        }
    }
    if (!best) {
        // Nothing further that way: the focus stays, shown.
        Focus(current);
        return false;
    }
    Focus(best);
    return true;
}

bool FocusNavigator::Submit() {
    Selectable* focused = Focused();
    if (!focused) return false;
    state().keyboardDriven = true;
    if (auto* button = dynamic_cast<Button*>(focused)) {
        button->Press();
    } else if (auto* toggle = dynamic_cast<Toggle*>(focused)) {
        // A toggle in a group is a choice among several: Enter picks it.
        toggle->setIsOn(toggle->group() ? true : !toggle->isOn());
    } else if (auto* dropdown = dynamic_cast<Dropdown*>(focused)) {
        if (dropdown->IsExpanded())
            dropdown->Hide();
        else
            dropdown->Show();
    } else if (auto* field = dynamic_cast<InputField*>(focused)) {
        field->ActivateInputField();
    } else {
        // Other controls, such as a slider, have nothing to press; ProcessKeys then goes on to the
        // frame's other keys.
        return false;
    }
    // The press may have closed or covered the control, so the focus is worked out afresh.
    UpdateRing();
    return true;
}

bool FocusNavigator::ShowsFocus() {
    return state().keyboardDriven && !IsClaimed() && Focused() != nullptr;
}

GameObject* FocusNavigator::Ring() {
    return state().ring.get();
}

void FocusNavigator::PointerPressed() {
    if (!state().keyboardDriven) return;
    state().keyboardDriven = false;
    UpdateRing();
}

void FocusNavigator::UpdateRing() {
    State& s = state();
    Selectable* focused = s.keyboardDriven && !IsClaimed() ? Focused() : nullptr;
    GameObject* ring = s.ring.get();
    if (!focused) {
        if (ring) ring->SetActive(false);
        return;
    }
    if (!ring) {
        ring = MakeRing(focused->transform());
        s.ring = Ref<GameObject>(ring);
    } else if (ring->parent() != focused->gameObject()) {
        // Passing false keeps the local layout, so the stretched ring takes the new control's
        // size.
        ring->transform()->SetParent(focused->transform(), false);
    }
    ring->transform()->SetAsLastSibling();
    ring->SetActive(true);
}

void FocusNavigator::ProcessKeys() {
    State& s = state();
    const bool tab = Input::GetKeyDown(KeyCode::Tab);
    const bool up = Input::GetKeyDown(KeyCode::UpArrow);
    const bool down = Input::GetKeyDown(KeyCode::DownArrow);
    const bool left = Input::GetKeyDown(KeyCode::LeftArrow);
    const bool right = Input::GetKeyDown(KeyCode::RightArrow);
    const bool submit = Input::GetKeyDown(KeyCode::Return) ||
                        Input::GetKeyDown(KeyCode::KeypadEnter) ||
                        Input::GetKeyDown(KeyCode::Space);
    if (!(tab || up || down || left || right || submit)) {
        // The focused control went away (a screen changed, a popup closed): so
        // does the ring, until the keyboard is used again.
        if (GameObject* ring = s.ring.get(); ring && ring->activeSelf() && !ShowsFocus())
            ring->SetActive(false);
        return;
    }
    if (IsClaimed() || AnyFieldEditing()) {
        UpdateRing();
        return;
    }
    if (submit && Focused() && Submit()) return;
    // Without a focus, the first Enter or Space only gives it to a control; pressing that control
    // takes a second.
    if (submit && !Focused()) {
        Navigate(Move::Next);
        return;
    }
    if (tab) {
        const bool back = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
        Navigate(back ? Move::Previous : Move::Next);
        return;
    }
    // Left and Right move a focused slider by a tenth of its range (one step
    // for whole numbers over a short range).
    if (auto* slider = dynamic_cast<Slider*>(Focused()); slider && (left || right)) {
        const float range = slider->maxValue() - slider->minValue();
        float step = range / 10.0f;
        // A whole-number range of 0 to 24 gives round(2.4) = 2; 0 to 3 gives round(0.3) = 0,
        // raised to 1 so the slider still moves.
        if (slider->wholeNumbers()) step = std::max(1.0f, std::round(step));
        slider->setValue(slider->value() + (right ? step : -step));
        s.keyboardDriven = true;
        UpdateRing();
        return;
    }
    // Arrows pressed in the same frame each act in turn, from where the one before left the focus.
    if (up) Navigate(Move::Up);
    if (down) Navigate(Move::Down);
    if (left) Navigate(Move::Left);
    if (right) Navigate(Move::Right);
}

}  // namespace engine
