/*
 * Keeps a chosen option and its caption, and builds the pop-up list when opened. Show creates two
 * objects under the root canvas: a blocker that covers the screen and, one sorting step above it,
 * the scrolling list. A click on an item goes through SelectItem, which sets the value and closes
 * the list; a click elsewhere lands on the blocker and only closes it. Hide destroys both objects,
 * so each opening builds them afresh from the current options.
 */
#include "engine/Dropdown.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectMask2D.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"

namespace engine {

namespace {

// The blocker uses one less, 29999, so the items stay above it. A canvas with a higher order would
// still cover the list.
constexpr int kListSortingOrder = 30000;

// An item of an open list: clicking it picks its option.
class DropdownItem : public Behaviour, public IPointerClickHandler {
  public:
    Ref<Dropdown> owner;
    int index = 0;
    void OnPointerClick(PointerEventData&) override {
        if (Dropdown* d = owner.get()) d->SelectItem(index);
    }
};

// The screen-covering catcher behind an open list: a click on it closes the list.
class DropdownBlocker : public Behaviour, public IPointerClickHandler {
  public:
    Ref<Dropdown> owner;
    void OnPointerClick(PointerEventData&) override {
        if (Dropdown* d = owner.get()) d->Hide();
    }
};

// Without overrideSorting a nested canvas is drawn as part of the enclosing one and its
// sortingOrder is ignored.
Canvas* AddOverlayCanvas(GameObject* object, int order) {
    Canvas* canvas = object->AddComponent<Canvas>();
    canvas->setOverrideSorting(true);
    canvas->setSortingOrder(order);
    return canvas;
}

}  // namespace

void Dropdown::setOptions(std::vector<OptionData> options) {
    options_ = std::move(options);
    // Fits the old index to the new options without telling listeners: index 4 with three options
    // left becomes 2.
    Set(value_, false);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options_.push_back(OptionData{t, {}});
    // The first option added to an empty dropdown becomes the shown one, so the caption may change
    // although value_ does not.
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::setCaptionText(Text* text) {
    caption_ = Ref<Text>(text);
    RefreshShownValue();
}

// Clamps the index, so 7 with three options selects 2, and an empty list gives 0. Listeners hear
// only of a real change, but the caption is refreshed either way, as the text at the same index
// may be new.
void Dropdown::Set(int index, bool notify) {
    int count = static_cast<int>(options_.size());
    int clamped = count == 0 ? 0 : std::clamp(index, 0, count - 1);
    if (clamped == value_) {
        RefreshShownValue();
        return;
    }
    value_ = clamped;
    RefreshShownValue();
    if (notify) onValueChanged_.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    Text* caption = caption_.get();
    if (!caption) return;
    // Indexing relies on value_ being in range, so code that shortens options_ must correct value_
    // before calling this.
    caption->setText(options_.empty() ? std::string() : options_[static_cast<size_t>(value_)].text);
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (IsExpanded()) {
        Hide();
    } else {
        Show();
    }
}

// Closes the list even when the picked option was already the current one.
void Dropdown::SelectItem(int index) {
    setValue(index);
    Hide();
}

void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable()) return;
    auto* self = dynamic_cast<RectTransform*>(transform());
    Canvas* canvas = self ? self->canvas() : nullptr;
    RectTransform* root = canvas ? canvas->rootCanvas()->rectTransform() : nullptr;
    if (!root) return;

    GameObject* blocker = RectTransform::CreateObject("Blocker", root);
    static_cast<RectTransform*>(blocker->transform())->Stretch();
    AddOverlayCanvas(blocker, kListSortingOrder - 1);
    // Fully transparent, yet it gives pointers a graphic to hit across the screen.
    blocker->AddComponent<Image>()->setColor(Color::clear());
    blocker->AddComponent<DropdownBlocker>()->owner = Ref<Dropdown>(this);
    blocker_ = Ref<GameObject>(blocker);

    // The panel hangs from the control's bottom edge, as wide as the control, or
    // stands on its top edge when there is no room below. Longer lists scroll.
    Rect screen = self->screenRect();
    // Screen rectangles are in pixels and element sizes in canvas units: a control 300 pixels wide
    // at factor 1.5 gets a list 200 units wide.
    float k = canvas->rootCanvas()->scaleFactor();
    float width = screen.width / k;
    float full = itemHeight_ * static_cast<float>(options_.size());
    float height = maxListHeight_ > 0.0f ? std::min(full, maxListHeight_) : full;
    // The list opens upward only if it lacks room below and fits above. With a list of 600 pixels
    // and a control from y 500 to 560, a screen 1920 high opens it upward (560 + 600 fits), while
    // one 1000 high keeps it below.
    bool below =
        screen.yMin() - height * k >= 0.0f || screen.yMax() + height * k > root->rect().height * k;
    glm::vec2 rootLocal;
    root->ScreenPointToLocalPoint({screen.center().x, below ? screen.yMin() : screen.yMax()},
                                  rootLocal);

