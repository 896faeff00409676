#include "engine/Haptics.h"

namespace engine {

namespace {

class SilentHaptics final : public Haptics {
  public:
    void Impact(HapticImpact) override {}
    void Vibrate() override {}
};

std::shared_ptr<Haptics>& Slot() {
    static std::shared_ptr<Haptics> haptics = std::make_shared<SilentHaptics>();
    return haptics;
}

}  // namespace

Haptics& Haptics::Current() {
    return *Slot();
}

void Haptics::SetCurrent(std::shared_ptr<Haptics> haptics) {
    Slot() = haptics ? std::move(haptics) : std::make_shared<SilentHaptics>();
}

}  // namespace engine
