/*
 * Keeps the current haptics device in a DeviceSlot, paired with a silent class whose calls do
 * nothing, so callers need no check.
 */
#include "engine/Haptics.h"

#include "engine/DeviceSlot.h"

namespace engine {

namespace {

class SilentHaptics final : public Haptics {
  public:
    void Impact(HapticImpact) override {}
    void Vibrate() override {}
};

}  // namespace

Haptics& Haptics::Current() {
    return DeviceSlot<Haptics, SilentHaptics>::Current();
}

void Haptics::SetCurrent(std::shared_ptr<Haptics> haptics) {
    DeviceSlot<Haptics, SilentHaptics>::SetCurrent(std::move(haptics));
}

}  // namespace engine
