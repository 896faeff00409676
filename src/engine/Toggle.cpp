/*
 * Switches toggles and keeps those of a group exclusive. Set stores the state, updates the
 * graphic, tells the group and then raises the event. The group answers by calling setIsOn(false)
 * on the others, and the exchange ends there because only switching on is reported to the group.
 */
#include "engine/Toggle.h"

#include "engine/Graphic.h"
#include "engine/ToggleGroup.h"

namespace engine {

void Toggle::setIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    UpdateGraphic();
    // The others go off, raising their own events, before this toggle raises its event.
    if (on && group_) group_->NotifyToggleOn(this);
    if (notify) onValueChanged_.Invoke(on);
}

void Toggle::setGraphic(Graphic* g) {
    graphic_ = Ref<Graphic>(g);
    UpdateGraphic();
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic_.get()) g->setEnabled(isOn_);
}

void Toggle::setGroup(ToggleGroup* group) {
    if (group_) group_->UnregisterToggle(this);
    group_ = Ref<ToggleGroup>(group);
    if (group) {
        group->RegisterToggle(this);
        // A toggle that joins while on switches the others off.
        if (isOn_) group->NotifyToggleOn(this);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    // Refuses only clicks; setIsOn(false) from code still switches the last one off.
    if (isOn_ && group_ && !group_->allowSwitchOff()) return;
    setIsOn(!isOn_);
}

void Toggle::OnDestroy() {
    if (group_) group_->UnregisterToggle(this);
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    for (const auto& t : toggles_) {
        if (t.get() == toggle) return;
    }
    toggles_.push_back(Ref<Toggle>(toggle));
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    // Also drops references that have become null.
    std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
    // Iterates over a copy, because listeners run by setIsOn may register or unregister toggles
    // and so invalidate iterators into toggles_.
    auto toggles = toggles_;
    for (const auto& t : toggles) {
        if (t && t.get() != toggle) t->setIsOn(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (const auto& t : toggles_) {
        if (t && t->isOn()) return true;
    }
    return false;
}

}  // namespace engine
