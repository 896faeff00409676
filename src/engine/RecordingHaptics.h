/*
 * Logs haptic requests as one list of kinds, with impacts and plain vibrations in the same
 * sequence, so a test can check their order as well as their number.
 */
#pragma once

#include <vector>

#include "engine/Haptics.h"

namespace engine {

// Haptics that remember every request, in order, for tests.
class RecordingHaptics final : public Haptics {
  public:
    enum class Kind { Light, Medium, Heavy, Vibrate };

    void Impact(HapticImpact strength) override {
        // Any strength other than Light or Medium is logged as Heavy.
        calls_.push_back(strength == HapticImpact::Light
                             ? Kind::Light
                             : (strength == HapticImpact::Medium ? Kind::Medium : Kind::Heavy));
    }
    void Vibrate() override { calls_.push_back(Kind::Vibrate); }

    const std::vector<Kind>& calls() const { return calls_; }
    void Clear() { calls_.clear(); }

  private:
    std::vector<Kind> calls_;
};

}  // namespace engine