    GameObject* list = RectTransform::CreateObject("Dropdown List", root);
    auto* listRect = static_cast<RectTransform*>(list->transform());
    // The pivot is the list edge that touches the control: its top when hanging below, its bottom
    // when standing above.
    listRect->setPivot({0.5f, below ? 1.0f : 0.0f});
    listRect->setSizeDelta({width, height});
    listRect->setAnchoredPosition(rootLocal);
    AddOverlayCanvas(list, kListSortingOrder);
    list->AddComponent<Image>()->setColor(Color::white());
    list->AddComponent<RectMask2D>();
    auto* scroll = list->AddComponent<ScrollRect>();

    GameObject* content = RectTransform::CreateObject("Content", listRect);
    auto* contentRect = static_cast<RectTransform*>(content->transform());
    // Anchored along the list's top edge, so a width delta of 0 means the full list width, while
    // the height holds all options and may exceed the visible part.
    contentRect->setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    contentRect->setPivot({0.5f, 1.0f});
    contentRect->setSizeDelta({0.0f, full});
    contentRect->setAnchoredPosition({0.0f, 0.0f});
    scroll->setContent(contentRect);

    for (size_t i = 0; i < options_.size(); ++i) {
        GameObject* item = RectTransform::CreateObject("Item " + std::to_string(i), contentRect);
        auto* itemRect = static_cast<RectTransform*>(item->transform());
        itemRect->setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        itemRect->setPivot({0.5f, 1.0f});
        itemRect->setSizeDelta({0.0f, itemHeight_});
        // Items stack downward from the top: with a height of 40, item 3 sits at -120.
        itemRect->setAnchoredPosition({0.0f, -itemHeight_ * static_cast<float>(i)});
        Image* background = item->AddComponent<Image>();
        background->setColor(static_cast<int>(i) == value_ ? Color(0.85f, 0.85f, 0.85f, 1.0f)
                                                           : Color::white());
        auto* handler = item->AddComponent<DropdownItem>();
        handler->owner = Ref<Dropdown>(this);
        handler->index = static_cast<int>(i);

        GameObject* label = RectTransform::CreateObject("Item Label", itemRect);
        static_cast<RectTransform*>(label->transform())->Stretch();
        Text* text = label->AddComponent<Text>();
        text->setText(options_[i].text);
        text->setFontSize(itemFontSize_);
        text->setColor(Color::black());
        // Lets clicks on the text reach the item behind it, which carries the handler.
        text->setRaycastTarget(false);
        if (Text* caption = caption_.get()) {
            text->setFont(caption->font());
            text->setAlignment(caption->alignment());
        }
    }
    // Open with the chosen item in view (at the top when the list can scroll that far).
    if (full > height) {
        // Moving the content up by the items above the chosen one puts that item at the top,
        // limited to the scroll range. Ten items of 40 in a height of 200 scroll by 120 for item
        // 3, but by 200, not 280, for item 7.
        float top = itemHeight_ * static_cast<float>(value_);
        contentRect->setAnchoredPosition({0.0f, std::min(top, full - height)});
    }
    list_ = Ref<GameObject>(list);
}

void Dropdown::Hide() {
    for (Ref<GameObject>* part : {&list_, &blocker_}) {
        if (GameObject* o = part->get()) {
            // Deactivated first so that it disappears at once, as a destroyed object may only be
            // queued for removal.
            o->SetActive(false);
            Destroy(o);
        }
        part->reset();
    }
}

// Relies on Show making the content the list's first child and adding items in option order. Gives
// null when the list is closed or the index is out of range.
GameObject* Dropdown::item(int index) const {
    GameObject* list = list_.get();
    if (!list || list->childCount() == 0 || index < 0) return nullptr;
    GameObject* content = list->child(0);
    return static_cast<size_t>(index) < content->childCount()
               ? content->child(static_cast<size_t>(index))
               : nullptr;
}

void Dropdown::OnDisable() {
    // The list hangs under the root canvas, not under this control, so it would stay open if it
    // were not closed here.
    Hide();
    Selectable::OnDisable();
}

}  // namespace engine
