#pragma once

#include <memory>

namespace engine {

enum class HapticImpact { Light, Medium, Heavy };

// The device's vibration motor: short impacts of three strengths and the
// standard (long) vibration. Strength and duration are the device's. There is
// always a current one; until the platform installs its own it does nothing.
class Haptics {
  public:
    virtual ~Haptics() = default;
    virtual void Impact(HapticImpact strength) = 0;
    virtual void Vibrate() = 0;

    static Haptics& Current();
    // nullptr restores the silent one.
    static void SetCurrent(std::shared_ptr<Haptics> haptics);
};

}  // namespace engine
