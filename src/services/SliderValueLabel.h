#pragma once

#include <cmath>
#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Slider.h"
#include "engine/Text.h"

namespace Korvane::Cryptsum {

// Shows a slider's value as text, through a format, whenever the value changes,
// including the value a screen fills in after the slider was built.
class SliderValueLabel : public engine::Behaviour {
  public:
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> text;
    std::function<std::string(float)> format;

  protected:
    void LateUpdate() override;

  private:
    float shown_ = std::nanf("");
};

}  // namespace Korvane::Cryptsum
