#pragma once

#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Selectable.h"
#include "engine/ToggleGroup.h"

namespace engine {

// An on/off control. A click flips it (within a group, see ToggleGroup);
// onValueChanged is raised with the new value whenever it changes, except
// through SetIsOnWithoutNotify. The check graphic is enabled while on.
class Toggle : public Selectable, public IPointerClickHandler {
  public:
    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    Graphic* graphic() const { return graphic_.get(); }
    void setGraphic(Graphic* g);
    ToggleGroup* group() const { return group_.get(); }
    void setGroup(ToggleGroup* group);

    Event<bool>& onValueChanged() { return onValueChanged_; }

    void OnPointerClick(PointerEventData& data) override;

  protected:
    void OnDestroy() override;

  private:
    void Set(bool on, bool notify);
    void UpdateGraphic();

    bool isOn_ = true;
    Ref<Graphic> graphic_;
    Ref<ToggleGroup> group_;
    Event<bool> onValueChanged_;
};

}  // namespace engine
