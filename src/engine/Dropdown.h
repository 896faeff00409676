#pragma once

#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Selectable.h"
#include "engine/Text.h"

namespace engine {

// A control that shows one of a list of options and, when clicked, opens the
// list over everything else; clicking an item picks it, clicking elsewhere
// closes the list. onValueChanged is raised with the new index when the value
// changes, except through SetValueWithoutNotify.
//
// The open list is built from plain interface objects on the root canvas: a
// full-screen transparent blocker and a list panel (a masked scroll view whose
// content holds one item per option: an Image, a Text and an item component),
// in canvases that sort above all others. The renderer draws them like any
// other element.
class Dropdown : public Selectable, public IPointerClickHandler {
  public:
    struct OptionData {
        std::string text;
        std::string image;  // sprite name, may be empty
    };

    const std::vector<OptionData>& options() const { return options_; }
    void setOptions(std::vector<OptionData> options);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();

    // The chosen index; 0 with no options.
    int value() const { return value_; }
    void setValue(int index) { Set(index, true); }
    void SetValueWithoutNotify(int index) { Set(index, false); }

    Text* captionText() const { return caption_.get(); }
    void setCaptionText(Text* text);
    // Height of each item of the open list, canvas units.
    float itemHeight() const { return itemHeight_; }
    void setItemHeight(float h) { itemHeight_ = h; }
    float itemFontSize() const { return itemFontSize_; }
    void setItemFontSize(float s) { itemFontSize_ = s; }
    // Tallest the open list gets before it scrolls, canvas units (<= 0: no limit).
    float maxListHeight() const { return maxListHeight_; }
    void setMaxListHeight(float h) { maxListHeight_ = h; }

    Event<int>& onValueChanged() { return onValueChanged_; }

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    // The open list's panel (null when closed), for the renderer and tests.
    GameObject* list() const { return list_.get(); }
    // The open list's item object for an option, or null.
    GameObject* item(int index) const;
    // Sets the caption to the chosen option's text.
    void RefreshShownValue();

    void OnPointerClick(PointerEventData& data) override;

    // Picks an item of the open list (what clicking it does).
    void SelectItem(int index);

  protected:
    void OnDisable() override;

  private:
    void Set(int index, bool notify);

    std::vector<OptionData> options_;
    int value_ = 0;
    Ref<Text> caption_;
    float itemHeight_ = 80.0f;
    float itemFontSize_ = 36.0f;
    float maxListHeight_ = 800.0f;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
    Event<int> onValueChanged_;
};

}  // namespace engine
