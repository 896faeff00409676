#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace engine {

class Toggle;

// Makes its toggles exclusive: switching one on switches the others off. With
// allowSwitchOff false the one that is on cannot be switched off by a click.
class ToggleGroup : public Behaviour {
  public:
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void setAllowSwitchOff(bool v) { allowSwitchOff_ = v; }

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Switches every other registered toggle off (with notification).
    void NotifyToggleOn(Toggle* toggle);
    bool AnyTogglesOn() const;

  private:
    std::vector<Ref<Toggle>> toggles_;
    bool allowSwitchOff_ = false;
};

}  // namespace engine
